// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/SourceRecords.h"

#include <QString>
#include <vector>

// Writes records as a TMX 1.4 file: one <tu> per record, a <tuv> for its source and one for its
// target language, the msgctxt and plural forms as TmxFormat.h says. Raises EFCreateError or
// EWriteError.
void WriteTmxFile(const QString& path, const std::vector<TSourceRecord>& records);
