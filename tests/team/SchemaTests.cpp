// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/TeamSchema.h"
#include "TeamTest.h"

// A database that an earlier Quillbridge made at version 1 (the tables and their keys, no
// trigram index) is migrated on first use: its records are kept and near matches work after.
void TestTeam::schemaOfVersion1Migrated()
{
    const QString name = u"version_1"_s;
    QVERIFY(FServer->CreateDatabase(name));
    bool ok = false;
    const QString said = FServer->Sql(
        QString::fromUtf8(TeamMigrations().front()) +
            u"CREATE TABLE quillbridge_schema (version integer NOT NULL);"
            "INSERT INTO quillbridge_schema VALUES (1);"
            "INSERT INTO quillbridge_sources (kind, named, path, language, size, mtime) VALUES "
            "(2, '/old.po', '/old.po', 'es', 0, 0), (1, '/files', '/files/a.po', 'es', 9, 9);"
            "INSERT INTO quillbridge_records (source, source_language, target_language, "
            "has_context, context, msgid, msgid_plural, forms, form_count) VALUES "
            "(1, 'en', 'es', false, '', 'Save the document', '', "
            "convert_to('Guardar el documento', 'UTF8') || '\\x00'::bytea, 1),"
            "(2, 'en', 'es', true, 'menu', 'File', '', convert_to('Archivo', 'UTF8') || "
            "'\\x00'::bytea, 1);"_s,
        &ok, name);
    QVERIFY2(ok, qPrintable(said));
    QCOMPARE(FServer->Sql(u"SELECT count(*) FROM pg_indexes WHERE indexname LIKE "
                          "'quillbridge_records_trigrams'"_s,
                          nullptr, name),
             u"0"_s);

    TTeamMemory team(FServer->Url(name));
    QVERIFY2(team.Notices().isEmpty(), qPrintable(team.Notices().join(u'\n')));
    QCOMPARE(FServer->Sql(u"SELECT version FROM quillbridge_schema"_s, nullptr, name),
             QString::number(TTeamMemory::SchemaVersion));
    QCOMPARE(FServer->Sql(u"SELECT count(*) FROM pg_indexes WHERE indexname = "
                          "'quillbridge_records_trigrams'"_s,
                          nullptr, name),
             u"1"_s);
    QCOMPARE(team.RecordCount(), 2);
    QCOMPARE(team.Files(), QStringList{u"/files"_s});
    const auto lookup = team.Lookup(Spanish());
    lookup->Prepare({u"Save the documents"_s, u"File"_s}, 80);
    const auto near = lookup->Near(u"Save the documents"_s, QString(), 1, 80);
    QVERIFY(near);
    QCOMPARE(near->Entry.Forms, QStringList{u"Guardar el documento"_s});
    QCOMPARE(near->Similarity, 94);
    QVERIFY(near->Saved);
    const auto file = lookup->Exact(u"menu"_s, u"File"_s, QString(), 1);
    QVERIFY(file);
    QCOMPARE(file->Source, u"/files/a.po"_s);
    // And it learns on as a new one does.
    team.LearnSavedEntries(u"/old.po"_s, LearnedMessages(3), u"en"_s, u"es"_s);
    QCOMPARE(team.RecordCount(), 4);
    QVERIFY(team.Notices().isEmpty());
}

// A database of a version this program does not know is refused with a sentence that says
// so, and neither migrated nor written.
void TestTeam::schemaOfANewerVersionLeftAlone()
{
    const QString url = FreshDatabase();
    const QString name = url.section(u'/', -1);
    {
        TTeamMemory made(url);
        made.LearnSavedEntries(u"/a.po"_s, LearnedMessages(2), u"en"_s, u"es"_s);
        QVERIFY(made.Notices().isEmpty());
    }
    const QString newer = QString::number(TTeamMemory::SchemaVersion + 1);
    FServer->Sql(u"UPDATE quillbridge_schema SET version = "_s + newer, nullptr, name);
    TTeamMemory team(url);
    QCOMPARE(team.Notices(),
             QStringList{url + u": the team memory is of version %1, made by a newer Quillbridge "
                               "than this one (which knows up to version %2); it is left as it "
                               "is"_s.arg(newer, QString::number(TTeamMemory::SchemaVersion))});
    team.LearnSavedEntries(u"/b.po"_s, LearnedMessages(5), u"en"_s, u"es"_s);
    QCOMPARE(team.RecordCount(), 0);
    QCOMPARE(team.Lookup(Spanish())->Count(), 0);
    QCOMPARE(FServer->Sql(u"SELECT version FROM quillbridge_schema"_s, nullptr, name), newer);
    QCOMPARE(FServer->Sql(u"SELECT count(*) FROM quillbridge_records"_s, nullptr, name), u"2"_s);
}

