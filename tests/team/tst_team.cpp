// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FreshMemory.h"
#include "memory/MemoryStore.h"
#include "memory/PoReader.h"
#include "memory/Similarity.h"
#include "TeamTest.h"

#include <algorithm>
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A Spanish catalogue with a context, a plural entry, two messages that others are near to,
// and what a memory leaves out: the header, a fuzzy and an untranslated entry.
const QByteArray Catalogue = "msgid \"\"\n"
                             "msgstr \"\"\n"
                             "\"Language: es\\n\"\n"
                             "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                             "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
                             "\n"
                             "msgid \"Open\"\n"
                             "msgstr \"Abrir\"\n"
                             "\n"
                             "msgctxt \"menu\"\n"
                             "msgid \"File\"\n"
                             "msgstr \"Archivo\"\n"
                             "\n"
                             "msgid \"%d file\"\n"
                             "msgid_plural \"%d files\"\n"
                             "msgstr[0] \"%d fichero\"\n"
                             "msgstr[1] \"%d ficheros\"\n"
                             "\n"
                             "msgid \"Save the document\"\n"
                             "msgstr \"Guardar el documento\"\n"
                             "\n"
                             "msgid \"Close the window\"\n"
                             "msgstr \"Cerrar la ventana\"\n"
                             "\n"
                             "#, fuzzy\n"
                             "msgid \"Close\"\n"
                             "msgstr \"Cerrar\"\n"
                             "\n"
                             "msgid \"Untranslated\"\n"
                             "msgstr \"\"\n";

QByteArray Entry(const QByteArray& msgid, const QByteArray& msgstr)
{
    return "\nmsgid \"" + msgid + "\"\nmsgstr \"" + msgstr + "\"\n";
}

QString Described(const std::optional<TMemoryMatch>& match)
{
    if (!match)
        return u"-"_s;
    return QStringList{match->Entry.Context ? u"[%1]"_s.arg(*match->Entry.Context) : u"[]"_s,
                       match->Entry.Msgid,
                       match->Entry.MsgidPlural,
                       match->Entry.Forms.join(u'/'),
                       QString::number(match->Similarity),
                       match->Disagreeing ? u"disagreeing"_s : u"agreeing"_s,
                       match->Saved ? u"saved"_s : u"read"_s,
                       match->Source}
        .join(u" | ");
}

} // namespace

QStringList Described(const TTranslationMemory& memory, const TMemorySelection& selection,
                      int* prepared)
{
    QStringList lines{u"files: "_s + memory.Files().join(u", "_s),
                      u"records: "_s + QString::number(memory.RecordCount())};
    struct TProbe
    {
        std::optional<QString> Context;
        QString Msgid;
        QString Plural;
        int Forms;
    };
    const std::vector<TProbe> probes{
        {std::nullopt, u"Open"_s, {}, 1},
        {u"toolbar"_s, u"Open"_s, {}, 1},
        {u"menu"_s, u"File"_s, {}, 1},
        {std::nullopt, u"File"_s, {}, 1},
        {std::nullopt, u"%d file"_s, u"%d files"_s, 2},
        {std::nullopt, u"Save the documents"_s, {}, 1},
        {std::nullopt, u"Close the windows"_s, {}, 1},
        {std::nullopt, u"Close"_s, {}, 1},
    };
    QStringList msgids;
    for (const TProbe& probe : probes)
        msgids.append(probe.Msgid);
    const auto lookup = memory.Lookup(selection);
    lines.append(u"count: "_s + QString::number(lookup->Count()));
    lookup->Prepare(msgids, 80);
    if (prepared)
        *prepared = lookup->Count();
    for (const TProbe& probe : probes) {
        lines.append(u"exact %1: %2"_s.arg(
            probe.Msgid,
            Described(lookup->Exact(probe.Context, probe.Msgid, probe.Plural, probe.Forms))));
        lines.append(u"near %1: %2"_s.arg(
            probe.Msgid, Described(lookup->Near(probe.Msgid, probe.Plural, probe.Forms, 80))));
    }
    return lines;
}

namespace {

QString Shown(const TMemoryImport& result)
{
    return u"%1 files, %2 records; %3"_s.arg(result.Files)
        .arg(result.Records)
        .arg(result.Problems.join(u"; "_s));
}

} // namespace

