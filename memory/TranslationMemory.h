// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/MemoryEntry.h"

#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class TMemoryLookup;

// What every translation memory does, whichever store keeps it: the embedded SQLite file of one
// translator (TMemoryStore) or the PostgreSQL database a team shares (TTeamMemory). The front
// ends and the session work through this, so that the dialog, the batch's options and learning
// on save are the same for both. Nothing here raises: a write that fails is a problem in the
// result or a sentence added to Notices().
class TTranslationMemory
{
public:
    virtual ~TTranslationMemory() = default;

    // The file's path, or the database's URL as given (it never holds a password).
    virtual QString Name() const = 0;
    // What opening, connecting or a failed write found, one sentence each.
    virtual const QStringList& Notices() const = 0;

    // Imports a PO, MO or TMX 1.4 file, or every such file in a folder (not below), as a source
    // of its own; read again when its size or time has changed.
    virtual TMemoryImport ImportFile(const QString& path, const QString& sourceLanguage,
                                     const QString& targetLanguage) = 0;
    // The user's files the memory holds, as given to ImportFile, and dropping one.
    virtual QStringList Files() const = 0;
    virtual void RemoveFile(const QString& path) = 0;
    // Learns the translated entries of a PO text that are not fuzzy (the header left out), as
    // saved by a translator to file: they replace what was learned from that file before.
    // keep, when given, chooses the entries learned.
    virtual TMemoryImport LearnSaved(const QString& file, const QByteArray& poText,
                                     const QString& sourceLanguage, const QString& targetLanguage,
                                     const std::function<bool(const TMemoryEntry&)>& keep = {}) = 0;
    // Learns entries directly (tests, the batch's --learn).
    virtual void LearnSavedEntries(const QString& file, const std::vector<TMemoryEntry>& entries,
                                   const QString& sourceLanguage,
                                   const QString& targetLanguage) = 0;
    // Empties the memory: every source and record.
    virtual void Clear() = 0;
    // Writes the whole memory as TMX 1.4; returns the number of <tu>.
    virtual int ExportTmx(const QString& file) const = 0;
    // Records of the memory, for the dialog's figures.
    virtual int RecordCount() const = 0;
    // The records selection takes, for the lookups of one run.
    virtual std::unique_ptr<TMemoryLookup> Lookup(const TMemorySelection& selection) const = 0;
};

// The memory's records of one language pair and selection, for the lookups of one run.
class TMemoryLookup
{
public:
    virtual ~TMemoryLookup() = default;
    // The msgids the run is about to look up and its near-match threshold (100 for exact
    // matches only), before the first lookup: a store on a server fetches the records that can
    // match them (the same messages and their near candidates) in one go, rather than asking
    // once per message. Does nothing for a store at hand.
    virtual void Prepare(const QStringList& msgids, int nearThreshold)
    {
        Q_UNUSED(msgids);
        Q_UNUSED(nearThreshold);
    }
    // The translation of the same msgid (and msgid_plural) with forms forms: one with the same
    // msgctxt first; one without context serves when none has it. Where the sources give several
    // translations, a translator's saved one comes first, then the most frequent; Disagreeing
    // says there were others.
    virtual std::optional<TMemoryMatch> Exact(const std::optional<QString>& context,
                                              const QString& msgid, const QString& msgidPlural,
                                              int forms) const = 0;
    // The most similar other message at or above threshold percent (below 100), with forms
    // forms and plural forms where the message has them (msgid_plural given), or nullopt.
    virtual std::optional<TMemoryMatch> Near(const QString& msgid, const QString& msgidPlural,
                                             int forms, int threshold) const = 0;
    // The records in the view; before Prepare, a store on a server gives those it may fetch
    // (0 when it holds none for the selection, or cannot be reached).
    virtual int Count() const = 0;
    // What went wrong while the view was made or prepared ("team memory unreachable: connection
    // refused"): the run goes on with what the view holds, and says this in its summary.
    virtual QStringList Problems() const { return {}; }
};
