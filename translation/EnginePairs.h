#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

// Which language pairs the translation page translates with a real engine, as the local
// translation service lists them (GET PagePairsPath, base/PageProtocol.h). Languages are indexes
// of the language table (base/Languages.h).
class TEnginePairs
{
public:
    enum class TKind
    {
        // The page did not say (not asked yet, not the local service, or not reachable).
        Unknown,
        // A real engine translates the pair.
        Engine,
        // The page answers for the pair with pseudo-localisation only.
        PseudoOnly,
    };

    // The list as the service writes it; an empty list for a body it cannot read.
    static TEnginePairs Parse(QByteArrayView body);

    bool Known() const { return FKnown; }
    TKind For(int source, int destination) const;
    // The engine of a pair that has one ("apertium"), else empty.
    QString EngineFor(int source, int destination) const;

private:
    bool FKnown = false;
    // By source * languages + destination.
    QHash<int, QString> FEngines;
};

// The question F9 asks before a run towards a language with pseudo-localisation only: "No
// offline engine for English → German: the run will pseudo-localise. Continue?"
QString PseudoLocalisationQuestion(int source, int destination);
