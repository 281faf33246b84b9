// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/Similarity.h"
#include "MemoryTest.h"

#include <QDir>
#include <QRandomGenerator>
#include <vector>

namespace {

// Levenshtein distance by the full table, of which one row is kept at a time. It has neither band
// nor limit, so editDistance uses it as the reference for BoundedEditDistance: "kitten" and
// "sitting" give 3.
int PlainDistance(QStringView a, QStringView b)
{
    // row[j] holds the distance from the units of a taken so far to the first j units of b. The
    // extra element, column 0, stands for an empty start of b, so the row is never empty.
    std::vector<int> row(size_t(b.size()) + 1);
    // With nothing of a taken, reaching j units of b costs j insertions. When a is empty this row
    // is already the result: "abc" gives 3.
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // The value up and to the left, from the previous row, has to be held apart because the
        // row is overwritten in place.
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // Read before the next statement overwrites it; it then serves as the diagonal of the
            // following column.
            const int above = row[size_t(j)];
            // The cheapest of leaving out a unit of a, adding one of b, or pairing the two, which
            // costs nothing when they are equal.
            row[size_t(j)] = std::min(
                {above + 1, row[size_t(j) - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// A memory of three files and a saved translation, for the lookups' tables.
struct TMatchMemory
{
    // Declared before Store and so destroyed after it: the database is closed before its folder is
    // removed.
    QTemporaryDir Dir;
    std::unique_ptr<TMemoryStore> Store;

    // Fills the memory through the store's own imports. A problem stops the program with qFatal,
    // since QVERIFY would only return from the lambda and leave the tables to run against half a
    // memory.
    TMatchMemory()
    {
        Store = std::make_unique<TMemoryStore>(Dir.filePath(u"memory.sqlite"_s));
        const auto add = [&](const QString& name, const QByteArray& po) {
            WriteFile(Dir.filePath(name), po);
            const TMemoryImport read = Store->ImportFile(Dir.filePath(name), u"en"_s, u"es"_s);
            if (!read.Problems.isEmpty())
                qFatal("%s", qPrintable(read.Problems.join(u'\n')));
        };
        // The long messages and the plural entries are in this file alone, which is why near() can
        // expect it as the source of every match. "File" and "Close" have a context here, so a
        // lookup without one must not take them.
        add(u"a.po"_s,
            "msgctxt \"menu\"\nmsgid \"File\"\nmsgstr \"Archivo\"\n\n"
            "msgid \"Save\"\nmsgstr \"Guardar\"\n\n"
            "msgid \"Print\"\nmsgstr \"Imprimir\"\n\n"
            "msgid \"Quit\"\nmsgstr \"Salir\"\n\n"
            "msgctxt \"verb\"\nmsgid \"Close\"\nmsgstr \"Cerrar\"\n\n"
            "msgid \"Cannot open file %s\"\nmsgstr \"No se puede abrir el fichero %s\"\n\n"
            "msgid \"Cannot open the file named %s\"\nmsgstr \"No se puede abrir el fichero "
            "llamado %s\"\n\n"
            "msgid \"ab\"\nmsgstr \"AB\"\n\n"
            "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
            "msgstr[0] \"%d fichero\"\nmsgstr[1] \"%d ficheros\"\n\n"
            "msgid \"%d file was removed\"\nmsgid_plural \"%d files were removed\"\n"
            "msgstr[0] \"Se quitó %d fichero\"\nmsgstr[1] \"Se quitaron %d ficheros\"\n");
        // Gives "File" without a context, agrees with a.po on "Print" and "Quit", and differs from
        // it on "Save".
        add(u"b.po"_s, "msgid \"File\"\nmsgstr \"Fichero\"\n\n"
                       "msgid \"Save\"\nmsgstr \"Salvar\"\n\n"
                       "msgid \"Print\"\nmsgstr \"Imprimir\"\n\n"
                       "msgid \"Quit\"\nmsgstr \"Salir\"\n");
        // Makes "Guardar" the more frequent translation of "Save", two files to one.
        add(u"c.po"_s, "msgid \"Save\"\nmsgstr \"Guardar\"\n");
        // One saved "Impresión" stands against two files' "Imprimir", so a choice by frequency
        // alone would give the wrong answer for "Print".
        Store->LearnSavedEntries(Dir.filePath(u"saved.po"_s),
                                 {{std::nullopt, u"Print"_s, QString(), {u"Impresión"_s}}}, u"en"_s,
                                 u"es"_s);
    }
};

} // namespace

// The distance column holds what the bounded function returns: the real distance up to the limit,
// and limit + 1 beyond it.
void TestMemory::editDistance_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("distance");
    QTest::newRow("equal") << u"kitten"_s << u"kitten"_s << 3 << 0;
    QTest::newRow("kitten, sitting") << u"kitten"_s << u"sitting"_s << 3 << 3;
    // The real distance, 3, is also limit + 1 here; the random rounds in editDistance() cover
    // larger gaps between the two.
    QTest::newRow("over the limit") << u"kitten"_s << u"sitting"_s << 2 << 3;
    // The lengths differ by 3, so at least 3 insertions are needed and the limit of 2 is passed
    // whatever the letters are.
    QTest::newRow("lengths further apart than the limit") << u"a"_s << u"abcd"_s << 2 << 3;
    QTest::newRow("one empty") << QString() << u"abc"_s << 5 << 3;
    QTest::newRow("limit zero, one change") << u"abc"_s << u"abd"_s << 0 << 1;
    // "ñ" is one UTF-16 unit but two bytes in UTF-8; counted in bytes the distance would be 2.
    QTest::newRow("UTF-16 units") << u"año"_s << u"ano"_s << 2 << 1;
}

// The banded distance is the full table's wherever it is within the limit, and limit + 1
// elsewhere; checked also on random strings of a small alphabet, where bands matter most.
void TestMemory::editDistance()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, limit);
    QFETCH(int, distance);
    QCOMPARE(BoundedEditDistance(a, b, limit), distance);
    // The distance is symmetric, so swapping the longer and the shorter text must change nothing.
    QCOMPARE(BoundedEditDistance(b, a, limit), distance);

    // The fixed seed gives the same strings on every run, so a failure can be repeated. The random
    // rounds run again, with the same strings, for each row of the table.
    QRandomGenerator random(7);
    const auto text = [&] {
        QString t;
        // Lengths go from 0 to 11, so empty strings are compared too.
        for (int n = int(random.bounded(12)); n > 0; --n)
            t += QChar(u'a' + random.bounded(3));
        return t;
    };
    for (int round = 0; round < 2000; ++round) {
        const QString x = text();
        const QString y = text();
        const int bound = int(random.bounded(6));
        const int plain = PlainDistance(x, y);
        // A plain distance of 3 under a bound of 5 stays 3; one of 9 under a bound of 2 becomes 3,
        // the bound plus one.
        QCOMPARE(BoundedEditDistance(x, y, bound), std::min(plain, bound + 1));
    }
    // Past 64 units the distance is computed another way.
    const auto longText = [&] {
        QString t;
        // Lengths from 60 to 99 fall on both sides of 64 units.
        for (int n = 60 + int(random.bounded(40)); n > 0; --n)
            t += QChar(u'a' + random.bounded(2));
        return t;
    };
    for (int round = 0; round < 300; ++round) {
        const QString x = longText();
        // The second text is the first with up to 11 units inserted, so the distance is at most 11
        // and bounds from 0 to 19 give results both within and over the limit.
        QString y = x;
        for (int edits = int(random.bounded(12)); edits > 0; --edits)
            y.insert(int(random.bounded(y.size())), QChar(u'c' - random.bounded(3)));
        // Drawn after the edits and independently of them, so some rounds have a bound below the
        // distance.
        const int bound = int(random.bounded(20));
        QCOMPARE(BoundedEditDistance(x, y, bound), std::min(PlainDistance(x, y), bound + 1));
    }
    // One edit over the 20 units of the longer text leaves 19 of 20, which is 95 percent.
    QCOMPARE(Similarity(u"Cannot open file %s"_s, u"Cannot open file %s."_s), 95);
}

// Each row asks for a message and names the entry expected. An empty found list means no match,
// and exact() then ignores the columns after it.
void TestMemory::exact_data()
{
    QTest::addColumn<QString>("context");
    QTest::addColumn<QString>("msgid");
    QTest::addColumn<QString>("plural");
    QTest::addColumn<int>("forms");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("foundContext");
    QTest::addColumn<bool>("disagreeing");
    QTest::addColumn<bool>("saved");

    // Stands for a missing context in the table. An empty string could not do so, because an empty
    // context is a context of its own.
    const QString none = u"<none>"_s;
    QTest::newRow("the same context first")
        << u"menu"_s << u"File"_s << QString() << 1 << QStringList{u"Archivo"_s} << u"menu"_s
        << false << false;
    // No entry has the context "toolbar", so b.po's entry without a context is taken, not a.po's
    // under "menu".
    QTest::newRow("none with that context: one without serves")
        << u"toolbar"_s << u"File"_s << QString() << 1 << QStringList{u"Fichero"_s} << none << false
        << false;
    // "Close" is known only under "verb". The fallback goes from a context to none, not the other
    // way.
    QTest::newRow("none without context: another context does not serve")
        << none << u"Close"_s << QString() << 1 << QStringList() << none << false << false;
    QTest::newRow("sources agree")
        << none << u"Quit"_s << QString() << 1 << QStringList{u"Salir"_s} << none << false << false;
    // "Guardar" comes from a.po and c.po, "Salvar" from b.po: two to one, and the match is marked
    // as disagreeing.
    QTest::newRow("sources disagree: the most frequent")
        << none << u"Save"_s << QString() << 1 << QStringList{u"Guardar"_s} << none << true
        << false;
    // The saved translation wins over the two files' "Imprimir", but their difference is still
    // reported.
    QTest::newRow("a saved translation before the most frequent")
        << none << u"Print"_s << QString() << 1 << QStringList{u"Impresión"_s} << none << true
        << true;
    QTest::newRow("plural with its forms")
        << none << u"%d file"_s << u"%d files"_s << 2
        << QStringList{u"%d fichero"_s, u"%d ficheros"_s} << none << false << false;
    // The entry has two forms; a catalogue that needs three cannot use it, so there is no match
    // rather than a partial one.
    QTest::newRow("plural with another number of forms")
        << none << u"%d file"_s << u"%d files"_s << 3 << QStringList() << none << false << false;
    QTest::newRow("plural entry asked without its plural")
        << none << u"%d file"_s << QString() << 1 << QStringList() << none << false << false;
    // The plural text must be equal too, even when the msgid and the number of forms fit.
    QTest::newRow("another msgid_plural")
        << none << u"%d file"_s << u"%d fileses"_s << 2 << QStringList() << none << false << false;
    QTest::newRow("case counts") << none << u"save"_s << QString() << 1 << QStringList() << none
                                 << false << false;
}

void TestMemory::exact()
{
    QFETCH(QString, context);
    QFETCH(QString, msgid);
    QFETCH(QString, plural);
    QFETCH(int, forms);
    QFETCH(QStringList, found);
    QFETCH(QString, foundContext);
    QFETCH(bool, disagreeing);
    QFETCH(bool, saved);
    // Built on the first row and shared by the later ones, which only look things up in it. A row
    // that changed the memory would affect those after it.
    static const TMatchMemory memory;
    const auto lookup = memory.Store->Lookup(Spanish());
    const auto option = [](const QString& text) {
        return text == u"<none>" ? std::nullopt : std::optional<QString>(text);
    };
    const auto match = lookup->Exact(option(context), msgid, plural, forms);
    // Checks both directions at once: a match where none is expected fails, and so does a missing
    // one.
    QCOMPARE(bool(match), !found.isEmpty());
    if (!match)
        return;
    QCOMPARE(match->Entry.Forms, found);
    QCOMPARE(match->Entry.Msgid, msgid);
    // This is the context of the entry found, not the one asked for: asking for "toolbar" gives an
    // entry without a context.
    QCOMPARE(match->Entry.Context, option(foundContext));
    QCOMPARE(match->Similarity, 100);
    QCOMPARE(match->Disagreeing, disagreeing);
    QCOMPARE(match->Saved, saved);
}

// An empty foundMsgid means that no match is expected; the similarity of 0 beside it is not
// compared.
void TestMemory::near_data()
{
    QTest::addColumn<QString>("msgid");
    QTest::addColumn<QString>("plural");
    QTest::addColumn<int>("forms");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("foundMsgid");
    QTest::addColumn<int>("similarity");

    QTest::newRow("one character more")
        << u"Cannot open file %s."_s << QString() << 1 << 80 << u"Cannot open file %s"_s << 95;
    // The threshold is inclusive: a similarity of 95 passes a threshold of 95, and the next row
    // shows 96 refusing it.
    QTest::newRow("at the threshold")
        << u"Cannot open file %s."_s << QString() << 1 << 95 << u"Cannot open file %s"_s << 95;
    QTest::newRow("above the similarity")
        << u"Cannot open file %s."_s << QString() << 1 << 96 << QString() << 0;
    // Both candidates pass 60. "Cannot open file %s" is 9 edits away over 28 units, about 67; the
    // one with "named" is 1 edit away over 29, which gives 96 rounded down.
    QTest::newRow("the most similar of two") << u"Cannot open the file name %s"_s << QString() << 1
                                             << 60 << u"Cannot open the file named %s"_s << 96;
    QTest::newRow("far below the threshold")
        << u"Something else entirely"_s << QString() << 1 << 50 << QString() << 0;
    // "ab" is too short to hold three units in a row, so a search by shared trigrams alone would
    // miss it. One edit over 3 units gives 66, rounded down.
    QTest::newRow("short, sharing no trigram") << u"abc"_s << QString() << 1 << 60 << u"ab"_s << 66;
    // The msgid and the plural each differ by one full stop, and each comes to 95 by itself.
    QTest::newRow("plural with its forms")
        << u"%d file was removed."_s << u"%d files were removed."_s << 2 << 80
        << u"%d file was removed"_s << 95;
    QTest::newRow("plural with another number of forms")
        << u"%d file was removed."_s << u"%d files were removed."_s << 3 << 80 << QString() << 0;
    QTest::newRow("a plural entry is no match for a singular one")
        << u"%d file was removed."_s << QString() << 1 << 80 << QString() << 0;
}

void TestMemory::near()
{
    QFETCH(QString, msgid);
    QFETCH(QString, plural);
    QFETCH(int, forms);
    QFETCH(int, threshold);
    QFETCH(QString, foundMsgid);
    QFETCH(int, similarity);
    static const TMatchMemory memory;
    const auto lookup = memory.Store->Lookup(Spanish());
    const auto match = lookup->Near(msgid, plural, forms, threshold);
    QCOMPARE(bool(match), !foundMsgid.isEmpty());
    if (!match)
        return;
    QCOMPARE(match->Entry.Msgid, foundMsgid);
    QCOMPARE(match->Similarity, similarity);
    QCOMPARE(match->Entry.Forms.size(), forms);
    // The source is the path of the imported file, as it was given to ImportFile.
    QCOMPARE(match->Source, memory.Dir.filePath(u"a.po"_s));
}

// A lookup takes the sources its selection names, and the source language by its base.
void TestMemory::selection()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(u"locale"_s);
    QVERIFY(QDir().mkpath(root + u"/es/LC_MESSAGES"_s));
    WriteFile(dir.filePath(u"system.po"_s), "msgid \"System\"\nmsgstr \"Sistema\"\n");
    QVERIFY(Msgfmt(dir.filePath(u"system.po"_s), root + u"/es/LC_MESSAGES/system.mo"_s));
    WriteFile(dir.filePath(u"one.po"_s), "msgid \"One\"\nmsgstr \"Uno\"\n");
    // One unit with a Spanish and a French translation gives two records. Its source language is
    // "en-US", which a lookup for English must accept.
    WriteFile(dir.filePath(u"two.tmx"_s),
              "<?xml version=\"1.0\"?>\n<tmx version=\"1.4\"><header srclang=\"en-US\"/><body>"
              "<tu><tuv xml:lang=\"en-US\"><seg>Two</seg></tuv>"
              "<tuv xml:lang=\"es\"><seg>Dos</seg></tuv>"
              "<tuv xml:lang=\"fr\"><seg>Deux</seg></tuv></tu></body></tmx>\n");
    TMemoryStore store(dir.filePath(u"memory.sqlite"_s));
    QCOMPARE(store.IndexSystemCatalogues(root, u"es"_s).Files, 1);
    QVERIFY(store.ImportFile(dir.filePath(u"one.po"_s), u"en"_s, u"es"_s).Problems.isEmpty());
    QVERIFY(store.ImportFile(dir.filePath(u"two.tmx"_s), u"en"_s, u"es"_s).Problems.isEmpty());
    store.LearnSavedEntries(
        u"/saved.po"_s, {{std::nullopt, u"Saved"_s, QString(), {u"Guardado"_s}}}, u"en"_s, u"es"_s);
    // Only imported files are listed, neither the indexed system catalogue nor the saved
    // destination.
    QCOMPARE(store.Files(), (QStringList{dir.filePath(u"one.po"_s), dir.filePath(u"two.tmx"_s)}));
    // One system record, one from the PO file, two from the TMX file and one saved.
    QCOMPARE(store.RecordCount(), 5);

