// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/AutoEngine.h"

#include "base/PageProtocol.h"

// Routes each language pair to Apertium when that engine is present and offers the pair, and
// otherwise to pseudo-localisation. FApertium may be null, so each method tests it before use.
TAutoEngine::TAutoEngine(std::unique_ptr<TApertiumEngine> apertium) : FApertium(std::move(apertium))
{
}

QString TAutoEngine::Translate(const QString& text, const QString& source,
                               const QString& destination)
{
    if (FApertium && FApertium->Offers(source, destination))
        return FApertium->Translate(text, source, destination);
    return FPseudo.Translate(text, source, destination);
}

QString TAutoEngine::Describe() const
{
    if (!FApertium)
        return QStringLiteral("pseudo-localisation for every pair (apertium not available)");
    return FApertium->Describe() + QStringLiteral("; pseudo-localisation for every other pair");
}

// Makes the same test as Translate, so that the engine named here is the one that translates;
// change both together.
TEngine::TChoice TAutoEngine::ChoiceFor(const QString& source, const QString& destination) const
{
    if (FApertium && FApertium->Offers(source, destination))
        return FApertium->ChoiceFor(source, destination);
    return {FPseudo.Name(), QStringLiteral("%1 for %2|%3")
                                .arg(QLatin1StringView(PageNoOfflinePair), source, destination)};
}

QList<TEngine::TOffer> TAutoEngine::Pairs() const
{
    QList<TOffer> offers;
    // Without Apertium the list holds the pseudo-localisation offers alone. With it, Apertium's
    // specific pairs must stay ahead of them.
    if (FApertium)
        offers = FApertium->Pairs();
    offers += FPseudo.Pairs();
    return offers;
}
