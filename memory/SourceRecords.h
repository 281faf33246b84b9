// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/MemoryEntry.h"

#include <QString>
#include <vector>

// One translated message read from a PO, MO or TMX file; the languages are a TMX's own (empty
// for a PO or MO file: their messages take the languages they were imported for).
struct TSourceRecord
{
    TMemoryEntry Entry;
    QString SourceLanguage;
    QString TargetLanguage;
};

// The translated messages of one file. A reader raises EQuillbridgeError with a sentence that
// names the file (and the line, where the syntax is at fault) when the file cannot be read.
struct TSourceRecords
{
    std::vector<TSourceRecord> Records;
    // The language its header names ("Language: es"), when it names one.
    QString Language;
};