std::vector<TMemoryEntry> LearnedMessages(int count)
{
    std::vector<TMemoryEntry> entries;
    for (int at = 0; at < count; ++at)
        entries.push_back({std::nullopt, u"Message %1"_s.arg(at), {}, {u"Mensaje %1"_s.arg(at)}});
    return entries;
}

void TestTeam::initTestCase()
{
    FServer = std::make_unique<TPostgresServer>();
    QVERIFY2(FServer->Error().isEmpty(), qPrintable(FServer->Error()));
}

void TestTeam::init()
{
    // A test that failed with the server stopped leaves it to be started for the next one.
    if (FServer && FServer->Error().isEmpty() && !FServer->IsRunning())
        QVERIFY2(FServer->Start(), qPrintable(FServer->Error()));
}

void TestTeam::cleanupTestCase()
{
    FServer.reset();
}

QString TestTeam::FreshDatabase()
{
    const QString name = u"memory_%1"_s.arg(++FDatabases);
    if (!FServer->CreateDatabase(name))
        qFatal("cannot make the database %s", qPrintable(name));
    return FServer->Url(name);
}

QProcess* TestTeam::StartLearner(const QString& url, const QString& name, int count,
                                 const QProcessEnvironment& environment)
{
    auto* process = new QProcess(this);
    if (!environment.isEmpty())
        process->setProcessEnvironment(environment);
    process->start(QCoreApplication::applicationFilePath(),
                   {LearnerArgument, url, name, QString::number(count)});
    return process;
}

// The cluster answers on its socket, goes away when stopped and comes back when started, and
// a role with a password is asked for it.
void TestTeam::serverRuns()
{
    bool ok = false;
    QCOMPARE(FServer->Sql(u"SELECT 40 + 2"_s, &ok), u"42"_s);
    QVERIFY(ok);
    QVERIFY(FServer->Stop());
    FServer->Sql(u"SELECT 1"_s, &ok);
    QVERIFY(!ok);
    QVERIFY(FServer->Start());
    QCOMPARE(FServer->Sql(u"SELECT current_database()"_s), u"quillbridge_test"_s);
    QVERIFY(FServer->AddPasswordUser(u"fixture_user"_s, u"fixture secret"_s));
    QCOMPARE(FServer->Sql(u"SELECT rolpassword LIKE 'SCRAM-SHA-256$%' FROM pg_authid WHERE "
                          "rolname = 'fixture_user'"_s),
             u"t"_s);
    QVERIFY(FServer->Url().startsWith(u"postgresql://quillbridge@%2F"_s));
}

