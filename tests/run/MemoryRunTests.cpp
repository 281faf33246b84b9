// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkDescription.h"
#include "memory/MemoryStore.h"
#include "RunTest.h"
#include "RunTestSupport.h"
#include "translation/ReviewMarks.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QStringList Header = {
    u"msgid \"\""_s,
    u"msgstr \"\""_s,
    u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s,
    QString(),
};

// Six messages: two the memory holds as they are (one under its context), one it holds a
// similar message of, one whose recalled translation drops its directive, and two that send the
// same text.
const QStringList Catalogue = Header + QStringList{
                                           u"msgid \"Open file\""_s,
                                           u"msgstr \"\""_s,
                                           QString(),
                                           u"msgid \"Open files\""_s,
                                           u"msgstr \"\""_s,
                                           QString(),
                                           u"msgctxt \"menu\""_s,
                                           u"msgid \"Close\""_s,
                                           u"msgstr \"\""_s,
                                           QString(),
                                           u"#, c-format"_s,
                                           u"msgid \"%d files\""_s,
                                           u"msgstr \"\""_s,
                                           QString(),
                                           u"msgctxt \"first\""_s,
                                           u"msgid \"Gamma\""_s,
                                           u"msgstr \"\""_s,
                                           QString(),
                                           u"msgctxt \"second\""_s,
                                           u"msgid \"Gamma\""_s,
                                           u"msgstr \"\""_s,
                                       };

// What the installed catalogue of the test says, compiled by msgfmt into path.
bool WriteMoFile(const QString& path, const QStringList& entries)
{
    const QString po = path + u".po"_s;
    QFile file(po);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((QStringList{u"msgid \"\""_s,
                            u"msgstr \"Content-Type: text/plain; charset=UTF-8\\n\""_s, QString()} +
                entries)
                   .join(u'\n')
                   .toUtf8());
    file.close();
    QProcess msgfmt;
    msgfmt.start(QStandardPaths::findExecutable(u"msgfmt"_s), {u"-o"_s, path, po});
    return msgfmt.waitForFinished(60000) && msgfmt.exitCode() == 0;
}

const QStringList MoEntries = {
    u"msgid \"Open file\""_s,
    u"msgstr \"Lêer oopmaak\""_s,
    QString(),
    u"msgid \"Close\""_s,
    u"msgstr \"Sluit\""_s,
    QString(),
    u"msgctxt \"menu\""_s,
    u"msgid \"Close\""_s,
    u"msgstr \"Maak toe\""_s,
    QString(),
    u"msgid \"%d files\""_s,
    u"msgstr \"lêers\""_s,
    QString(),
    u"msgid \"%d file\""_s,
    u"msgid_plural \"%d files\""_s,
    u"msgstr[0] \"%d lêer\""_s,
    u"msgstr[1] \"%d lêers\""_s,
};

// A session whose memory is a database of its own with the installed catalogue above as a
// file of the user's.
struct TMemoryFixture
{
    QTemporaryDir Folder;
    TTestHost Host;
    TScriptedHttpServer Server{
        [](const QByteArray& request, int) { return CapitalsPage(request); }};

    bool Prepare()
    {
        const QString mo = Folder.filePath(u"installed.mo"_s);
        if (!Folder.isValid() || !WriteMoFile(mo, MoEntries))
            return false;
        Host.MemoryOption.Use = true;
        Host.MemoryOption.System = false;
        Host.MemoryOption.Database = Folder.filePath(u"memory.sqlite"_s);
        Host.MemoryOption.Files = QStringList{mo};
        Host.DestinationOrdinal = *FindLanguage(u"af"_s);
        return true;
    }
};

int LineOf(const QStringList& lines, const QString& line, int from = 0)
{
    return int(lines.indexOf(line, from));
}

} // namespace

