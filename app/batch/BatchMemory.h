// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/TranslationMemory.h"
#include "translation/RunOptions.h"

#include <optional>
#include <QCommandLineOption>
#include <QList>
#include <QString>

class QCommandLineParser;

// The batch's translation memory options as the command line gives them: what the run looks in
// before it asks the engine, and the TMX file the memory is written to afterwards.
struct TBatchMemoryOptions
{
    TMemoryOptions Memory;
    std::optional<QString> ExportFile;
};

// --no-system-memory, --memory PATH (repeatable), --learn, --export-memory FILE.tmx,
// --near-match PERCENT, --memory-only and --memory-database URL, for the parser.
QList<QCommandLineOption> MemoryCommandLineOptions();

// The options parser holds. The batch's Files are the --memory paths (made absolute), an empty
// list without any: the memory's other files are the window's, not the batch's. Learning is off
// without --learn, as a script's runs should not change what later runs find. A --near-match
// that is not a whole number from 0 to 100 raises EQuillbridgeError with the usage error's
// sentence; so does a --memory-database URL that holds a password (the sentence never repeats
// it). A --memory-database that is no PostgreSQL URL is the memory file, in place of the
// default one.
TBatchMemoryOptions ReadMemoryOptions(const QCommandLineParser& parser);

// Writes the whole memory to file as TMX 1.4; the sentence said on standard error ("12
// translation units written to "out.tmx"").
QString ExportMemory(const TTranslationMemory& memory, const QString& file);