#define SAME(...)                                                                                  \
    do {                                                                                           \
        same(__VA_ARGS__);                                                                         \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// Every write means for the team memory what it means for the local one: the same series of
// imports, learning, removing and clearing leaves both holding and finding the same.
void TestTeam::storeAsTheLocalOne()
{
    QTemporaryDir dir;
    TMemoryStore local(dir.filePath(u"memory.sqlite"_s));
    TTeamMemory team(FreshDatabase());
    QVERIFY2(team.Notices().isEmpty(), qPrintable(team.Notices().join(u'\n')));
    QVERIFY(team.IsReachable());
    const QString po = dir.filePath(u"small.po"_s);
    WriteFile(po, Catalogue);
    const QString folder = dir.filePath(u"folder"_s);
    QVERIFY(QDir().mkpath(folder));
    WriteFile(folder + u"/a.po"_s, Catalogue.first(Catalogue.indexOf("\nmsgid \"Open\"")) +
                                       Entry("Open", "Abrir carpeta"));
    WriteFile(folder + u"/broken.po"_s, "msgid \"x\"\nmsgstr");
    WriteFile(folder + u"/notes.txt"_s, "not a catalogue");

    // A failed comparison in here ends the lambda; SAME ends the test.
    const auto same = [&](const QString& step, const QString& localSaid, const QString& teamSaid) {
        QCOMPARE(teamSaid, localSaid);
        const QStringList expected = Described(local, Spanish());
        const QStringList found = Described(team, Spanish());
        for (qsizetype line = 0; line < expected.size(); ++line)
            QCOMPARE(step + u": "_s + found.value(line), step + u": "_s + expected[line]);
    };
    const auto import = [&](TTranslationMemory& memory, const QString& path) {
        return Shown(memory.ImportFile(path, u"en"_s, u"es"_s));
    };

    SAME(u"import"_s, import(local, po), import(team, po));
    QCOMPARE(team.RecordCount(), 5);
    SAME(u"import unchanged"_s, import(local, po), import(team, po));
    QCOMPARE(team.ImportFile(po, u"en"_s, u"es"_s).Files, 0);
    WriteFile(po, Catalogue + Entry("Quit", "Salir"));
    QFile(po).setFileTime(QDateTime::currentDateTime().addSecs(60),
                          QFileDevice::FileModificationTime);
    SAME(u"import changed"_s, import(local, po), import(team, po));
    QCOMPARE(team.RecordCount(), 6);
    SAME(u"import folder"_s, import(local, folder), import(team, folder));
    QCOMPARE(team.Files(), (QStringList{po, folder}));

    const QByteArray saved = Catalogue.first(Catalogue.indexOf("\nmsgid \"Open\"")) +
                             Entry("Open", "Abrir ahora") + Entry("Save the document", "Guardar");
    const auto learn = [&](TTranslationMemory& memory, const QByteArray& text) {
        return Shown(memory.LearnSaved(u"/team/dest.es.po"_s, text, u"en"_s, u"es"_s));
    };
    SAME(u"learn saved"_s, learn(local, saved), learn(team, saved));
    SAME(u"learn again"_s, learn(local, saved.first(saved.indexOf("\nmsgid \"Save"))),
         learn(team, saved.first(saved.indexOf("\nmsgid \"Save"))));
    const std::vector<TMemoryEntry> entries{
        {u"menu"_s, u"File"_s, {}, {u"Fichero"_s}},
        {std::nullopt, u"%d file"_s, u"%d files"_s, {u"%d archivo"_s, u"%d archivos"_s}}};
    local.LearnSavedEntries(u"/team/other.es.po"_s, entries, u"en"_s, u"es"_s);
    team.LearnSavedEntries(u"/team/other.es.po"_s, entries, u"en"_s, u"es"_s);
    SAME(u"learn entries"_s, {}, {});

    const QString localTmx = dir.filePath(u"local.tmx"_s);
    const QString teamTmx = dir.filePath(u"team.tmx"_s);
    QCOMPARE(team.ExportTmx(teamTmx), local.ExportTmx(localTmx));
    TMemoryStore back(dir.filePath(u"back.sqlite"_s));
    QCOMPARE(Shown(back.ImportFile(teamTmx, u"en"_s, QString())).section(u';', 0, 0),
             u"1 files, %1 records"_s.arg(local.ExportTmx(localTmx)));

    local.RemoveFile(folder);
    team.RemoveFile(folder);
    SAME(u"remove folder"_s, {}, {});
    QCOMPARE(team.Files(), QStringList{po});
    local.Clear();
    team.Clear();
    SAME(u"clear"_s, {}, {});
    QCOMPARE(team.RecordCount(), 0);
    QVERIFY2(team.Notices().isEmpty(), qPrintable(team.Notices().join(u'\n')));
}

void TestTeam::selection_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("found");

    const QStringList every{u"*"_s};
    const QString br = u"Abrir (BR)"_s;
    const QString pt = u"Abrir (PT)"_s;
    const QString close = u"Fechar (PT)"_s;
    const QString save = u"Salvar (salvo)"_s;
    QTest::newRow("the country's first, then the language's")
        << u"pt_BR"_s << u"en"_s << every << true << QStringList{br, close, save};
    QTest::newRow("the language alone")
        << u"pt"_s << u"en"_s << every << true << QStringList{pt, close, save};
    QTest::newRow("source language by its base")
        << u"pt_BR"_s << u"en_GB"_s << every << true << QStringList{br, close, save};
    QTest::newRow("another source language")
        << u"pt_BR"_s << u"de"_s << every << true << QStringList{{}, {}, {}};
    QTest::newRow("the files named")
        << u"pt_BR"_s << u"en"_s << QStringList{u"pt.po"_s} << true << QStringList{pt, close, save};
    QTest::newRow("no file, the saved ones")
        << u"pt_BR"_s << u"en"_s << QStringList() << true << QStringList{{}, {}, save};
    QTest::newRow("saved left out")
        << u"pt_BR"_s << u"en"_s << every << false << QStringList{br, close, {}};
}

