// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/SourceRecords.h"
#include "memory/SystemCatalogues.h"

#include <QList>
#include <QString>

// The files an import names: the file itself, or the PO, MO and TMX files of a folder (not
// those below it), by name. A path that names neither, or a folder that cannot be read, gives
// none and the sentence that says why in problem.
QList<TFoundFile> MemoryFilesAt(const QString& path, QString& problem);

// The records of a PO, MO or TMX file, by its suffix. Raises EQuillbridgeError.
TSourceRecords ReadMemoryFile(const QString& path, const QString& sourceLanguage);
