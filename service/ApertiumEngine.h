#pragma once

#include "service/Engine.h"

#include <memory>
#include <QHash>

// Apertium's installed pairs, each request run as "apertium -u MODE" with the text on standard
// input. The language table's codes map to Apertium's ISO 639-3 names (en -> eng, iw -> heb,
// no -> nob, ...) or to the two-letter names of older pairs ("en-es"). "-u" drops the "*" that
// marks an unknown word, which then passes unchanged; "#" and "@" marks of the pair's own
// faults stay. A final newline that Apertium adds is removed.
// How long finding the installed pairs may take, whatever the per-request time-out.
inline constexpr int ApertiumDiscoveryTimeoutMs = 60000;

class TApertiumEngine : public TEngine
{
public:
    // Finds the apertium program on PATH and asks it for its pairs ("apertium -l"). Empty when
    // the program is missing or offers nothing; problem then says why.
    static std::unique_ptr<TApertiumEngine> Discover(int timeoutMs, QString& problem);

    QString Name() const override { return QStringLiteral("apertium"); }
    bool Offers(const QString& source, const QString& destination) const override;
    QString Translate(const QString& text, const QString& source,
                      const QString& destination) override;
    QString Describe() const override;
    // The offered pairs as "source|destination" codes of the language table, sorted.
    QStringList OfferedPairs() const;

private:
    TApertiumEngine(QString program, QHash<QString, QString> modes, int timeoutMs);

    QString FProgram;
    QHash<QString, QString> FModes; // "en|es" -> "eng-spa"
    int FTimeoutMs;
};