void TRunTest::memoryFillsBeforeTheEngine()
{
    TMemoryFixture fixture;
    QVERIFY(fixture.Prepare());
    fixture.Host.Source = Lines(Catalogue);
    TQuillbridgeSession session(fixture.Host, fixture.Server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, fixture.Host));
    QVERIFY2(fixture.Host.MemoryProblems.isEmpty(),
             qPrintable(fixture.Host.MemoryProblems.join(u'\n')));

    // The page is asked for what the memory does not hold, each text once: the directive the
    // recalled "%d files" lost sends it to the page.
    QStringList sent = RequestedTexts(fixture.Server);
    sent.sort();
    QCOMPARE(sent, (QStringList{u"Gamma."_s, u"[1] files"_s}));

    const QStringList& destination = fixture.Host.Destination;
    // The same message: no mark, the context preferred over the message without one.
    const int open = LineOf(destination, u"msgid \"Open file\""_s);
    QVERIFY(open > 0);
    QCOMPARE(destination[open + 1], u"msgstr \"Lêer oopmaak\""_s);
    QCOMPARE(destination[open - 1], QString());
    const int close = LineOf(destination, u"msgid \"Close\""_s);
    QCOMPARE(destination[close + 1], u"msgstr \"Maak toe\""_s);
    // A similar message: marked fuzzy, with the message it was made from, as msgmerge writes it.
    const int near = LineOf(destination, u"msgid \"Open files\""_s);
    QCOMPARE(destination.mid(near - 2, 4),
             (QStringList{u"#, fuzzy"_s, u"#| msgid \"Open file\""_s, u"msgid \"Open files\""_s,
                          u"msgstr \"Lêer oopmaak\""_s}));
    const int files = LineOf(destination, u"msgid \"%d files\""_s);
    QCOMPARE(destination[files + 1], u"msgstr \"%d FILES\""_s);
    QCOMPARE(destination.count(u"msgstr \"GAMMA\""_s), 2);

    // The editors pair the lines over the two added ones.
    const int sourceNear = int(Catalogue.indexOf(u"msgid \"Open files\""_s));
    QCOMPARE(session.Run().LineMap().Destination(sourceNear), near);
    QCOMPARE(session.Run().LineMap().Destination(sourceNear + 1), near + 1);

    QCOMPARE(fixture.Host.RunEnds.last(),
             u"6 translated: 3 from memory (2 exact, 1 near), 3 by machine translation"_s);
    const TWorkList& list = session.Run().WorkList();
    // The list's lines are the source's shaped for the destination (its header's fields).
    const auto item = [&list](qsizetype msgidLine) {
        return list.SourceMap().Destination(int(msgidLine)) + 1;
    };
    QCOMPARE(list.Origin(item(sourceNear)).Source, TItemSource::MemoryNear);
    QCOMPARE(list.Origin(item(sourceNear)).Similarity, 90);
    QCOMPARE(list.Origin(item(Catalogue.indexOf(u"msgid \"Open file\""_s))).Source,
             TItemSource::MemoryExact);
    QCOMPARE(list.Origin(item(Catalogue.indexOf(u"msgid \"%d files\""_s))).Source,
             TItemSource::Engine);
}

void TRunTest::memoryOnlySendsNothing_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("summary");
    QTest::newRow("near matches at 80%")
        << 80
        << u"3 translated: 3 from memory (2 exact, 1 near), 3 left untranslated: not in the "
           "translation memory (2), format directives changed (1)"_s;
    QTest::newRow("exact only")
        << 100
        << u"2 translated: 2 from memory (2 exact, 0 near), 4 left untranslated: not in the "
           "translation memory (3), format directives changed (1)"_s;
}

void TRunTest::memoryOnlySendsNothing()
{
    QFETCH(int, threshold);
    QFETCH(QString, summary);
    TMemoryFixture fixture;
    QVERIFY(fixture.Prepare());
    fixture.Host.Source = Lines(Catalogue);
    fixture.Host.MemoryOption.MemoryOnly = true;
    fixture.Host.MemoryOption.NearThreshold = threshold;
    TQuillbridgeSession session(fixture.Host, fixture.Server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, fixture.Host));
    QCOMPARE(fixture.Server.RequestCount(), 0);
    QCOMPARE(fixture.Host.RunEnds.last(), summary);
    // What the memory does not hold stays as the source has it.
    const QStringList& destination = fixture.Host.Destination;
    QCOMPARE(destination[LineOf(destination, u"msgid \"%d files\""_s) + 1], u"msgstr \"\""_s);
}

void TRunTest::memoryMatchesPluralEntriesWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("forms");
    QTest::addColumn<int>("requests");
    // Afrikaans has the two forms the memory holds.
    QTest::newRow("same number of forms")
        << u"af"_s << QStringList{u"msgstr[0] \"%d lêer\""_s, u"msgstr[1] \"%d lêers\""_s} << 0;
    // Russian needs three: the two the memory holds are no translation of the entry, which goes
    // to the page whole (its two forms made from the msgid_plural in one request).
    QTest::newRow("other number of forms")
        << u"ru"_s
        << QStringList{u"msgstr[0] \"%d FILE\""_s, u"msgstr[1] \"%d FILES\""_s,
                       u"msgstr[2] \"%d FILES\""_s}
        << 2;
}

void TRunTest::memoryMatchesPluralEntriesWhole()
{
    QFETCH(QString, language);
    QFETCH(QStringList, forms);
    QFETCH(int, requests);
    TMemoryFixture fixture;
    QVERIFY(fixture.Prepare());
    fixture.Host.Source = Lines(Header + QStringList{u"#, c-format"_s, u"msgid \"%d file\""_s,
                                                     u"msgid_plural \"%d files\""_s,
                                                     u"msgstr[0] \"\""_s, u"msgstr[1] \"\""_s});
    fixture.Host.DestinationOrdinal = *FindLanguage(language);
    TQuillbridgeSession session(fixture.Host, fixture.Server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, fixture.Host));
    QCOMPARE(fixture.Server.RequestCount(), requests);
    const QStringList& destination = fixture.Host.Destination;
    QCOMPARE(destination.mid(destination.size() - forms.size()), forms);
}

