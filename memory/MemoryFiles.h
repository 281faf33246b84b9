// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/MemoryEntry.h"
#include "memory/SourceRecords.h"
#include "memory/SystemCatalogues.h"

#include <functional>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// The files an import names: the file itself, or the PO, MO and TMX files of a folder (not
// those below it), by name. A path that names neither, or a folder that cannot be read, gives
// none and the sentence that says why in problem.
QList<TFoundFile> MemoryFilesAt(const QString& path, QString& problem);

// The records of a PO, MO or TMX file, by its suffix. Raises EQuillbridgeError.
TSourceRecords ReadMemoryFile(const QString& path, const QString& sourceLanguage);

// A message's forms as both stores keep them: UTF-8, each ended by a NUL.
QByteArray FormsBlob(const QStringList& forms);
QStringList FormsOf(const QByteArray& blob);

// A file to be (re)written into a memory as one source, with what was read from it.
struct TSourceWrite
{
    TFoundFile File;
    QString Language;
    QString SourceLanguage;
    QString TargetLanguage;
    TSourceRecords Read;
};

// The size and time a memory knows a source file by.
struct TKnown
{
    qint64 Size = 0;
    qint64 Time = 0;
};

// Whether file is known under key with its size and time unchanged; a known file is taken off
// known either way, so that what is left there is gone from the disk.
bool TakeUnchanged(QHash<QString, TKnown>& known, const QString& key, const TFoundFile& file);

// The translated entries of a PO text that a translator saved to file (the header and fuzzy
// ones left out), those keep chooses when given, and the language its header names. Raises
// EQuillbridgeError.
struct TSavedEntries
{
    std::vector<TMemoryEntry> Entries;
    QString Language;
};
TSavedEntries SavedEntries(const QByteArray& poText, const QString& file,
                           const std::function<bool(const TMemoryEntry&)>& keep);

// Reads file into writes as one source of an import, its languages those given (a PO's or MO's
// own target language when targetLanguage is empty), counted into result; a file that cannot be
// read, or whose language is not known, is a problem in result instead, and what the memory
// held of it is kept.
void ReadSourceWrite(const TFoundFile& file, const QString& sourceLanguage,
                     const QString& targetLanguage, std::vector<TSourceWrite>& writes,
                     TMemoryImport& result);
