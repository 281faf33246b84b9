// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryTest.h"

#include <cstdio>
#include <QCoreApplication>
#include <QStandardPaths>
#include <unistd.h>

// Qt Test calls this before the other tests and runs none of them if it fails, so a missing msgfmt
// is reported once instead of as a failed compilation in several tests.
void TestMemory::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"msgfmt"_s).isEmpty(),
             "GNU gettext's msgfmt is needed (scripts/setup installs it)");
}

// The kind is read by its parts in importFile(): a start of "latin1" chooses the charset, an end
// of "mo" a compiled catalogue.
void TestMemory::importFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("PO") << u"po"_s;
    QTest::newRow("PO in ISO-8859-1") << u"latin1.po"_s;
    QTest::newRow("MO, little-endian") << u"mo"_s;
    QTest::newRow("MO, big-endian") << u"big.mo"_s;
    QTest::newRow("MO in ISO-8859-1") << u"latin1.mo"_s;
    QTest::newRow("TMX") << u"tmx"_s;
}

// Each format gives the same records: the translated entries, with context and plural forms,
// decoded from the file's charset.
void TestMemory::importFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const bool latin1 = kind.startsWith(u"latin1");
    QByteArray po = SmallCatalogue(latin1 ? "ISO-8859-1" : "UTF-8");
    // "ñ" is the single byte F1 in ISO-8859-1 and the two bytes C3 B1 in UTF-8. The text must
    // agree with the charset named in the header, or "Año" would not be read back.
    po += latin1 ? "\nmsgid \"Year\"\nmsgstr \"A\xf1o\"\n"
                 : "\nmsgid \"Year\"\nmsgstr \"A\xc3\xb1o\"\n";
    const QString poPath = dir.filePath(u"small.po"_s);
    WriteFile(poPath, po);
    QString path = poPath;
    // True of "mo", "big.mo" and "latin1.mo". The two PO kinds skip both branches and are imported
    // as written.
    if (kind.endsWith(u"mo")) {
        path = dir.filePath(u"small.mo"_s);
        QVERIFY(Msgfmt(poPath, path,
                       kind == u"big.mo" ? QStringList{u"--endianness=big"_s} : QStringList{}));
    } else if (kind == u"tmx") {
        // The TMX written by the memory itself, of the PO's records.
        TMemoryStore from(dir.filePath(u"from.sqlite"_s));
        QVERIFY(from.ImportFile(poPath, u"en"_s, u"es"_s).Problems.isEmpty());
        path = dir.filePath(u"small.tmx"_s);
        // Three usable entries of the small catalogue and "Year". A unit lost or added here would
        // otherwise look like a fault of the import below.
        QCOMPARE(from.ExportTmx(path), 4);
    }

    TMemoryStore store(dir.filePath(u"memory.sqlite"_s));
    QVERIFY(store.Notices().isEmpty());
    const TMemoryImport read = store.ImportFile(path, u"en"_s, u"es"_s);
    QVERIFY2(read.Problems.isEmpty(), qPrintable(read.Problems.join(u'\n')));
    QCOMPARE(read.Files, 1);
    // "Open", "File", "%d file" and "Year"; the header, the fuzzy, the obsolete and the
    // untranslated entry are not counted.
    QCOMPARE(read.Records, 4);
    QCOMPARE(store.RecordCount(), 4);
    QCOMPARE(store.Files(), QStringList{path});

    const auto lookup = store.Lookup(Spanish());
    QCOMPARE(lookup->Count(), 4);
    const auto open = lookup->Exact(std::nullopt, u"Open"_s, QString(), 1);
    QVERIFY(open);
    QCOMPARE(open->Entry.Forms, QStringList{u"Abrir"_s});
    QCOMPARE(open->Source, path);
    // Imported files do not count as saved translations, and with a single source there is nothing
    // to disagree with.
    QVERIFY(!open->Saved && !open->Disagreeing);
    QCOMPARE(lookup->Exact(std::nullopt, u"Year"_s, QString(), 1)->Entry.Forms,
             QStringList{u"Año"_s});
    const auto file = lookup->Exact(u"menu"_s, u"File"_s, QString(), 1);
    QVERIFY(file);
    QCOMPARE(file->Entry.Context, std::optional<QString>(u"menu"_s));
    QCOMPARE(file->Entry.Forms, QStringList{u"Archivo"_s});
    const auto plural = lookup->Exact(std::nullopt, u"%d file"_s, u"%d files"_s, 2);
    QVERIFY(plural);
    QCOMPARE(plural->Entry.Forms, (QStringList{u"%d fichero"_s, u"%d ficheros"_s}));
    // The empty msgid asks for the catalogue's header, which must not be offered as a translation.
    for (const QString& left : {u"Close"_s, u"Untranslated"_s, u"Old"_s, QString()})
        QVERIFY2(!lookup->Exact(std::nullopt, left, QString(), 1), qPrintable(left));
}

