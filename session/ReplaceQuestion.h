// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/Utf8Lines.h"
#include "session/Session.h"

#include <QString>

// Before a run starts: the translations the source already has that the run would replace
// with machine translations (TranslatedEntryCount), or 0 when the options keep them.
int TranslationsToReplace(const TUtf8Lines& source, const TRunOptions& options);

// The question put before such a run: "The source already has 129 translations. Replace them
// with machine translations?"
QString ReplaceTranslationsQuestion(int count);
