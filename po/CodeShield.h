// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/Placeholder.h"

#include <QString>
#include <QStringView>

// The code inside a message that a translator keeps as it stands: command-line options with
// their metavariables, upper-case code names, identifiers with an underscore, quoted command
// lines, a line of shell code glued to a tab escape, backslash escapes of the PO string, URLs,
// e-mail addresses, file paths, markup tags and entities, and named placeholders. Each piece found
// is swapped for a token "[#n]", numbered from 1; the brackets keep a token apart from its
// neighbours, and the "#" keeps it apart from the placeholder tokens "[n]" of the item.
struct TShieldedCode
{
    // One code token ("[#n]") each, in token order.
    TPlaceholders Placeholders;
    // Escapes at the very start and the very end of the message, taken out of the text sent so
    // that the sentence's own first and last characters decide about its punctuation.
    QString Head;
    QString Tail;
};

// The token of number n ("[#n]").
QString CodeToken(int n);

// Shields the code in text, in place. A piece is left alone when a space-separated run of the
// text it touches holds a marker character (one of markers) outside every piece: the item's
// placeholder protection shields that whole word, and a token inside its span would come back
// as a token. Escapes at either end go to Head and Tail unless nothing else would be left.
TShieldedCode ShieldCode(QString& text, QLatin1StringView markers);