// A folder gives each of its PO, MO and TMX files (not those below it, nor other files); what
// leaves the folder leaves the memory.
void TestMemory::importFolderOfFiles()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"memory-files"_s);
    QVERIFY(QDir().mkpath(folder + u"/below"_s));
    QVERIFY(
        Msgfmt(QStringLiteral(QB_TEST_DATA_DIR "/diffutils.es.po"), folder + u"/diffutils.mo"_s));
    WriteFile(folder + u"/small.po"_s, SmallCatalogue());
    // The text is valid PO, so only the name of the file can keep it out.
    WriteFile(folder + u"/notes.txt"_s, "msgid \"Notes\"\nmsgstr \"Notas\"\n");
    WriteFile(folder + u"/below/other.po"_s, "msgid \"Below\"\nmsgstr \"Debajo\"\n");

    TMemoryStore store(dir.filePath(u"memory.sqlite"_s));
    const TMemoryImport read = store.ImportFile(folder, u"en"_s, u"es"_s);
    QVERIFY2(read.Problems.isEmpty(), qPrintable(read.Problems.join(u'\n')));
    QCOMPARE(read.Files, 2);
    // 258 records from diffutils and the small catalogue's 3. Changing the diffutils test file
    // means changing this number, here and in systemCatalogues().
    QCOMPARE(read.Records, 258 + 3);
    // The folder is remembered under its own name, not as the files in it; RemoveFile below is
    // given the same name.
    QCOMPARE(store.Files(), QStringList{folder});
    {
        const auto lookup = store.Lookup(Spanish());
        QCOMPARE(lookup->Exact(std::nullopt, u"Memory exhausted"_s, QString(), 1)->Entry.Forms,
                 QStringList{u"Memoria agotada"_s});
        // A match names the file inside the folder, so the origin of a translation can still be
        // told.
        QCOMPARE(lookup->Exact(std::nullopt, u"Memory exhausted"_s, QString(), 1)->Source,
                 folder + u"/diffutils.mo"_s);
        QVERIFY(!lookup->Exact(std::nullopt, u"Below"_s, QString(), 1));
        QVERIFY(!lookup->Exact(std::nullopt, u"Notes"_s, QString(), 1));
    }

    // Nothing changed: nothing is read.
    QCOMPARE(store.ImportFile(folder, u"en"_s, u"es"_s).Files, 0);
    // Importing the folder again compares it with what is held: the 258 records of the removed
    // file go and 3 stay.
    QVERIFY(QFile::remove(folder + u"/diffutils.mo"_s));
    QVERIFY(store.ImportFile(folder, u"en"_s, u"es"_s).Problems.isEmpty());
    QCOMPARE(store.RecordCount(), 3);

    // Takes out everything that came through the folder, although the files are still on disk.
    store.RemoveFile(folder);
    QCOMPARE(store.RecordCount(), 0);
    QVERIFY(store.Files().isEmpty());
}

// A file named again is read again only when its size or time has changed, and then replaces
// what it gave before.
void TestMemory::importReadsAChangedFileAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"small.po"_s);
    WriteFile(path, SmallCatalogue());
    TMemoryStore store(dir.filePath(u"memory.sqlite"_s));
    QCOMPARE(store.ImportFile(path, u"en"_s, u"es"_s).Files, 1);
    // Files counts those read by this call, not those known, so an unchanged file gives 0.
    QCOMPARE(store.ImportFile(path, u"en"_s, u"es"_s).Files, 0);

    // The text is much shorter, so the size differs even if both writes fall within one tick of
    // the file system's clock.
    WriteFile(path, "msgid \"Open\"\nmsgstr \"Abre\"\n");
    const TMemoryImport read = store.ImportFile(path, u"en"_s, u"es"_s);
    QCOMPARE(read.Files, 1);
    QCOMPARE(read.Records, 1);
    // The count falls from 3 to 1: the old records are replaced as a whole, not merged by message.
    QCOMPARE(store.RecordCount(), 1);
    QCOMPARE(store.Lookup(Spanish())->Exact(std::nullopt, u"Open"_s, QString(), 1)->Entry.Forms,
             QStringList{u"Abre"_s});
}

