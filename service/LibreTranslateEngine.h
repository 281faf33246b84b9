// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/PageProtocol.h"
#include "service/Engine.h"

#include <QUrl>

// Forwards each request to a LibreTranslate-compatible server: POST BASE/translate with a JSON
// body {"q", "source", "target", "format": "text"} and, when a key is set, "api_key". The
// table's codes go as LibreTranslate spells them (iw -> he, jw -> jv, zh-CN -> zh). The
// server's answers map to the service's: 400 (language not supported, bad request) -> 400;
// 403 (key refused) and 5xx -> 502; 429 (rate limit) -> 503; no answer in time -> 504. The key
// is never written to the log, to an answer, or to an error message.
class TLibreTranslateEngine : public TEngine
{
public:
    // base: "http://host:port" or "https://host/prefix"; apiKey may be empty.
    TLibreTranslateEngine(QUrl base, QString apiKey, int timeoutMs);

    QString Name() const override { return QString::fromLatin1(PageLibreTranslateEngine); }
    bool Offers(const QString&, const QString&) const override { return true; }
    QString Translate(const QString& text, const QString& source,
                      const QString& destination) override;
    QString Describe() const override;

    // Checks a base address as --engine gives it; an empty string when it is usable, else why not.
    static QString CheckBase(const QUrl& base);

private:
    QString WithoutKey(QString text) const;

    QUrl FBase;
    QString FApiKey;
    int FTimeoutMs;
};