    // Asks for one message of each source in a fixed order, so the list returned shows which
    // sources took part.
    const auto found = [&](const TMemorySelection& selection) {
        const auto lookup = store.Lookup(selection);
        QStringList messages;
        for (const QString& msgid : {u"System"_s, u"One"_s, u"Two"_s, u"Saved"_s})
            if (lookup->Exact(std::nullopt, msgid, QString(), 1))
                messages.append(msgid);
        return messages;
    };
    TMemorySelection selection = Spanish();
    QCOMPARE(found(selection), (QStringList{u"System"_s, u"One"_s, u"Two"_s, u"Saved"_s}));
    // The three choices are independent: with system catalogues off and one file named, the saved
    // translations still serve.
    selection.System = false;
    selection.Files = QStringList{dir.filePath(u"two.tmx"_s)};
    QCOMPARE(found(selection), (QStringList{u"Two"_s, u"Saved"_s}));
    // An empty list selects no file, unlike the list left unset in Spanish(), which selected them
    // all.
    selection.Files = QStringList();
    selection.Saved = false;
    QCOMPARE(found(selection), QStringList());
    selection = Spanish();
    // Everything in the store was translated from English, so a German source finds nothing.
    selection.SourceLanguage = u"de"_s;
    QCOMPARE(found(selection), QStringList());
}