// The problem column is the start of the expected message, without the folder's path that
// badInput() puts before it.
void TestMemory::badInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");

    // The content would do as a PO file; the name's ending decides that it is read as an MO file.
    QTest::newRow("an MO that is not one")
        << u"bad.mo"_s << QByteArray("msgid \"x\"\nmsgstr \"y\"\n") << u"bad.mo: not an MO file"_s;
    // Only 28 bytes long, while the offset at byte 12 is 64. A reader has to compare such offsets
    // with the file's size before following them.
    QByteArray truncated(28, '\0');
    truncated[0] = '\xde';
    truncated[1] = '\x12';
    truncated[2] = '\x04';
    truncated[3] = '\x95';
    truncated[8] = '\x05';
    truncated[12] = '\x40';
    QTest::newRow("an MO whose tables end past the file")
        << u"short.mo"_s << truncated << u"short.mo: not an MO file"_s;
    // The elements are left open, so the XML parser stops. Only the start of the message is given,
    // up to the word before the line number.
    QTest::newRow("a TMX that is not XML")
        << u"bad.tmx"_s << QByteArray("<tmx version=\"1.4\"><body><tu>")
        << u"bad.tmx: not a TMX file: line"_s;
    // Well-formed XML, so it gets past the parser and must be refused for having no unit.
    QTest::newRow("a TMX without <tu>")
        << u"empty.tmx"_s
        << QByteArray("<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header srclang=\"en\"/>"
                      "<body/></tmx>\n")
        << u"empty.tmx: not a TMX file: no <tu>"_s;
    QTest::newRow("a PO with a syntax error")
        << u"bad.po"_s << QByteArray("msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"\nmsgstr \"d\n")
        << u"bad.po:6: end-of-line within string"_s;
}

// A file that cannot be read is a problem that names it; the other files of its folder and what
// the memory held are kept.
void TestMemory::badInput()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"files"_s);
    QVERIFY(QDir().mkpath(folder));
    WriteFile(folder + u'/' + name, bytes);
    WriteFile(folder + u"/good.po"_s, SmallCatalogue());
    TMemoryStore store(dir.filePath(u"memory.sqlite"_s));
    // A record from another source, there to show that failing imports leave it alone.
    store.LearnSavedEntries(
        u"/saved.po"_s, {{std::nullopt, u"Saved"_s, QString(), {u"Guardado"_s}}}, u"en"_s, u"es"_s);

    const TMemoryImport read = store.ImportFile(folder, u"en"_s, u"es"_s);
    QCOMPARE(read.Problems.size(), 1);
    QVERIFY2(read.Problems[0].startsWith(folder + u'/' + problem), qPrintable(read.Problems[0]));
    // Only good.po counts as read; the file with the problem does not.
    QCOMPARE(read.Files, 1);
    // The saved record and the 3 of good.po.
    QCOMPARE(store.RecordCount(), 1 + 3);

    // Alone, the same file is the same problem.
    const TMemoryImport alone = store.ImportFile(folder + u'/' + name, u"en"_s, u"es"_s);
    QCOMPARE(alone.Problems.size(), 1);
    QCOMPARE(alone.Files, 0);
    // Importing the bad file by itself neither adds records nor takes away those its folder gave.
    QCOMPARE(store.RecordCount(), 1 + 3);

    const TMemoryImport missing = store.ImportFile(dir.filePath(u"none"_s), u"en"_s, u"es"_s);
    QCOMPARE(missing.Problems,
             QStringList{dir.filePath(u"none"_s) + u": no such file or folder"_s});

    // Root can list a folder whatever its permissions, so the step would fail there for no fault
    // of the store.
    if (geteuid() != 0) {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::WriteOwner));
        const TMemoryImport unreadable = store.ImportFile(folder, u"en"_s, u"es"_s);
        // Restored before anything is compared: a failing QCOMPARE returns at once, and the
        // temporary folder could then not be cleared away.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        QCOMPARE(unreadable.Problems, QStringList{folder + u": the folder cannot be read"_s});
        // An unreadable folder is not taken for an empty one, so what it gave earlier stays.
        QCOMPARE(store.RecordCount(), 1 + 3);
    }
}