// A selection takes the records the local store's would, by language, source language, file
// and origin.
void TestTeam::selection()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(QStringList, files);
    QFETCH(bool, saved);
    QFETCH(QStringList, found);

    QTemporaryDir dir;
    const QByteArray header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    WriteFile(dir.filePath(u"br.po"_s), header + Entry("Open", "Abrir (BR)"));
    WriteFile(dir.filePath(u"pt.po"_s),
              header + Entry("Open", "Abrir (PT)") + Entry("Close", "Fechar (PT)"));
    TMemoryStore local(dir.filePath(u"memory.sqlite"_s));
    TTeamMemory team(FreshDatabase());
    for (TTranslationMemory* memory :
         {static_cast<TTranslationMemory*>(&local), static_cast<TTranslationMemory*>(&team)}) {
        QVERIFY(memory->ImportFile(dir.filePath(u"br.po"_s), u"en_US"_s, u"pt_BR"_s)
                    .Problems.isEmpty());
        QVERIFY(memory->ImportFile(dir.filePath(u"pt.po"_s), u"en"_s, u"pt"_s).Problems.isEmpty());
        memory->LearnSavedEntries(u"/saved.po"_s,
                                  {{std::nullopt, u"Save"_s, {}, {u"Salvar (salvo)"_s}}}, u"en"_s,
                                  u"pt"_s);
    }
    TMemorySelection selection;
    selection.TargetLanguage = target;
    selection.SourceLanguage = source;
    selection.Saved = saved;
    if (files != QStringList{u"*"_s}) {
        selection.Files = QStringList();
        for (const QString& file : files)
            selection.Files->append(dir.filePath(file));
    }
    const QStringList expected = Described(local, selection);
    QCOMPARE(Described(team, selection), expected);
    const auto lookup = team.Lookup(selection);
    const QStringList msgids{u"Open"_s, u"Close"_s, u"Save"_s};
    lookup->Prepare(msgids, 100);
    QStringList forms;
    for (const QString& msgid : msgids) {
        const auto match = lookup->Exact(std::nullopt, msgid, QString(), 1);
        forms.append(match ? match->Entry.Forms.join(u'/') : QString());
    }
    QCOMPARE(forms, found);
}

void TestTeam::sameMatchesAsTheLocalStore_data()
{
    QTest::addColumn<int>("threshold");
    // How many of the msgids to look up, the last ones (0 for all): a run of many is searched
    // among the msgids of a feasible length, one of a few through pg_trgm where its trigrams
    // bound the similarity (at 95% most do).
    QTest::addColumn<int>("most");
    // Whether the view is kept on this machine (the whole selection, mapped from the file the
    // run before kept) or fetched for the run.
    QTest::addColumn<bool>("kept");
    QTest::newRow("80%") << 80 << 0 << false;
    QTest::newRow("95%") << 95 << 0 << false;
    QTest::newRow("95%, a few msgids") << 95 << 16 << false;
    QTest::newRow("80%, a few msgids") << 80 << 16 << false;
    QTest::newRow("80%, kept") << 80 << 0 << true;
    QTest::newRow("95%, a few msgids, kept") << 95 << 16 << true;
}

