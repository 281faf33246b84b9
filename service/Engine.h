// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/PageProtocol.h"

#include <QList>
#include <QString>
#include <QStringList>

// A translation engine behind the page. Language codes are those of the language table
// ("en", "zh-CN", "iw", ...). Translate is called from several server threads at once and
// raises EServiceError: 4xx for a pair it does not offer, 5xx when it failed.
class TEngine
{
public:
    virtual ~TEngine() = default;

    // A short name for the log: "pseudo", "apertium", ...
    virtual QString Name() const = 0;
    // The engine that serves this pair ("pseudo", "apertium", "libretranslate") and why it
    // was chosen, for the page's mark and the log; the reason names the pair.
    struct TChoice
    {
        QString Engine;
        QString Reason;
    };
    virtual TChoice ChoiceFor(const QString& source, const QString& destination) const
    {
        return {Name(), QStringLiteral("set by --engine for %1|%2").arg(source, destination)};
    }
    virtual bool Offers(const QString& source, const QString& destination) const = 0;
    // The translation, never empty for a text that is not empty.
    virtual QString Translate(const QString& text, const QString& source,
                              const QString& destination) = 0;
    // What it offers, for the start-up log.
    virtual QString Describe() const = 0;

    // The engine that serves a pair, for the list of pairs a client asks for before a run
    // (PagePairsPath); Source or Destination is PagePairsAnyLanguage for every language.
    struct TOffer
    {
        QString Source;
        QString Destination;
        QString Engine;

        bool operator==(const TOffer&) const = default;
    };
    // The pairs a real engine translates, then the one offer for every other pair it serves, if
    // any. By default every pair, by the engine itself: a remote server is not asked for its
    // languages, so the list cannot name them.
    virtual QList<TOffer> Pairs() const
    {
        const QString any = QString::fromLatin1(PagePairsAnyLanguage);
        return {{any, any, Name()}};
    }
};
