// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/LineList.h"
#include "lines/Utf8Lines.h"

// The quick one of the two ways PoSyntaxErrors has (po/PoSyntax.h), for it and for the tests of
// their agreement. Whether one quick pass proves the text free of the errors msgfmt reports while
// it reads a catalogue: it knows the forms gettext's tools write, and a text in any other form,
// sound or not, is left to libgettextpo.
bool PoSyntaxProvedSound(const TUtf8Lines& text);
bool PoSyntaxProvedSound(const TLineList& lines);