// For the same records, the team memory finds what the local store finds, exact and near,
// for every message of other catalogues: those of another program, and near variants of the
// memory's own (a letter dropped, a word added, another case) and the memory's own.
void TestTeam::sameMatchesAsTheLocalStore()
{
    QFETCH(int, threshold);
    QFETCH(int, most);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const QString memoryFile = QStringLiteral(QB_TEST_DATA_DIR "/diffutils.es.po");
    TMemoryStore local(dir.filePath(u"memory.sqlite"_s));
    TTeamMemory team(FreshDatabase(), kept ? dir.filePath(u"kept"_s) : QString());
    QVERIFY(local.ImportFile(memoryFile, u"en"_s, u"es"_s).Problems.isEmpty());
    QVERIFY(team.ImportFile(memoryFile, u"en"_s, u"es"_s).Problems.isEmpty());
    QCOMPARE(team.RecordCount(), local.RecordCount());

    // Another program's catalogue, every msgid its own translation (GNU msgen).
    const QString other = dir.filePath(u"bash.po"_s);
    QProcess msgen;
    msgen.start(u"msgen"_s,
                {u"-o"_s, other, QStringLiteral(QB_TEST_DATA_DIR "/bash.untranslated.po")});
    QVERIFY2(msgen.waitForFinished(-1) && msgen.exitCode() == 0, "GNU gettext's msgen is needed");
    std::vector<TMemoryEntry> probes;
    for (const TSourceRecord& record : ReadPoFile(other).Records)
        probes.push_back(record.Entry);
    int variant = 0;
    for (const TSourceRecord& record : ReadPoFile(memoryFile).Records) {
        TMemoryEntry entry = record.Entry;
        QString& msgid = entry.Msgid;
        switch (variant++ % 4) {
        case 3:
            break;
        case 0:
            msgid.remove(msgid.size() / 2, 1);
            break;
        case 1:
            msgid.append(u" now"_s);
            break;
        default:
            msgid = msgid.toUpper();
            break;
        }
        probes.push_back(entry);
    }
    if (most > 0)
        probes.erase(probes.begin(), probes.end() - most);
    QStringList msgids;
    for (const TMemoryEntry& probe : probes)
        msgids.append(probe.Msgid);

    const auto localLookup = local.Lookup(Spanish());
    // The first look keeps the view that the second one maps.
    if (kept)
        team.Lookup(Spanish());
    const auto teamLookup = team.Lookup(Spanish());
    QCOMPARE(teamLookup->Count(), localLookup->Count());
    QCOMPARE(QDir(dir.filePath(u"kept"_s)).entryList(QDir::Files).size(), kept ? 2 : 0);
    localLookup->Prepare(msgids, threshold);
    QElapsedTimer clock;
    clock.start();
    teamLookup->Prepare(msgids, threshold);
    qInfo("the team memory prepared %d msgids at %d%% in %lld ms", int(msgids.size()), threshold,
          clock.elapsed());
    QVERIFY2(teamLookup->Problems().isEmpty(), qPrintable(teamLookup->Problems().join(u'\n')));
    int exact = 0;
    int near = 0;
    for (const TMemoryEntry& probe : probes) {
        const int forms = int(probe.Forms.size());
        const auto localExact =
            localLookup->Exact(probe.Context, probe.Msgid, probe.MsgidPlural, forms);
        QCOMPARE(Described(teamLookup->Exact(probe.Context, probe.Msgid, probe.MsgidPlural, forms)),
                 Described(localExact));
        exact += localExact.has_value();
        const auto localNear = localLookup->Near(probe.Msgid, probe.MsgidPlural, forms, threshold);
        QCOMPARE(Described(teamLookup->Near(probe.Msgid, probe.MsgidPlural, forms, threshold)),
                 Described(localNear));
        near += localNear.has_value() && localNear->Similarity < 100;
    }
    qInfo("%d exact and %d near matches alike", exact, near);
    QVERIFY(most > 0 ? exact > 0 && near > 0 : exact >= 50 && near >= 20);
}

void TestTeam::nearWithFewTrigramsShared_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("similarity");
    // Each letter changed far enough from the others takes three trigrams away and brings three
    // new ones: pg_trgm's similarity falls to its least for the edits.
    const QString letters = u"abcdefghijklmnopqrst"_s;
    QTest::newRow("90%, two letters changed: trigram similarity 15/27")
        << 90 << letters << u"abcxefghxjklmnopqrst"_s << 90;
    QTest::newRow("95%, one letter changed in a long word")
        << 95 << letters + letters.toUpper() << u"abcdefghijxlmnopqrstABCDEFGHIJKLMNOPQRST"_s << 97;
    QTest::newRow("80%, four letters changed: trigram similarity 9/33")
        << 80 << letters << u"abxdefxhijxlmnxpqrst"_s << 80;
    QTest::newRow("80%, no letters or digits") << 80 << u"%s: %s"_s << u"%s: %d"_s << 83;
    QTest::newRow("80%, a word split in two")
        << 80 << u"Reading the configuration"_s << u"Reading the config uration"_s << 96;
}

