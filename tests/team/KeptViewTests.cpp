// SPDX-License-Identifier: GPL-3.0-or-later
#include "TeamTest.h"

#include <atomic>
#include <libpq-fe.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

namespace {

std::vector<TMemoryEntry> Messages(int from, int to, const QString& translation)
{
    std::vector<TMemoryEntry> entries;
    for (int at = from; at < to; ++at)
        entries.push_back({std::nullopt, u"Message %1"_s.arg(at), {}, {translation.arg(at)}});
    return entries;
}

// What a run of the probes finds in memory: for each "Message N" its exact match and the
// near match of "Message N!", one line each; prepared is what the view held once prepared.
// None asks for the decoys, so a view fetched for the run holds fewer than the selection.
QStringList Looked(const TTranslationMemory& memory, int* prepared = nullptr)
{
    const auto lookup = memory.Lookup(Spanish());
    QStringList lines{u"count: %1"_s.arg(lookup->Count())};
    QStringList asked;
    for (int at = 0; at < 80; ++at)
        asked << u"Message %1"_s.arg(at) << u"Message %1!"_s.arg(at);
    lookup->Prepare(asked, 80);
    if (prepared)
        *prepared = lookup->Count();
    lines += lookup->Problems();
    for (int at = 0; at < 80; ++at) {
        const QString msgid = u"Message %1"_s.arg(at);
        const auto exact = lookup->Exact(std::nullopt, msgid, QString(), 1);
        const auto near = lookup->Near(msgid + u'!', QString(), 1, 80);
        lines.append(u"%1: %2 | %3"_s.arg(
            msgid, exact ? exact->Entry.Forms.join(u'/') + u" from "_s + exact->Source : u"-"_s,
            near ? near->Entry.Msgid + u" = "_s + near->Entry.Forms.join(u'/') + u" at "_s +
                       QString::number(near->Similarity)
                 : u"-"_s));
    }
    return lines;
}

// Records no probe asks for, nor is near to.
void LearnDecoys(TTranslationMemory& memory)
{
    std::vector<TMemoryEntry> decoys;
    for (int at = 0; at < 20; ++at)
        decoys.push_back({std::nullopt, u"Unasked decoy number %1"_s.arg(at), {}, {u"x"_s}});
    memory.LearnSavedEntries(u"/decoys.po"_s, decoys, u"en"_s, u"es"_s);
}

QString KeptFile(const QString& folder, const QString& suffix)
{
    const QStringList found = QDir(folder).entryList({u"team-*."_s + suffix}, QDir::Files);
    return found.size() == 1 ? QDir(folder).filePath(found.front()) : QString();
}

// Two machines on one team memory: Other keeps no view, Here keeps its own in Folder; Other has
// learned thirty messages as saved to /a.po, and the decoys.
struct TTwoMachines
{
    QTemporaryDir Dir;
    QString Folder;
    QString Url;
    QString Name;
    TTeamMemory Other;
    TTeamMemory Here;

    explicit TTwoMachines(const QString& url)
        : Folder(Dir.filePath(u"kept"_s)), Url(url), Name(url.section(u'/', -1)),
          Other(url, QString()), Here(url, Folder)
    {
        Other.LearnSavedEntries(u"/a.po"_s, Messages(0, 30, u"Mensaje %1"_s), u"en"_s, u"es"_s);
        LearnDecoys(Other);
    }
};

enum class TChange
{
    Nothing,
    LearnedAgain,
    AnotherLearned,
    Imported,
    ImportRemoved,
    OtherLanguage,
    Cleared,
};

} // namespace

void TestTeam::keptViewFollowsTheMemory_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("nothing written") << int(TChange::Nothing);
    QTest::newRow("a file learned again") << int(TChange::LearnedAgain);
    QTest::newRow("another file learned") << int(TChange::AnotherLearned);
    QTest::newRow("a file imported") << int(TChange::Imported);
    QTest::newRow("an imported file removed") << int(TChange::ImportRemoved);
    QTest::newRow("another language learned") << int(TChange::OtherLanguage);
    QTest::newRow("the memory cleared") << int(TChange::Cleared);
}