// The installed catalogues of a language: read once, again when one changes, dropped when gone;
// a missing folder holds none.
void TestMemory::systemCatalogues()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(u"locale"_s);
    // The layout gettext uses for installed catalogues, with the language folder below the root.
    const QString messages = root + u"/es/LC_MESSAGES"_s;
    QVERIFY(QDir().mkpath(messages));
    QVERIFY(
        Msgfmt(QStringLiteral(QB_TEST_DATA_DIR "/diffutils.es.po"), messages + u"/diffutils.mo"_s));
    const QString small = dir.filePath(u"small.po"_s);
    WriteFile(small, SmallCatalogue());
    QVERIFY(Msgfmt(small, messages + u"/small.mo"_s));
    WriteFile(messages + u"/broken.mo"_s, "not a catalogue");

    TMemoryStore store(dir.filePath(u"memory.sqlite"_s));
    TMemoryImport read = store.IndexSystemCatalogues(root, u"es"_s);
    QCOMPARE(read.Files, 2);
    QCOMPARE(read.Records, 258 + 3);
    // The broken catalogue is reported, and the two beside it are read all the same.
    QCOMPARE(read.Problems.size(), 1);
    QVERIFY(read.Problems[0].startsWith(messages + u"/broken.mo: not an MO file"_s));
    QCOMPARE(store.Lookup(Spanish())->Exact(std::nullopt, u"Open"_s, QString(), 1)->Source,
             messages + u"/small.mo"_s);
    // Catalogues found by indexing are kept apart from the files a user has imported.
    QVERIFY(store.Files().isEmpty());

    QVERIFY(QFile::remove(messages + u"/broken.mo"_s));
    read = store.IndexSystemCatalogues(root, u"es"_s);
    // The two good catalogues are unchanged, so nothing is read, and the problem has gone with its
    // file.
    QCOMPARE(read.Files, 0);
    QVERIFY(read.Problems.isEmpty());

    // Rewritten with the same size, a new time.
    WriteFile(small, SmallCatalogue().replace("Abrir", "Abre!"));
    // "Abrir" and "Abre!" are both five bytes long, so the compiled file keeps its size and only
    // its time can show the change.
    QVERIFY(Msgfmt(small, messages + u"/small.mo"_s));
    QFile mo(messages + u"/small.mo"_s);
    QVERIFY(mo.open(QIODevice::ReadWrite));
    // A minute ahead, because a rewrite moments after the first could carry the same time on a
    // coarse clock.
    QVERIFY(mo.setFileTime(QDateTime::currentDateTime().addSecs(60),
                           QFileDevice::FileModificationTime));
    mo.close();
    read = store.IndexSystemCatalogues(root, u"es"_s);
    // Only the changed catalogue is read again; diffutils.mo is not counted.
    QCOMPARE(read.Files, 1);
    QCOMPARE(store.Lookup(Spanish())->Exact(std::nullopt, u"Open"_s, QString(), 1)->Entry.Forms,
             QStringList{u"Abre!"_s});

    QVERIFY(QFile::remove(messages + u"/diffutils.mo"_s));
    read = store.IndexSystemCatalogues(root, u"es"_s);
    QCOMPARE(read.Files, 0);
    // No file was read, yet the 258 records of the removed catalogue are gone. The number of files
    // read does not tell whether the memory changed.
    QCOMPARE(store.RecordCount(), 3);

    // Indexing another root replaces what the former one gave: the last 3 records go, although
    // their catalogue still exists.
    read = store.IndexSystemCatalogues(dir.filePath(u"missing"_s), u"es"_s);
    QVERIFY(read.Problems.isEmpty());
    QCOMPARE(store.RecordCount(), 0);
}