// A near match that shares few trigrams with the msgid, within the threshold by its edits, is
// found as the local store finds it: the trigram threshold is low enough for the edits allowed.
void TestTeam::nearWithFewTrigramsShared()
{
    QFETCH(int, threshold);
    QFETCH(QString, held);
    QFETCH(QString, asked);
    QFETCH(int, similarity);
    QTemporaryDir dir;
    TMemoryStore local(dir.filePath(u"memory.sqlite"_s));
    // Without a kept view: a run fetches only what can match its msgids.
    TTeamMemory team(FreshDatabase(), QString());
    // Others that pg_trgm finds more similar by trigrams, none within the threshold.
    std::vector<TMemoryEntry> entries{{std::nullopt, held, {}, {u"held"_s}}};
    for (int at = 0; at < 60; ++at)
        entries.push_back({std::nullopt, asked + u" other %1"_s.arg(at), {}, {u"other"_s}});
    // And one of the same length and nearly the same trigrams, its halves swapped.
    const QString swapped = asked.mid(asked.size() / 2) + asked.left(asked.size() / 2);
    if (Similarity(swapped, asked) < threshold)
        entries.push_back({std::nullopt, swapped, {}, {u"swapped"_s}});
    for (TTranslationMemory* memory :
         {static_cast<TTranslationMemory*>(&local), static_cast<TTranslationMemory*>(&team)})
        memory->LearnSavedEntries(u"/a.po"_s, entries, u"en"_s, u"es"_s);
    const auto localLookup = local.Lookup(Spanish());
    const auto teamLookup = team.Lookup(Spanish());
    localLookup->Prepare({asked}, threshold);
    teamLookup->Prepare({asked}, threshold);
    const auto expected = localLookup->Near(asked, QString(), 1, threshold);
    QVERIFY(expected);
    QCOMPARE(expected->Entry.Msgid, held);
    QCOMPARE(expected->Similarity, similarity);
    QCOMPARE(Described(teamLookup->Near(asked, QString(), 1, threshold)), Described(expected));
    // The others are not loaded.
    QCOMPARE(teamLookup->Count(), 1);
}

namespace {

QString Joined(const QList<uint>& characters)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                             characters.size());
}

} // namespace

void TestTeam::nearByLengthLoadsOnlyWhatMatches_data()
{
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("asked");
    const QString sentence = u"Cannot open the configuration file for reading"_s;
    const QString longer = u"The patch could not be applied because the file it changes was "
                           "renamed or removed since the patch was made"_s;
    QTest::newRow("a word changed")
        << sentence << u"Cannot open the configuration folder for reading"_s;
    QTest::newRow("past 64 units, words changed")
        << longer
        << u"The patch cannot be applied since the file it changes was renamed or "
           "moved after the patch was made"_s;
    // Ten units more in fifty are the most edits 80% allows.
    QTest::newRow("at the threshold, lengths apart")
        << u"Reading the configuration of the systems"_s
        << u"Reading the configuration of the systems: 12345678"_s;
    QTest::newRow("beyond the BMP, each character two units")
        << u"Press 😀 to save the file 𝔸 and 😀 to close it"_s
        << u"Press 😀 to save the files 𝔹 and 😀 to close them"_s;
    QTest::newRow("a unit repeated past 255 times")
        << QString(300, u'a') << QString(260, u'a') + QString(20, u'b');
}

// Where trigrams cannot bound the similarity (a long msgid at 80%), the msgids of a feasible
// length are measured by edit distance before their records are fetched: the near match is the
// local store's, and the others of its length, all beyond the threshold, are not loaded.
void TestTeam::nearByLengthLoadsOnlyWhatMatches()
{
    QFETCH(QString, held);
    QFETCH(QString, asked);
    const int threshold = 80;
    QTemporaryDir dir;
    TMemoryStore local(dir.filePath(u"memory.sqlite"_s));
    // Without a kept view: a run fetches only what can match its msgids.
    TTeamMemory team(FreshDatabase(), QString());
    // Of asked's length, with its characters in another order or others of their own: those
    // beyond the threshold.
    QList<uint> characters = asked.toUcs4();
    QStringList others{QString(asked.size(), u'~')};
    for (const qsizetype turn : {characters.size() / 3, characters.size() / 2})
        others.append(Joined(characters.mid(turn) + characters.first(turn)));
    std::reverse(characters.begin(), characters.end());
    others.append(Joined(characters));
    std::vector<TMemoryEntry> entries{{std::nullopt, held, {}, {u"held"_s}}};
    for (const QString& other : others)
        if (Similarity(other, asked) < threshold)
            entries.push_back({std::nullopt, other, {}, {u"other"_s}});
    for (TTranslationMemory* memory :
         {static_cast<TTranslationMemory*>(&local), static_cast<TTranslationMemory*>(&team)})
        memory->LearnSavedEntries(u"/a.po"_s, entries, u"en"_s, u"es"_s);
    const auto localLookup = local.Lookup(Spanish());
    const auto teamLookup = team.Lookup(Spanish());
    localLookup->Prepare({asked}, threshold);
    teamLookup->Prepare({asked}, threshold);
    QVERIFY2(teamLookup->Problems().isEmpty(), qPrintable(teamLookup->Problems().join(u'\n')));
    const auto expected = localLookup->Near(asked, QString(), 1, threshold);
    QVERIFY(expected);
    QCOMPARE(expected->Entry.Msgid, held);
    QCOMPARE(Described(teamLookup->Near(asked, QString(), 1, threshold)), Described(expected));
    QCOMPARE(teamLookup->Count(), 1);
}