// A lookup is kept beside the database for the next run: it serves while the memory is
// unchanged, a write makes the next lookup read the records again, and a damaged one is built
// again.
void TestMemory::keptLookup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"memory.sqlite"_s);
    // Reads the folder anew at each call, so it shows the kept lookups as they are at that moment.
    const auto kept = [&] {
        return QDir(dir.path()).entryList({u"memory.sqlite.lookup-*"_s}, QDir::Files);
    };
    {
        // The block ends this store before the next one opens the same path, as two runs of a
        // program would.
        TMemoryStore store(path);
        store.LearnSavedEntries(u"/a.po"_s, {{std::nullopt, u"Open"_s, QString(), {u"Abrir"_s}}},
                                u"en"_s, u"es"_s);
        QVERIFY(store.Lookup(Spanish())->Exact(std::nullopt, u"Open"_s, QString(), 1));
    }
    QCOMPARE(kept().size(), 1);
    TMemoryStore store(path);
    // "Open!" and "Open" share 4 of 5 units, exactly the threshold of 80, so the near search is
    // tried on the second store too.
    QCOMPARE(store.Lookup(Spanish())->Near(u"Open!"_s, QString(), 1, 80)->Entry.Forms,
             QStringList{u"Abrir"_s});

    // The same file name replaces what it taught before: "Open" must go, and a kept lookup still
    // holding it would show here.
    store.LearnSavedEntries(u"/a.po"_s, {{std::nullopt, u"Close"_s, QString(), {u"Cerrar"_s}}},
                            u"en"_s, u"es"_s);
    auto lookup = store.Lookup(Spanish());
    QVERIFY(!lookup->Exact(std::nullopt, u"Open"_s, QString(), 1));
    QVERIFY(lookup->Exact(std::nullopt, u"Close"_s, QString(), 1));
    QCOMPARE(lookup->Count(), 1);

    // The memory itself is unchanged, so the contents of the kept file alone must reveal that it
    // cannot be used.
    WriteFile(dir.filePath(kept().constFirst()), QByteArray(4096, 'x'));
    lookup = store.Lookup(Spanish());
    QVERIFY(lookup->Exact(std::nullopt, u"Close"_s, QString(), 1));
    // The lookup built again takes the place of the damaged one instead of adding a second file.
    QCOMPARE(kept().size(), 1);

    // Emptied, the memory keeps no lookup, and its next one holds nothing.
    store.Clear();
    // A lookup left behind would keep the text of records that have been cleared.
    QVERIFY(kept().isEmpty());
    QCOMPARE(store.Lookup(Spanish())->Count(), 0);
}
