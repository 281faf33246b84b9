// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/SourceRecords.h"

#include <QString>

// The translation units of a TMX file (1.4, and the 1.1 "lang" attribute): for each <tu>, its
// source <tuv> (the header's srclang, else sourceLanguage) and each other <tuv> one record in
// that language. A file that is not XML, or holds no <tu>, raises EQuillbridgeError naming it.
TSourceRecords ReadTmxFile(const QString& path, const QString& sourceLanguage);