// Another machine writes between the runs of this one, which keeps its view: each run finds
// what a run without a kept view finds. The run just after a write fetches only what can match
// (the memory may be busy); the next one, nothing written in between, brings the kept view up
// to date; the one after maps it as it is.
void TestTeam::keptViewFollowsTheMemory()
{
    QFETCH(int, change);
    TTwoMachines machines(FreshDatabase());
    TTeamMemory& other = machines.Other;
    TTeamMemory& here = machines.Here;
    const QString& folder = machines.Folder;
    QTemporaryDir dir;
    const QString imported = dir.filePath(u"imported.es.po"_s);
    {
        QFile file(imported);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("msgid \"\"\nmsgstr \"Language: es\\n\"\n\nmsgid \"Message 60\"\nmsgstr "
                   "\"Importado 60\"\n\nmsgid \"Message 61\"\nmsgstr \"Importado 61\"\n");
    }
    other.LearnSavedEntries(u"/b.po"_s, Messages(30, 50, u"Mensaje %1"_s), u"en"_s, u"es"_s);
    QVERIFY(other.ImportFile(imported, u"en"_s, u"es"_s).Problems.isEmpty());

    int prepared = 0;
    QCOMPARE(Looked(here, &prepared), Looked(other));
    // The first run keeps the whole selection.
    QCOMPARE(prepared, 72);
    switch (TChange(change)) {
    case TChange::Nothing:
        break;
    case TChange::LearnedAgain:
        other.LearnSavedEntries(u"/a.po"_s, Messages(0, 20, u"Otro %1"_s), u"en"_s, u"es"_s);
        break;
    case TChange::AnotherLearned:
        other.LearnSavedEntries(u"/c.po"_s, Messages(50, 60, u"Nuevo %1"_s), u"en"_s, u"es"_s);
        break;
    case TChange::Imported: {
        QFile file(dir.filePath(u"more.es.po"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("msgid \"Message 70\"\nmsgstr \"Importado 70\"\n");
        file.close();
        QVERIFY(other.ImportFile(file.fileName(), u"en"_s, u"es"_s).Problems.isEmpty());
        break;
    }
    case TChange::ImportRemoved:
        other.RemoveFile(imported);
        break;
    case TChange::OtherLanguage:
        other.LearnSavedEntries(u"/a.fr.po"_s, Messages(0, 30, u"Message %1 en français"_s),
                                u"en"_s, u"fr"_s);
        break;
    case TChange::Cleared:
        other.Clear();
        break;
    }
    QVERIFY2(other.Notices().isEmpty(), qPrintable(other.Notices().join(u'\n')));
    const QStringList expected = Looked(other);
    const int total = TChange(change) == TChange::Cleared          ? 0
                      : TChange(change) == TChange::LearnedAgain   ? 62
                      : TChange(change) == TChange::AnotherLearned ? 82
                      : TChange(change) == TChange::Imported       ? 73
                      : TChange(change) == TChange::ImportRemoved  ? 70
                                                                   : 72;
    QCOMPARE(expected.front(), u"count: %1"_s.arg(total));

    QCOMPARE(Looked(here, &prepared), expected);
    if (TChange(change) == TChange::Nothing)
        QCOMPARE(prepared, total);
    else if (total > 0)
        QVERIFY2(prepared < total, qPrintable(QString::number(prepared)));
    QCOMPARE(Looked(here, &prepared), expected);
    QCOMPARE(prepared, total);
    const QFileInfo records(KeptFile(folder, u"records"_s));
    QVERIFY(records.exists());
    // What the database gives to its logins alone is not left for others to read.
    for (const QFileInfo& kept : QDir(folder).entryInfoList(QDir::Files))
        QCOMPARE(kept.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QDateTime written = records.lastModified();
    QCOMPARE(Looked(here, &prepared), expected);
    QCOMPARE(prepared, total);
    QCOMPARE(QFileInfo(records.filePath()).lastModified(), written);
    QVERIFY2(here.Notices().isEmpty(), qPrintable(here.Notices().join(u'\n')));
}

// A write under way while this machine keeps its view (its source's row written, its records
// waiting) commits after: the view, whose snapshot did not see it, takes it in.
void TestTeam::writeUnderWayWhenKept()
{
    TTwoMachines machines(FreshDatabase());
    TTeamMemory& other = machines.Other;
    std::atomic<bool> done{false};
    PGconn* blocker = HoldTheRecords(machines.Url);
    std::thread writer([&] {
        other.LearnSavedEntries(u"/a.po"_s, Messages(0, 40, u"Otro %1"_s), u"en"_s, u"es"_s);
        done = true;
    });
    WaitForAWriteHeld(machines.Name, done);
    QVERIFY(!done);
    // A transaction begun after the write ends before it: the snapshot of the view then holds
    // the write among those under way, not beyond all it saw.
    bool ok = false;
    FServer->Sql(u"SELECT pg_current_xact_id()"_s, &ok, machines.Name);
    QVERIFY(ok);
    TTeamMemory& here = machines.Here;
    int prepared = 0;
    const QStringList before = Looked(here, &prepared);
    QCOMPARE(prepared, 50);
    QVERIFY(before.contains(u"Message 1: Mensaje 1 from /a.po | Message 1 = Mensaje 1 at 90"_s));
    PQclear(PQexec(blocker, "COMMIT"));
    writer.join();
    PQfinish(blocker);
    QVERIFY2(other.Notices().isEmpty(), qPrintable(other.Notices().join(u'\n')));

    const QStringList after = Looked(other);
    QVERIFY(after.contains(u"Message 1: Otro 1 from /a.po | Message 1 = Otro 1 at 90"_s));
    QCOMPARE(Looked(here), after);
    QCOMPARE(Looked(here, &prepared), after);
    QCOMPARE(prepared, 60);
}

// The database at the address is another one (its identity is not the kept view's): the view
// is not taken for it, though its sources and their writers look the same.
void TestTeam::keptViewOfAnotherDatabase()
{
    TTwoMachines machines(FreshDatabase());
    TTeamMemory& other = machines.Other;
    TTeamMemory& here = machines.Here;
    int prepared = 0;
    QCOMPARE(Looked(here, &prepared), Looked(other));
    QCOMPARE(prepared, 50);
    bool ok = false;
    FServer->Sql(u"UPDATE quillbridge_identity SET identity = gen_random_uuid()"_s, &ok,
                 machines.Name);
    QVERIFY(ok);
    QCOMPARE(Looked(here, &prepared), Looked(other));
    QVERIFY(prepared < 50);
    QCOMPARE(Looked(here, &prepared), Looked(other));
    QCOMPARE(prepared, 50);
}

void TestTeam::keptFilesDamaged_data()
{
    QTest::addColumn<QStringList>("damaged");
    QTest::newRow("records cut short") << QStringList{u"records"_s};
    QTest::newRow("block cut short") << QStringList{u"lookup"_s};
    QTest::newRow("both cut short") << QStringList{u"records"_s, u"lookup"_s};
}

// Kept files that went bad (a disk full, a crash of another program) are read as none: the run
// finds what the memory holds and keeps a sound view again.
void TestTeam::keptFilesDamaged()
{
    QFETCH(QStringList, damaged);
    TTwoMachines machines(FreshDatabase());
    const QStringList expected = Looked(machines.Other);
    QCOMPARE(Looked(machines.Here), expected);
    for (const QString& suffix : damaged) {
        QFile file(KeptFile(machines.Folder, suffix));
        QVERIFY(file.exists());
        QVERIFY(file.resize(file.size() / 3));
    }
    int prepared = 0;
    QCOMPARE(Looked(machines.Here, &prepared), expected);
    QCOMPARE(prepared, 50);
    QCOMPARE(Looked(machines.Here, &prepared), expected);
    QCOMPARE(prepared, 50);
}
