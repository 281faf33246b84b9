// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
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

    // The list as the service writes it; an empty list for a body it cannot read: a line that is
    // not a pair and an engine, a code that the language table does not have, or no line at all
    // (a page that is not the service, an error page).
    static TEnginePairs Parse(QByteArrayView body);

    bool Known() const { return FKnown; }
    // Unknown also for a pair that a known list leaves out (a service with Apertium alone refuses
    // it): the run will not pseudo-localise it either.
    TKind For(int source, int destination) const;
    // The engine of a pair that has one ("apertium"), else empty.
    QString EngineFor(int source, int destination) const;

    // One line of the list, in the service's order: a side that stands for every language is
    // nullopt.
    struct TListed
    {
        std::optional<int> Source;
        std::optional<int> Destination;
        QString Engine;
    };
    const QList<TListed>& Listed() const { return FListed; }

private:
    // The engine of the line that covers the pair; empty when none does.
    QString EngineOf(int source, int destination) const;

    bool FKnown = false;
    // The engine of each line, by source * (languages + 1) + destination, a side that stands
    // for every language counting as LanguageCount.
    QHash<int, QString> FEngines;
    QList<TListed> FListed;
};

// The largest list read: room for a line for every pair of the language table.
inline constexpr qint64 EnginePairsAnswerLimit = qint64(256) * 1024;

// The address of the list at the translation page's host ("name" or "name:port"), as the run
// makes the addresses of its requests.
QByteArray EnginePairsUrl(const QString& host);

// The question F9 asks before a run towards a language with pseudo-localisation only: "No
// offline engine for English → German: the run will pseudo-localise. Continue?"
QString PseudoLocalisationQuestion(int source, int destination);