// "pt_BR" reads pt_BR, then pt; a lookup for pt_BR takes pt_BR's translation before pt's and
// finds pt's where pt_BR has none; one for pt finds only pt's.
void TestMemory::systemCataloguesOfACountry()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(u"locale"_s);
    // Both languages translate "File", each in its own way, while only pt has "Open". This lets
    // the order of preference and the fallback be told apart.
    for (const auto& [folder, text] :
         {std::pair{u"pt_BR"_s, QByteArray("msgid \"File\"\nmsgstr \"Arquivo\"\n")},
          std::pair{u"pt"_s, QByteArray("msgid \"File\"\nmsgstr \"Ficheiro\"\n\nmsgid \"Open\"\n"
                                        "msgstr \"Abrir\"\n")}}) {
        QVERIFY(QDir().mkpath(root + u'/' + folder + u"/LC_MESSAGES"_s));
        const QString po = dir.filePath(folder + u".po"_s);
        WriteFile(po, text);
        QVERIFY(Msgfmt(po, root + u'/' + folder + u"/LC_MESSAGES/app.mo"_s));
    }
    TMemoryStore store(dir.filePath(u"memory.sqlite"_s));
    // One catalogue from pt_BR and one from pt, found by a single call for the country.
    QCOMPARE(store.IndexSystemCatalogues(root, u"pt_BR"_s).Files, 2);
    TMemorySelection brazil;
    brazil.TargetLanguage = u"pt_BR"_s;
    const auto lookup = store.Lookup(brazil);
    QCOMPARE(lookup->Exact(std::nullopt, u"File"_s, QString(), 1)->Entry.Forms,
             QStringList{u"Arquivo"_s});
    // pt_BR has no "Open", so pt's serves.
    QCOMPARE(lookup->Exact(std::nullopt, u"Open"_s, QString(), 1)->Entry.Forms,
             QStringList{u"Abrir"_s});
    TMemorySelection portugal;
    portugal.TargetLanguage = u"pt"_s;
    // The fallback goes one way: a lookup for pt must not take the "Arquivo" of pt_BR.
    QCOMPARE(store.Lookup(portugal)->Exact(std::nullopt, u"File"_s, QString(), 1)->Entry.Forms,
             QStringList{u"Ficheiro"_s});
}

// A saved destination teaches its translated entries that are not fuzzy, replacing what the
// same file taught before; a text with syntax errors teaches nothing.
void TestMemory::learnSaved()
{
    QTemporaryDir dir;
    TMemoryStore store(dir.filePath(u"memory.sqlite"_s));
    // Names the source only. The text is passed to LearnSaved directly, and nothing is written at
    // this path.
    const QString file = dir.filePath(u"app.es.po"_s);
    TMemoryImport read = store.LearnSaved(file, SmallCatalogue(), u"en"_s, u"es"_s);
    QVERIFY(read.Problems.isEmpty());
    // "Open", "File" and "%d file"; "Close" is fuzzy and is left out, as the lookup below
    // confirms.
    QCOMPARE(read.Records, 3);
    auto lookup = store.Lookup(Spanish());
    const auto open = lookup->Exact(std::nullopt, u"Open"_s, QString(), 1);
    QVERIFY(open && open->Saved);
    QCOMPARE(open->Source, file);
    QVERIFY(!lookup->Exact(std::nullopt, u"Close"_s, QString(), 1));

    // Learned under the same name, this text replaces the earlier three records, so "Open" is no
    // longer found.
    read = store.LearnSaved(file, "msgid \"Close\"\nmsgstr \"Cerrar\"\n", u"en"_s, u"es"_s);
    QCOMPARE(read.Records, 1);
    QCOMPARE(store.RecordCount(), 1);
    lookup = store.Lookup(Spanish());
    QVERIFY(!lookup->Exact(std::nullopt, u"Open"_s, QString(), 1));
    QVERIFY(lookup->Exact(std::nullopt, u"Close"_s, QString(), 1));

    read = store.LearnSaved(file, "msgid \"Open\nmsgstr \"x\"\n", u"en"_s, u"es"_s);
    QCOMPARE(read.Problems.size(), 1);
    QVERIFY2(read.Problems[0].startsWith(file + u":2: end-of-line within string"_s),
             qPrintable(read.Problems[0]));
    // The text is refused before the old records are dropped, so "Close" from the previous save
    // remains.
    QCOMPARE(store.RecordCount(), 1);

    // Every record here was learned from a save, so leaving saved ones out leaves nothing.
    TMemorySelection withoutSaved = Spanish();
    withoutSaved.Saved = false;
    QCOMPARE(store.Lookup(withoutSaved)->Count(), 0);
}

