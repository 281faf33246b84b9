// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/PageProtocol.h"
#include "service/Engine.h"

#include <map>
#include <memory>
#include <QHash>

struct TApertiumPool;

// How long finding the installed pairs, and starting one pipeline (loading a pair's data), may
// take, whatever the per-request time-out.
inline constexpr int ApertiumDiscoveryTimeoutMs = 60000;

// Apertium's installed pairs. Each pair keeps running pipelines in null-flush mode (its mode
// as apertium-wblank-mode -z writes it, run by bash as the apertium program itself does), up
// to a number per pair, started when a request finds none free; a text goes in followed by a
// NUL and its translation comes back up to the NUL. A pipeline that ends or takes longer than
// the time-out is killed (that request fails with a 5xx, which the client retries) and the next
// request starts another. The language table's codes map to Apertium's ISO 639-3 names (en ->
// eng, iw -> heb, no -> nob, ...) or to the two-letter names of older pairs ("en-gl"), and the
// Serbo-Croatian variants to hr, sr and bs. Unknown words pass unchanged, without the "*"
// mark; "#" and "@" marks of the pair's own faults stay. Pairs come from the data folder that
// the apertium program uses: APERTIUM_DATADIR, or /usr/share/apertium.
class TApertiumEngine : public TEngine
{
public:
    // Finds the apertium program on PATH and asks it for its pairs ("apertium -l"). Empty when
    // the program is missing or offers nothing; problem then says why. timeoutMs bounds each
    // request only; the listing has its own bound (ApertiumDiscoveryTimeoutMs). pipelines is
    // the most a pair may run at once.
    static std::unique_ptr<TApertiumEngine> Discover(int timeoutMs, int pipelines,
                                                     QString& problem);
    ~TApertiumEngine() override;

    QString Name() const override { return QString::fromLatin1(PageApertiumEngine); }
    bool Offers(const QString& source, const QString& destination) const override;
    TChoice ChoiceFor(const QString& source, const QString& destination) const override
    {
        return {Name(), QStringLiteral("offline pair %1|%2").arg(source, destination)};
    }
    QString Translate(const QString& text, const QString& source,
                      const QString& destination) override;
    QString Describe() const override;
    // The offered pairs as "source|destination" codes of the language table, sorted.
    QStringList OfferedPairs() const;
    // The offered pairs alone: every other pair is refused.
    QList<TOffer> Pairs() const override;
    // The Apertium mode that serves a pair ("eng-spa"); empty when none does.
    QString ModeFor(const QString& source, const QString& destination) const;

private:
    TApertiumEngine(QString shell, QHash<QString, QString> modes,
                    std::map<QString, std::unique_ptr<TApertiumPool>> pools, int timeoutMs,
                    int pipelines);

    QString FShell;
    QHash<QString, QString> FModes;                           // "en|es" -> "eng-spa"
    std::map<QString, std::unique_ptr<TApertiumPool>> FPools; // by mode; fixed after start-up
    int FTimeoutMs;
    int FPipelines;
};
