// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/TranslationMemory.h"

#include <memory>
#include <QString>
#include <QStringList>

// The translation memory a team shares: a PostgreSQL database that every window and batch of the
// team points at, through libpq. It holds what translators saved and the files imported into it;
// each machine's installed catalogues stay in its own local memory (TMemoryStore).
//
// The schema is made on first use and carries a version number, from which older databases are
// migrated step by step. Every write is one transaction of upserts on a unique key per source
// and message, so that several processes learning at once lose and duplicate nothing, and a
// server that goes away mid-write leaves nothing half-written. Near matches are found by pg_trgm
// (a GIN trigram index), or among the msgids of a feasible length where trigrams cannot tell,
// and ranked by the same edit-distance similarity as the local store, so that both give the
// same matches for the same records. Each machine keeps a copy of what its runs take (see
// TTeamKeptView), so that a run asks the server only what was written since the last one.
//
// The password comes only from libpq's own sources (PGPASSWORD, PGPASSFILE, ~/.pgpass): a URL
// that holds one is refused, and no message ever shows it.
class TTeamMemory final : public TTranslationMemory
{
public:
    // The schema's version, kept in the database's quillbridge_schema table.
    static constexpr int SchemaVersion = 3;
    // How long connecting waits for a server that does not answer, unless the URL says.
    static constexpr int ConnectTimeoutSeconds = 10;

    // Whether text names a PostgreSQL database ("postgresql://…" or "postgres://…") rather than
    // a memory file.
    static bool IsDatabaseUrl(const QString& text);

    // $XDG_CACHE_HOME/quillbridge (~/.cache/quillbridge): where the views of a team memory are
    // kept on this machine.
    static QString DefaultKeptFolder();

    // Connects to url ("postgresql://USER@HOST:PORT/DB", any libpq URI without a password) and
    // makes or migrates the schema. Never raises: a server that cannot be reached or a login that
    // is refused is said in Notices() ("team memory unreachable: connection refused"); the memory
    // then holds nothing, each write is a problem, and the next call tries to connect again.
    // The lookups keep their views in keptFolder; with none, each run fetches what can match.
    explicit TTeamMemory(const QString& url, const QString& keptFolder = DefaultKeptFolder());
    ~TTeamMemory() override;
    TTeamMemory(const TTeamMemory&) = delete;
    TTeamMemory& operator=(const TTeamMemory&) = delete;

    // Whether the last call reached the server.
    bool IsReachable() const;

    QString Name() const override;
    const QStringList& Notices() const override;
    TMemoryImport ImportFile(const QString& path, const QString& sourceLanguage,
                             const QString& targetLanguage) override;
    QStringList Files() const override;
    void RemoveFile(const QString& path) override;
    TMemoryImport LearnSaved(const QString& file, const QByteArray& poText,
                             const QString& sourceLanguage, const QString& targetLanguage,
                             const std::function<bool(const TMemoryEntry&)>& keep = {}) override;
    void LearnSavedEntries(const QString& file, const std::vector<TMemoryEntry>& entries,
                           const QString& sourceLanguage, const QString& targetLanguage) override;
    void Clear() override;
    int ExportTmx(const QString& file) const override;
    int RecordCount() const override;
    // A view that gets its records in TMemoryLookup::Prepare. The whole selection is kept on
    // this machine and brought up to date with what was written since the last run, so that an
    // unchanged memory costs a few round trips (see TTeamKeptView). Without a kept folder, or
    // for a selection of more than a few hundred thousand records, it fetches the same messages
    // and, through pg_trgm or by their length, the near candidates of every msgid, in a few
    // queries for the whole run. A server gone by then leaves the view empty, with the reason in
    // Problems().
    std::unique_ptr<TMemoryLookup> Lookup(const TMemorySelection& selection) const override;

private:
    struct TData;
    std::unique_ptr<TData> FData;
};
