// SPDX-License-Identifier: GPL-3.0-or-later
// Rules over a catalogue's entries that the window asks and pairs by: how many translations a
// run would replace, and which lines of two versions of a catalogue stand for each other.

#include "common/RunOptions.h"
#include "lines/LineList.h"
#include "lines/Utf8Lines.h"
#include "po/DestinationAssembly.h"
#include "po/LinePairing.h"
#include "po/TranslatedCount.h"
#include "po/WorkList.h"
#include "session/ReplaceQuestion.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

TUtf8Lines Utf8(const QByteArray& text)
{
    TUtf8Lines lines;
    lines.SetText(QByteArray(text).replace("\r\n", "\n"));
    return lines;
}

const QByteArray Header = "msgid \"\"\n"
                          "msgstr \"\"\n"
                          "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                          "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
                          "\n";

// Translated and fuzzy messages as msgfmt --statistics counts them, or -1 when it cannot say.
int MsgfmtTranslatedAndFuzzy(const QString& path)
{
    QProcess msgfmt;
    msgfmt.start(u"msgfmt"_s, {u"--statistics"_s, u"-o"_s, u"/dev/null"_s, path});
    if (!msgfmt.waitForFinished(60000) || msgfmt.exitCode() != 0)
        return -1;
    const QString said = QString::fromLocal8Bit(msgfmt.readAllStandardError());
    int count = 0;
    for (const QString& kind : {u"translated message"_s, u"fuzzy translation"_s}) {
        const QRegularExpressionMatch match = QRegularExpression(u"(\\d+) "_s + kind).match(said);
        if (match.hasMatch())
            count += match.captured(1).toInt();
    }
    return count;
}

// The destination a run with "Mark translations as fuzzy" makes of source, every message
// answered, and the map the assembly gave.
TUtf8Lines FuzzyRun(const TUtf8Lines& source, TLineMap& map)
{
    TWorkList workList;
    BuildWorkList(workList, source, RunOptions(false, false));
    for (int i = 0; i < workList.Count(); ++i)
        if (TTranslatableItem* item = workList.Item(i)) {
            item->SetTranslation(u"<"_s + item->GetSourceText() + u">"_s);
            workList.SetFuzzy(i, true);
        }
    TLineList destination;
    AssembleDestination(workList, destination, &map);
    return ToUtf8Lines(destination);
}

// The two lines are the same line of one entry: equal, or the same keyword, or strings under a
// msgstr, or flag lines alike but for fuzzy.
bool Corresponds(QByteArrayView source, QByteArrayView destination)
{
    if (source == destination)
        return true;
    const auto keyword = [](QByteArrayView line) { return line.first(line.indexOf('"') + 1); };
    if (source.startsWith("msgstr") && destination.startsWith("msgstr"))
        return keyword(source) == keyword(destination);
    if (source.startsWith('"') && destination.startsWith('"'))
        return true;
    const auto flags = [](QByteArrayView line) {
        QByteArray kept = line.toByteArray();
        kept.replace("fuzzy, ", "").replace(", fuzzy", "").replace(" fuzzy", "");
        return kept;
    };
    return source.startsWith("#,") && flags(source) == flags(destination);
}

QByteArrayList Catalogues()
{
    QByteArrayList catalogues;
    const QDir data(QStringLiteral(QB_TEST_DATA_DIR));
    for (const QString& name : data.entryList({u"*.po"_s}, QDir::Files, QDir::Name))
        catalogues << name.toUtf8();
    return catalogues;
}

