// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/PageProtocol.h"
#include "service/Engine.h"

// Pseudo-localisation, for every pair of the language table: ASCII letters become accented
// look-alikes, the text is padded to about a third longer and marked with "⟦" and "⟧", so that
// untranslated, truncated or concatenated texts show in the program under test. Tokens ("[1]"),
// printf conversions, Qt and brace placeholders, backslash escapes, markup tags and HTML
// references pass unchanged; white space, "\n" escapes and tokens at either end, and final
// ".", "?", "!" or ":", stay outside the marks, and so do the brackets around a bracketed single
// character ("[x]"). Deterministic.
class TPseudoEngine : public TEngine
{
public:
    QString Name() const override { return QString::fromLatin1(PagePseudoEngine); }
    bool Offers(const QString&, const QString&) const override { return true; }
    QString Translate(const QString& text, const QString& source,
                      const QString& destination) override;
    QString Describe() const override;
};

// The pseudo-localised form of text.
QString PseudoLocalise(const QString& text);