void TRunTest::memoryMarksWhatNeedsReview_data()
{
    QTest::addColumn<bool>("markFuzzy");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("translation");
    QTest::addColumn<bool>("fuzzy");
    // The installed catalogue alone: an exact match is taken as it is, as msgmerge does.
    QTest::newRow("exact") << false << false << u"Lêer oopmaak"_s << false;
    QTest::newRow("exact, every translation marked") << true << false << u"Lêer oopmaak"_s << true;
    // A translator's own saved translation comes first; the sources disagree, so it is marked.
    QTest::newRow("sources disagree") << false << true << u"Maak lêer oop"_s << true;
}

void TRunTest::memoryMarksWhatNeedsReview()
{
    QFETCH(bool, markFuzzy);
    QFETCH(bool, saved);
    QFETCH(QString, translation);
    QFETCH(bool, fuzzy);
    TMemoryFixture fixture;
    QVERIFY(fixture.Prepare());
    if (saved) {
        TMemoryStore store(fixture.Host.MemoryOption.Database);
        TMemoryEntry entry;
        entry.Msgid = u"Open file"_s;
        entry.Forms = QStringList{u"Maak lêer oop"_s};
        store.LearnSavedEntries(fixture.Folder.filePath(u"saved.po"_s), {entry}, u"en"_s, u"af"_s);
    }
    fixture.Host.Source = Lines(Header + QStringList{u"msgid \"Open file\""_s, u"msgstr \"\""_s});
    fixture.Host.MarkFuzzyOption = markFuzzy;
    TQuillbridgeSession session(fixture.Host, fixture.Server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, fixture.Host));
    QCOMPARE(fixture.Server.RequestCount(), 0);
    const QStringList& destination = fixture.Host.Destination;
    QCOMPARE(destination.last(), u"msgstr \"%1\""_s.arg(translation));
    QCOMPARE(destination.contains(u"#, fuzzy"_s), fuzzy);
}

void TRunTest::memoryRefusesOtherPlaceholders()
{
    TMemoryFixture fixture;
    QVERIFY(fixture.Prepare());
    TMemoryStore store(fixture.Host.MemoryOption.Database);
    TMemoryEntry entry;
    entry.Msgid = u"Open %s now"_s;
    entry.Forms = QStringList{u"Maak %s nou oop"_s};
    store.LearnSavedEntries(fixture.Folder.filePath(u"saved.po"_s), {entry}, u"en"_s, u"af"_s);
    // 91% alike, but the similar message's translation has its placeholder, not this one's.
    fixture.Host.Source = Lines(Header + QStringList{u"msgid \"Open %d now\""_s, u"msgstr \"\""_s});
    TQuillbridgeSession session(fixture.Host, fixture.Server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, fixture.Host));
    QCOMPARE(fixture.Server.RequestCount(), 1);
    QCOMPARE(fixture.Host.Destination.last(), u"msgstr \"OPEN %d NOW\""_s);
    QCOMPARE(fixture.Host.RunEnds.last(), u"1 translated"_s);
}

void TRunTest::memoryMarksSayWhatTheMemoryGave_data()
{
    QTest::addColumn<bool>("memoryOnly");
    QTest::addColumn<QStringList>("rest");
    QTest::newRow("then the page")
        << false
        << QStringList{u"engine: machine translation"_s, u"engine: machine translation"_s,
                       u"engine: machine translation"_s};
    // The directive the recalled "%d files" lost, in libgettextpo's words.
    QTest::newRow("from the memory alone")
        << true
        << QStringList{u"refused: format directives: number of format specifications in 'msgid' "
                       "and 'msgstr' does not match"_s,
                       u"untranslated: left untranslated: not in the translation memory"_s,
                       u"untranslated: left untranslated: not in the translation memory"_s};
}

// The marks of what the memory filled: the same message, or a similar one with its similarity
// and the message it was made from (on the msgstr line below its new "#|" line); the rest as
// the page or the memory alone left it.
void TRunTest::memoryMarksSayWhatTheMemoryGave()
{
    QFETCH(bool, memoryOnly);
    QFETCH(QStringList, rest);
    TMemoryFixture fixture;
    QVERIFY(fixture.Prepare());
    fixture.Host.Source = Lines(Catalogue);
    fixture.Host.MemoryOption.MemoryOnly = memoryOnly;
    TQuillbridgeSession session(fixture.Host, fixture.Server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, fixture.Host));

    const QStringList& destination = fixture.Host.Destination;
    const int gamma = LineOf(destination, u"msgid \"Gamma\""_s);
    QCOMPARE(
        DescribedMarks(RunReviewMarks(session.Run())),
        (QStringList{
            u"%1 exact: memory: same message"_s.arg(
                LineBelow(destination, u"msgid \"Open file\""_s)),
            u"%1 near: near match 90% of \"Open file\""_s.arg(
                LineBelow(destination, u"msgid \"Open files\""_s)),
            u"%1 exact: memory: same message"_s.arg(LineBelow(destination, u"msgid \"Close\""_s)),
            u"%1 %2"_s.arg(LineBelow(destination, u"msgid \"%d files\""_s)).arg(rest[0]),
            u"%1 %2"_s.arg(gamma + 2).arg(rest[1]),
            u"%1 %2"_s.arg(LineOf(destination, u"msgid \"Gamma\""_s, gamma + 1) + 2).arg(rest[2]),
        }));
}