// What the memory exports, a memory reads back whole: contexts (an empty one too), plural
// forms, XML's special characters, control characters and line breaks.
void TestMemory::exportThenImport()
{
    QTemporaryDir dir;
    // Each entry is hard to carry in XML in its own way. An empty context must not turn into none;
    // the escape character is not allowed in XML 1.0; and a parser would turn a plain carriage
    // return and line feed into a line feed alone.
    const std::vector<TMemoryEntry> entries = {
        {std::nullopt,
         u"Tom & Jerry <b>\"quoted\"</b> 'x'"_s,
         QString(),
         {u"Tom y Jerry <b>«x»</b>"_s}},
        {u""_s, u"Empty context"_s, QString(), {u"Contexto vacío"_s}},
        {u"verb"_s, u"Open"_s, QString(), {u"Abrir"_s}},
        {std::nullopt, u"%d file\n"_s, u"%d files\n"_s, {u"%d fichero\n"_s, u"%d ficheros\n"_s}},
        {std::nullopt,
         u"\x1b[1mBold\x1b[0m\r\n\ttab"_s,
         QString(),
         {u"\x1b[1mNegrita\x1b[0m\r\n\ttab"_s}},
    };
    TMemoryStore store(dir.filePath(u"memory.sqlite"_s));
    store.LearnSavedEntries(u"/saved.po"_s, entries, u"en"_s, u"es"_s);
    // Two sources of one translation make one unit.
    store.LearnSavedEntries(u"/again.po"_s, {entries[2]}, u"en"_s, u"es"_s);
    // The same msgid in another target language, which must neither be joined with the Spanish
    // unit nor disagree with it.
    store.LearnSavedEntries(u"/french.po"_s, {{std::nullopt, u"Open"_s, QString(), {u"Ouvrir"_s}}},
                            u"en"_s, u"fr"_s);
    const QString tmx = dir.filePath(u"memory.tmx"_s);
    // Five Spanish units and the French one make 6; the entry learned a second time under another
    // name adds none.
    QCOMPARE(store.ExportTmx(tmx), int(entries.size()) + 1);

    // A new database, so whatever is found in it can only have come through the TMX file.
    TMemoryStore back(dir.filePath(u"back.sqlite"_s));
    const TMemoryImport read = back.ImportFile(tmx, u"en"_s, u"es"_s);
    QVERIFY2(read.Problems.isEmpty(), qPrintable(read.Problems.join(u'\n')));
    // The French record comes in as well, although "es" is the target language passed to the
    // import.
    QCOMPARE(read.Records, int(entries.size()) + 1);
    const auto lookup = back.Lookup(Spanish());
    // The lookup sees only its own language: 5 of the 6 records.
    QCOMPARE(lookup->Count(), int(entries.size()));
    for (const TMemoryEntry& entry : entries) {
        // The number of forms comes from the entry itself: 2 for the plural one, 1 for the others.
        const auto match =
            lookup->Exact(entry.Context, entry.Msgid, entry.MsgidPlural, int(entry.Forms.size()));
        QVERIFY2(match, qPrintable(entry.Msgid));
        // Compares the entry as a whole, after Exact has already matched its context and both
        // source texts.
        QCOMPARE(match->Entry, entry);
    }
    TMemorySelection french;
    french.TargetLanguage = u"fr"_s;
    QCOMPARE(back.Lookup(french)->Exact(std::nullopt, u"Open"_s, QString(), 1)->Entry.Forms,
             QStringList{u"Ouvrir"_s});
}

namespace {

// The second process of twoProcessesLearnAtOnce: learns count files of one message each, every
// one its own transaction, into the database at path.
int Learn(const QString& path, const QString& name, int count)
{
    TMemoryStore store(path);
    // Checked before learning, so a database that could not be opened, or was set aside, is told
    // apart by exit code 3. The test shows what is written to standard error when the code is not
    // 0.
    if (!store.Notices().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(store.Notices().join(u'\n')));
        return 3;
    }
    for (int at = 0; at < count; ++at) {
        // twoProcessesLearnAtOnce builds the same text, such as "first message 0", and expects it
        // in capitals as the translation; the two must change together.
        const QString message = u"%1 message %2"_s.arg(name).arg(at);
        // Each message has a file name of its own, because learning under a name again would
        // replace the message before it and leave one record instead of count.
        store.LearnSavedEntries(u"/%1/%2.po"_s.arg(name).arg(at),
                                {{std::nullopt, message, QString(), {message.toUpper()}}}, u"en"_s,
                                u"es"_s);
    }
    // A failed write leaves a notice instead of raising, so the notices are looked at again after
    // the loop; code 4 marks this case.
    if (!store.Notices().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(store.Notices().join(u'\n')));
        return 4;
    }
    return 0;
}

} // namespace

// The program plays two parts: normally it runs the tests, and when started by
// twoProcessesLearnAtOnce it is one of the learners.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // The program's name and four arguments: the marker, the database path, the learner's name and
    // the count. This comes before qExec, which would take the marker for an unknown option.
    if (arguments.size() == 5 && arguments[1] == LearnerArgument)
        return Learn(arguments[2], arguments[3], arguments[4].toInt());
    TestMemory test;
    return QTest::qExec(&test, argc, argv);
}
