// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/MemoryEntry.h"
#include "memory/TranslationMemory.h"

#include <functional>
#include <memory>
#include <optional>
#include <QString>
#include <QStringList>
#include <vector>

// The translation memory: an embedded SQLite database of translated messages with where each came
// from, and an index of their msgids for near matches. Every write is one transaction, so that a
// crash or a second process (another window, a batch) never leaves it half-written; a second
// process waits for the first one's write to end.
class TMemoryStore final : public TTranslationMemory
{
public:
    // Opens the database at path, making it (and its folder) when missing. One that is corrupt
    // or of another version is set aside as path + ".corrupt" and a new one is made; Notices()
    // says so. Never raises: a memory that cannot be opened (a folder that cannot be made, a
    // file locked past the busy timeout) is said in Notices(), holds nothing and reports each
    // write as a problem; a read-only one is read but learns nothing.
    explicit TMemoryStore(const QString& path);
    ~TMemoryStore() override;
    TMemoryStore(const TMemoryStore&) = delete;
    TMemoryStore& operator=(const TMemoryStore&) = delete;

    // $XDG_DATA_HOME/quillbridge/memory.sqlite (~/.local/share/quillbridge/memory.sqlite).
    static QString DefaultPath();
    // The folder of this machine's installed catalogues: $QUILLBRIDGE_SYSTEM_CATALOGUES, else
    // /usr/share/locale.
    static QString DefaultSystemRoot();

    const QString& Path() const;
    // What opening found: "…/memory.sqlite was damaged; it was set aside as …/memory.sqlite.corrupt
    // and a new memory was made".
    const QStringList& Notices() const override;
    QString Name() const override { return Path(); }

    // Indexes this machine's installed catalogues of language (as gettext writes it) under root:
    // root/LL_CC/LC_MESSAGES/*.mo and root/LL/LC_MESSAGES/*.mo ("pt_BR": pt_BR, then pt). A
    // catalogue is read the first time and again when its size or time has changed; one that is
    // gone is dropped. Fast when nothing changed (no catalogue is read).
    TMemoryImport IndexSystemCatalogues(const QString& root, const QString& language);
    // Imports a PO, MO or TMX 1.4 file, or every such file in a folder (not below), into the
    // memory as a TMemoryOrigin::File source; read again when its size or time has changed. The
    // languages are those of a PO's or MO's messages (a TMX names its own).
    TMemoryImport ImportFile(const QString& path, const QString& sourceLanguage,
                             const QString& targetLanguage) override;
    // The user's files the memory holds, as given to ImportFile, and dropping one.
    QStringList Files() const override;
    void RemoveFile(const QString& path) override;
    // Learns the translated entries of a PO text that are not fuzzy (the header left out), as
    // saved by a translator to file: they replace what was learned from that file before.
    // keep, when given, chooses the entries learned.
    TMemoryImport LearnSaved(const QString& file, const QByteArray& poText,
                             const QString& sourceLanguage, const QString& targetLanguage,
                             const std::function<bool(const TMemoryEntry&)>& keep = {}) override;
    // Learns entries directly (tests, the batch's --learn). This, RemoveFile and Clear add a
    // sentence to Notices() when the write fails.
    void LearnSavedEntries(const QString& file, const std::vector<TMemoryEntry>& entries,
                           const QString& sourceLanguage, const QString& targetLanguage) override;
    // Empties the memory: every source and record.
    void Clear() override;
    // Writes the whole memory as TMX 1.4 (one <tu> per message and translation, a <tuv> per
    // language, plural forms as OmegaT and Weblate read them); returns the number of <tu>.
    int ExportTmx(const QString& file) const override;
    // Records of the memory, for the dialog's figures.
    int RecordCount() const override;

    // A view of the records selection takes, ready for many fast lookups (one run). It is kept
    // beside the database (path + ".lookup-…") for the next run with the same selection, while
    // the memory is unchanged.
    std::unique_ptr<TMemoryLookup> Lookup(const TMemorySelection& selection) const override;

private:
    struct TData;
    std::unique_ptr<TData> FData;
};