TUtf8Lines ReadLines(const QByteArray& name)
{
    QFile file(QStringLiteral(QB_TEST_DATA_DIR "/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Utf8(file.readAll());
}

TUtf8Lines WithoutLine(const TUtf8Lines& lines, int removed)
{
    TUtf8Lines result;
    for (int i = 0; i < lines.Count(); ++i)
        if (i != removed)
            result.Add(lines.Get(i));
    return result;
}

} // namespace

class TEntriesTest : public QObject
{
    Q_OBJECT

private slots:
    void translatedCount_data()
    {
        QTest::addColumn<QByteArray>("catalogue");
        QTest::addColumn<int>("count");

        QTest::newRow("the header is no translation") << Header << 0;
        QTest::newRow("one of two") << Header + "msgid \"a\"\nmsgstr \"A\"\n\n"
                                                "msgid \"b\"\nmsgstr \"\"\n"
                                    << 1;
        QTest::newRow("wrapped translation") << Header + "msgid \"a\"\nmsgstr \"\"\n\"A\"\n\"A\"\n"
                                             << 1;
        QTest::newRow("wrapped empty strings") << Header + "msgid \"a\"\nmsgstr \"\"\n\"\"\n" << 0;
        QTest::newRow("fuzzy counts: a run replaces it too")
            << Header + "#, fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n"
            << 1;
        QTest::newRow("with a context") << Header + "msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"A\"\n"
                                        << 1;
        QTest::newRow("a wrapped message after an empty msgid line")
            << Header + "msgid \"\"\n\"long\"\nmsgstr \"L\"\n"
            << 1;
        QTest::newRow("obsolete entries stay as they are")
            << Header + "#~ msgid \"a\"\n#~ msgstr \"A\"\n"
            << 0;
        QTest::newRow("plural entry, one form filled, counted once")
            << Header + "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                        "msgstr[0] \"%d F\"\nmsgstr[1] \"\"\n"
            << 1;
        QTest::newRow("plural entry, both forms filled, counted once")
            << Header + "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                        "msgstr[0] \"%d F\"\nmsgstr[1] \"%d Fs\"\n\n"
                        "msgid \"b\"\nmsgstr \"B\"\n"
            << 2;
        QTest::newRow("plural entry, forms empty")
            << Header + "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                        "msgstr[0] \"\"\nmsgstr[1] \"\"\n"
            << 0;
        QTest::newRow("plural entry whose forms are not the header's: left as it is")
            << Header + "msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                        "msgstr[0] \"%d F\"\nmsgstr[1] \"%d Fs\"\nmsgstr[2] \"%d Fss\"\n"
            << 0;
        QTest::newRow("plural entry without a Plural-Forms rule: left as it is")
            << QByteArray("msgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                          "msgstr[0] \"%d F\"\nmsgstr[1] \"%d Fs\"\n")
            << 0;
        QTest::newRow("no header, CR LF") << QByteArray("msgid \"a\"\r\nmsgstr \"A\"\r\n") << 1;
        QTest::newRow("empty text") << QByteArray() << 0;
    }

    void translatedCount()
    {
        QFETCH(QByteArray, catalogue);
        QFETCH(int, count);
        const TUtf8Lines source = Utf8(catalogue);
        QCOMPARE(TranslatedEntryCount(source), count);
        // Exactly what the run would translate again: the items that skipping translated
        // strings leaves out.
        TWorkList all, untranslated;
        BuildWorkList(all, source, RunOptions(false, false));
        BuildWorkList(untranslated, source, RunOptions(true, false));
        QCOMPARE(count == 0, all.ItemCount() == untranslated.ItemCount());
        // Skipping translated strings keeps them all: nothing to ask.
        TRunOptions options;
        QCOMPARE(TranslationsToReplace(source, options), count);
        options.UntranslatedOnly = true;
        QCOMPARE(TranslationsToReplace(source, options), 0);
    }

    void replaceQuestion()
    {
        QCOMPARE(ReplaceTranslationsQuestion(129),
                 u"The source already has 129 translations. Replace them with machine "
                 "translations?"_s);
        QCOMPARE(ReplaceTranslationsQuestion(1),
                 u"The source already has 1 translation. Replace it with a machine "
                 "translation?"_s);
    }

    // The real catalogues: as many as msgfmt counts translated or fuzzy.
    void translatedCountOfCatalogues_data()
    {
        QTest::addColumn<QString>("path");
        const QDir data(QStringLiteral(QB_TEST_DATA_DIR));
        for (const QString& name : data.entryList({u"*.po"_s}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << data.filePath(name);
    }

    void translatedCountOfCatalogues()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const int expected = MsgfmtTranslatedAndFuzzy(path);
        QVERIFY2(expected >= 0, "msgfmt did not count");
        QCOMPARE(TranslatedEntryCount(Utf8(file.readAll())), expected);
    }

    // Lines added in the destination and lines it lacks: each line without a partner pairs with
    // the next line that has one, and the shortfalls say where the other text needs empty rows.
    void lineMapBothWays()
    {
        TLineMap map;
        map.AddBefore(2);                    // destination line 2 is new
        map.PairFrom(6, 6);                  // source line 5 is gone from the destination
        QCOMPARE(map.Destination(100), 100); // one line more, one less: the texts end alike
        QCOMPARE((QList<int>{map.Destination(1), map.Destination(2), map.Destination(4),
                             map.Destination(5), map.Destination(6), map.Destination(9)}),
                 (QList<int>{1, 3, 5, 6, 6, 9}));
        QCOMPARE((QList<int>{map.Source(2), map.Source(3), map.Source(5), map.Source(6)}),
                 (QList<int>{2, 2, 4, 6}));
        const std::vector<TLineMap::TShortfall> shortfalls = map.Shortfalls();
        QCOMPARE(shortfalls.size(), std::size_t(2));
        QCOMPARE((QList<int>{shortfalls[0].InSource, shortfalls[0].Before, shortfalls[0].Lines}),
                 (QList<int>{false, 2, 1}));
        QCOMPARE((QList<int>{shortfalls[1].InSource, shortfalls[1].Before, shortfalls[1].Lines}),
                 (QList<int>{true, 6, 1}));
        // A pairing that keeps the distance adds nothing.
        TLineMap same;
        same.PairFrom(3, 3);
        QVERIFY(same.IsIdentity());
    }

    // Right after a run, the pairing of the two texts is the map the assembly gave; the same
    // texts without flag lines pair as they are.
    void pairingFollowsTheRun_data()
    {
        QTest::addColumn<QByteArray>("name");
        for (const QByteArray& name : Catalogues())
            QTest::newRow(name.constData()) << name;
    }

    void pairingFollowsTheRun()
    {
        QFETCH(QByteArray, name);
        const TUtf8Lines source = ReadLines(name);
        QVERIFY(source.Count() > 0);
        TLineMap assembled;
        const TUtf8Lines destination = FuzzyRun(source, assembled);
        const TLineMap paired = PairLines(source, destination);
        QCOMPARE(paired.Destination(source.Count()), destination.Count());
        QVERIFY(paired == assembled);
        QVERIFY(PairLines(source, source).IsIdentity());
        QVERIFY(PairLines(source, TUtf8Lines()).IsIdentity());
    }

    // A flag line deleted by hand in the destination, or an entry deleted in the source: every
    // other line still pairs with its own.
    void pairingFollowsEdits_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("inSource");
        for (const QByteArray& name : Catalogues()) {
            QTest::addRow("%s, fuzzy line deleted", name.constData()) << name << false;
            QTest::addRow("%s, source entry deleted", name.constData()) << name << true;
        }
    }

    void pairingFollowsEdits()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, inSource);
        TUtf8Lines source = ReadLines(name);
        TLineMap assembled;
        TUtf8Lines destination = FuzzyRun(source, assembled);
        // Somewhere in the middle: the first flag line the run added after half the source.
        int middle = source.Count() / 2;
        while (middle < source.Count() &&
               assembled.Destination(middle) == assembled.Destination(middle - 1) + 1)
            ++middle;
        QVERIFY(middle < source.Count());
        const int flagLine = assembled.Destination(middle) - 1;
        QCOMPARE(destination.Bytes(flagLine), QByteArrayView("#, fuzzy"));
        std::vector<int> kept; // the source's lines still there, by their old index
        if (inSource) {
            // The entry that flag line was added to, in the source: its lines up to the blank.
            int end = middle;
            while (end < source.Count() && !source.Bytes(end).isEmpty())
                ++end;
            TUtf8Lines shorter;
            for (int i = 0; i < source.Count(); ++i)
                if (i < middle || i > end) {
                    shorter.Add(source.Get(i));
                    kept.push_back(i);
                }
            source = shorter;
        } else {
            destination = WithoutLine(destination, flagLine);
            for (int i = 0; i < source.Count(); ++i)
                kept.push_back(i);
        }
        const TLineMap paired = PairLines(source, destination);
        for (int i = 0; i < source.Count(); ++i) {
            const int partner = paired.Destination(i);
            QVERIFY2(partner < destination.Count(), qPrintable(QString::number(i)));
            QVERIFY2(Corresponds(source.Bytes(i), destination.Bytes(partner)),
                     qPrintable(u"source line %1 (%2) beside %3"_s.arg(kept[std::size_t(i)] + 1)
                                    .arg(source.Get(i), destination.Get(partner))));
            QCOMPARE(paired.Source(partner), i);
        }
    }
};

QTEST_APPLESS_MAIN(TEntriesTest)

#include "tst_entries.moc"