// A login that may make tables but not extensions is told the statement its database's owner
// must run; nothing of the schema is left half made.
void TestTeam::trigramExtensionRefused()
{
    const QString name = u"no_extensions"_s;
    QVERIFY(FServer->CreateDatabase(name));
    QVERIFY(FServer->AddUser(u"plain"_s));
    bool ok = false;
    FServer->Sql(u"GRANT CREATE ON SCHEMA public TO plain"_s, &ok, name);
    QVERIFY(ok);
    TTeamMemory team(FServer->Url(name, u"plain"_s));
    QCOMPARE(team.Notices().size(), 1);
    const QString notice = team.Notices().front();
    QVERIFY2(notice.contains(u"permission denied to create extension \"pg_trgm\""_s),
             qPrintable(notice));
    QVERIFY2(
        notice.endsWith(u"the database's owner must run \"CREATE EXTENSION pg_trgm;\" in it"_s),
        qPrintable(notice));
    QCOMPARE(FServer->Sql(u"SELECT to_regclass('quillbridge_records') IS NULL"_s, nullptr, name),
             u"t"_s);
    // Once the owner has made it, the next use makes the schema.
    FServer->Sql(u"CREATE EXTENSION pg_trgm"_s, &ok, name);
    QVERIFY(ok);
    team.LearnSavedEntries(u"/a.po"_s, LearnedMessages(2), u"en"_s, u"es"_s);
    QCOMPARE(team.RecordCount(), 2);
}

void TestTeam::addressWithAPasswordRefused_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");
    const QString socket = QString::fromLatin1(QUrl::toPercentEncoding(FServer->SocketFolder()));
    QTest::newRow("user:password@")
        << u"postgresql://quillbridge:Open-Sesame-7@%1/quillbridge_test"_s.arg(socket)
        << u"postgresql://quillbridge@%1/quillbridge_test"_s.arg(socket);
    QTest::newRow("?password=")
        << u"postgres://quillbridge@%1/quillbridge_test?password=Open-Sesame-7"_s.arg(socket)
        << u"postgres://quillbridge@%1/quillbridge_test"_s.arg(socket);
    QTest::newRow("password= in key=value form")
        << u"host=%1 dbname=quillbridge_test password=Open-Sesame-7"_s.arg(FServer->SocketFolder())
        << u"dbname=quillbridge_test host=%1"_s.arg(FServer->SocketFolder());
}

// An address that holds a password is not used, though the server would take it: the sentence
// says where a password goes, and nothing shows it.
void TestTeam::addressWithAPasswordRefused()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    TTeamMemory team(url);
    QVERIFY(!team.IsReachable());
    QCOMPARE(team.Name(), name);
    QCOMPARE(team.Notices(),
             QStringList{name + u": the team memory's address holds a password, which is not "
                                "used: give it in ~/.pgpass, in the file PGPASSFILE names, or in "
                                "PGPASSWORD"_s});
    const TMemoryImport learned =
        team.LearnSaved(u"/a.po"_s, "msgid \"A\"\nmsgstr \"B\"\n", u"en"_s, u"es"_s);
    QCOMPARE(learned.Problems, team.Notices());
    const auto lookup = team.Lookup(Spanish());
    QCOMPARE(lookup->Count(), 0);
    QCOMPARE(lookup->Problems(), team.Notices());
    QVERIFY(!team.Notices().join(u'\n').contains(u"Sesame"_s));
}
