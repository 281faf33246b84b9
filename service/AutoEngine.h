// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "service/ApertiumEngine.h"
#include "service/PseudoEngine.h"

#include <memory>

// The best engine installed: Apertium for the pairs it has installed, pseudo-localisation for
// every other pair (so English to Afrikaans, which no Apertium pair offers, still answers).
class TAutoEngine : public TEngine
{
public:
    // apertium may be null when Apertium is not installed.
    explicit TAutoEngine(std::unique_ptr<TApertiumEngine> apertium);

    QString Name() const override { return QStringLiteral("auto"); }
    TChoice ChoiceFor(const QString& source, const QString& destination) const override;
    bool Offers(const QString&, const QString&) const override { return true; }
    QString Translate(const QString& text, const QString& source,
                      const QString& destination) override;
    QString Describe() const override;
    // Apertium's pairs, then pseudo-localisation for every other pair.
    QList<TOffer> Pairs() const override;

private:
    std::unique_ptr<TApertiumEngine> FApertium;
    TPseudoEngine FPseudo;
};
