// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/Utf8Lines.h"
#include "po/DestinationHeader.h"
#include "po/LineMap.h"
#include "po/PluralExpression.h"

// What the destination language asks of a catalogue's shape: its plural rule and its header.
struct TDestinationShape
{
    TPluralForms Forms;
    TDestinationHeader Header;
};

// The source's lines as the destination has them before any translation, and which of them
// stands for each source line.
struct TShapedSource
{
    TUtf8Lines Lines;
    TLineMap Map;
};

// The source reshaped for the destination language, as msginit makes a catalogue of a template:
// the header entry's msgstr says the destination's fields (a header is added when there is
// none), the header loses its fuzzy flag, and each plural entry whose number of msgstr[N] lines
// is not the destination's gets that many, empty. Every other line stays as it is.
TShapedSource ShapeForDestination(TUtf8Lines source, const TDestinationShape& shape);