void TestTeam::tooShortForAnEditLoadsNoOther_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("asked");
    // Of 18 units at 95% (a feasible 18 * 100 / 95 = 18 at most), of 34 at 99%: no edit is
    // within the threshold. pg_trgm folds case, so the lower-case other shares every trigram.
    QTest::newRow("95%, 18 units") << 95 << u"Open the given file"_s.left(18);
    QTest::newRow("99%, 34 units") << 99 << u"Cannot open the configuration file"_s;
}

// A msgid that no edit keeps within the threshold has no near match: only its own records are
// fetched, however similar the others are by trigrams, and the lookups are the local store's.
void TestTeam::tooShortForAnEditLoadsNoOther()
{
    QFETCH(int, threshold);
    QFETCH(QString, asked);
    QTemporaryDir dir;
    TMemoryStore local(dir.filePath(u"memory.sqlite"_s));
    // Without a kept view: a run fetches only what can match its msgids.
    TTeamMemory team(FreshDatabase(), QString());
    const std::vector<TMemoryEntry> entries{{std::nullopt, asked, {}, {u"same"_s}},
                                            {std::nullopt, asked.toLower(), {}, {u"lower"_s}},
                                            {std::nullopt, asked + u"s"_s, {}, {u"longer"_s}}};
    for (TTranslationMemory* memory :
         {static_cast<TTranslationMemory*>(&local), static_cast<TTranslationMemory*>(&team)})
        memory->LearnSavedEntries(u"/a.po"_s, entries, u"en"_s, u"es"_s);
    const auto localLookup = local.Lookup(Spanish());
    const auto teamLookup = team.Lookup(Spanish());
    localLookup->Prepare({asked}, threshold);
    teamLookup->Prepare({asked}, threshold);
    QVERIFY2(teamLookup->Problems().isEmpty(), qPrintable(teamLookup->Problems().join(u'\n')));
    QCOMPARE(teamLookup->Count(), 1);
    const auto exact = localLookup->Exact(std::nullopt, asked, QString(), 1);
    QVERIFY(exact);
    QCOMPARE(Described(teamLookup->Exact(std::nullopt, asked, QString(), 1)), Described(exact));
    const auto near = localLookup->Near(asked, QString(), 1, threshold);
    QCOMPARE(Described(teamLookup->Near(asked, QString(), 1, threshold)), Described(near));
}

namespace {

// The learner process: learns count messages as saved to /shared/messages.es.po (the same file
// for every learner) and to /NAME/messages.es.po (its own), each one transaction, and then
// the first of them one by one to the shared file again. Says every notice on stdout and
// stderr both (a test looks for a password in them).
int Learn(const QString& url, const QString& name, int count)
{
    TTeamMemory memory(url);
    const std::vector<TMemoryEntry> entries = LearnedMessages(count);
    memory.LearnSavedEntries(u"/shared/messages.es.po"_s, entries, u"en"_s, u"es"_s);
    memory.LearnSavedEntries(u"/%1/messages.es.po"_s.arg(name), entries, u"en"_s, u"es"_s);
    for (int at = 0; at < std::min(count, 10); ++at)
        memory.LearnSavedEntries(u"/shared/one.es.po"_s, {entries[size_t(at)]}, u"en"_s, u"es"_s);
    const QByteArray said = memory.Notices().join(u'\n').toUtf8();
    std::fprintf(stdout, "%s\n", said.constData());
    std::fprintf(stderr, "%s\n", said.constData());
    return memory.Notices().isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 5 && arguments[1] == LearnerArgument)
        return Learn(arguments[2], arguments[3], arguments[4].toInt());
    // No test reads or writes the user's own memory.
    TFreshMemory memory;
    TestTeam test;
    return QTest::qExec(&test, argc, argv);
}
