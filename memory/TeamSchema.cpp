// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/TeamSchema.h"

#include "memory/TeamConnection.h"
#include "memory/TeamMemory.h"

namespace {

// The version the database holds; 0 when it has no schema yet. Looked for in pg_tables rather
// than through to_regclass: a session's cache of names may still say the table is missing after
// another session made it while this one waited.
int StoredVersion(TTeamConnection& connection)
{
    if (!connection
             .Execute("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_tables WHERE tablename = "
                      "'quillbridge_schema' AND schemaname = current_schema())")
             .Boolean(0, 0))
        return 0;
    const TTeamResult version =
        connection.Execute("SELECT coalesce(max(version), 0) FROM quillbridge_schema");
    return int(version.Integer(0, 0));
}

// The version, read at once, as every new connection does: -1 when it cannot be read so (no
// schema yet, or one the login cannot read), which the careful path then tells apart.
int QuickVersion(TTeamConnection& connection)
{
    try {
        return int(connection.Execute("SELECT coalesce(max(version), 0) FROM quillbridge_schema")
                       .Integer(0, 0));
    } catch (const ETeamError& error) {
        if (error.Lost())
            throw;
        return -1;
    }
}

void RequireKnown(TTeamConnection& connection, int version)
{
    if (version > TTeamMemory::SchemaVersion)
        throw ETeamError(QStringLiteral("%1: the team memory is of version %2, made by a newer "
                                        "Quillbridge than this one (which knows up to version "
                                        "%3); it is left as it is")
                             .arg(connection.Name(), QString::number(version),
                                  QString::number(TTeamMemory::SchemaVersion)),
                         false);
}

} // namespace

const std::vector<const char*>& TeamMigrations()
{
    static const std::vector<const char*> Migrations{
        // 1: the sources and their records. A record is one per source, languages and message:
        // several processes learning the same message upsert it on this key. A message without
        // msgctxt is has_context false (msgctxt "" is a context of its own), and the texts are
        // keyed by their hashes, since a B-tree entry cannot hold a long msgid.
        "CREATE TABLE quillbridge_sources ("
        "  id bigserial PRIMARY KEY,"
        "  kind integer NOT NULL,"
        "  named text NOT NULL,"
        "  path text NOT NULL,"
        "  language text NOT NULL,"
        "  size bigint NOT NULL,"
        "  mtime bigint NOT NULL,"
        "  UNIQUE (kind, named, path, language));"
        "CREATE TABLE quillbridge_records ("
        "  id bigserial PRIMARY KEY,"
        "  source bigint NOT NULL REFERENCES quillbridge_sources (id) ON DELETE CASCADE,"
        "  source_language text NOT NULL,"
        "  target_language text NOT NULL,"
        "  has_context boolean NOT NULL,"
        "  context text NOT NULL,"
        "  msgid text NOT NULL,"
        "  msgid_plural text NOT NULL,"
        "  forms bytea NOT NULL,"
        "  form_count integer NOT NULL);"
        "CREATE UNIQUE INDEX quillbridge_records_message ON quillbridge_records (source, "
        "  source_language, target_language, has_context, md5(context), md5(msgid), "
        "  md5(msgid_plural));",
        // 2: the indexes of the lookups: the msgid's hash for exact matches; for near ones its
        // trigrams (pg_trgm, trusted since PostgreSQL 13: the database's owner may make it) and
        // its length in UTF-16 units, as the edit distance counts it (a character beyond the
        // BMP is two).
        "CREATE EXTENSION IF NOT EXISTS pg_trgm;"
        "CREATE INDEX quillbridge_records_msgid ON quillbridge_records (md5(msgid));"
        "CREATE INDEX quillbridge_records_trigrams ON quillbridge_records "
        "  USING gin (msgid gin_trgm_ops);"
        "ALTER TABLE quillbridge_records ADD COLUMN units integer GENERATED ALWAYS AS "
        "  (char_length(msgid) + char_length(regexp_replace(msgid, "
        "  '[^\\U00010000-\\U0010FFFF]', '', 'g'))) STORED;"
        "CREATE INDEX quillbridge_records_units ON quillbridge_records (units);",
        // 3: what each machine needs to keep a view of the memory and bring it up to date: the
        // transaction that wrote each source and record last (a snapshot tells which were
        // written since) and an identity of the database, made once, so that views of two
        // databases are not taken for one another.
        "ALTER TABLE quillbridge_sources ADD COLUMN writer xid8 NOT NULL DEFAULT "
        "  pg_current_xact_id();"
        "ALTER TABLE quillbridge_records ADD COLUMN writer xid8 NOT NULL DEFAULT "
        "  pg_current_xact_id();"
        "CREATE INDEX quillbridge_records_writer ON quillbridge_records (writer);"
        "CREATE TABLE quillbridge_identity (identity uuid NOT NULL DEFAULT gen_random_uuid());"
        "INSERT INTO quillbridge_identity DEFAULT VALUES;",
    };
    return Migrations;
}

void MakeTeamSchema(TTeamConnection& connection)
{
    // The common case, a schema up to date, takes one statement and no lock.
    int version = QuickVersion(connection);
    if (version >= 0) {
        RequireKnown(connection, version);
        if (version == TTeamMemory::SchemaVersion)
            return;
    }
    TTeamTransaction transaction(connection);
    connection.Execute("SELECT pg_advisory_xact_lock(hashtext('quillbridge_schema'))");
    // Another process may have made or migrated it while this one waited.
    version = StoredVersion(connection);
    RequireKnown(connection, version);
    if (version == TTeamMemory::SchemaVersion)
        return;
    if (version == 0)
        connection.Execute("CREATE TABLE quillbridge_schema (version integer NOT NULL)");
    const std::vector<const char*>& migrations = TeamMigrations();
    for (int next = version + 1; next <= TTeamMemory::SchemaVersion; ++next) {
        try {
            connection.Script(migrations[size_t(next - 1)]);
        } catch (const ETeamError& error) {
            if (error.Lost())
                throw;
            if (next == 2 && error.Message().contains(u"pg_trgm"))
                throw ETeamError(QStringLiteral("%1: the team memory's schema cannot be made "
                                                "(%2); the database's owner must run \"CREATE "
                                                "EXTENSION pg_trgm;\" in it")
                                     .arg(connection.Name(), error.Reason()),
                                 false);
            throw ETeamError(QStringLiteral("%1: the team memory's schema cannot be made: %2")
                                 .arg(connection.Name(), error.Reason()),
                             false);
        }
    }
    connection.Execute("DELETE FROM quillbridge_schema");
    connection.Execute("INSERT INTO quillbridge_schema (version) VALUES ($1)",
                       {QByteArray::number(TTeamMemory::SchemaVersion)});
    transaction.Commit();
}
