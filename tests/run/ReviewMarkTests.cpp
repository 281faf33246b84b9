// SPDX-License-Identifier: GPL-3.0-or-later
// The marks a run leaves for the review of its destination, and the marks of fuzzy entries.

#include "MarkDescription.h"
#include "po/WorkList.h"
#include "RunTest.h"
#include "RunTestSupport.h"
#include "translation/ReviewMarks.h"

namespace {

const QStringList PluralHeader = {
    u"msgid \"\""_s,
    u"msgstr \"\""_s,
    u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s,
    u"\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\""_s,
    QString(),
};

// An entry translated, one whose answer loses a placeholder, two of one text the page keeps
// failing, and a plural entry whose plural form loses its placeholder.
const QStringList MixedCatalogue = PluralHeader + QStringList{
                                                      u"msgid \"Alpha\""_s,
                                                      u"msgstr \"\""_s,
                                                      QString(),
                                                      u"#, c-format"_s,
                                                      u"msgid \"%s copied to %s\""_s,
                                                      u"msgstr \"\""_s,
                                                      QString(),
                                                      u"msgid \"Gamma\""_s,
                                                      u"msgstr \"\""_s,
                                                      QString(),
                                                      u"msgctxt \"menu\""_s,
                                                      u"msgid \"Gamma\""_s,
                                                      u"msgstr \"\""_s,
                                                      QString(),
                                                      u"#, c-format"_s,
                                                      u"msgid \"%d file\""_s,
                                                      u"msgid_plural \"%d files\""_s,
                                                      u"msgstr[0] \"\""_s,
                                                      u"msgstr[1] \"\""_s,
                                                  };

// The page of the mixed catalogue: capitals, "[2]" dropped from the text of two placeholders
// and "[1]" from the plural form; "Gamma." always fails. engine is its mark, or none.
TScriptedReply MixedPage(const QByteArray& request, const QByteArray& engine)
{
    QString text = RequestedText(request);
    if (text == u"Gamma."_s)
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer("503 Service Unavailable"));
    if (text == u"[1] files"_s)
        text.remove(u"[1]"_s);
    text.remove(u"[2]"_s);
    const QByteArray page = TScriptedHttpServer::TranslationPage(text.toUpper());
    if (engine.isEmpty())
        return TScriptedReply::Bytes(page);
    // The body framed again: the mark makes it longer than its Content-Length said.
    QByteArray body = page.mid(page.indexOf("\r\n\r\n") + 4);
    body.replace("<head>", "<head><meta name=\"translation-engine\" content=\"" + engine + "\">");
    return TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", body));
}

} // namespace

void TRunTest::runMarksSayWhereEachTranslationCameFrom_data()
{
    QTest::addColumn<QByteArray>("engine");
    QTest::addColumn<QString>("translated");
    QTest::newRow("engine named") << "apertium; offline pair en|af"_ba
                                  << u"engine: translated by Apertium (en→af)"_s;
    QTest::newRow("engine not named") << QByteArray() << u"engine: machine translation"_s;
    QTest::newRow("pseudo-localised")
        << "pseudo; no offline pair for en|af"_ba << u"pseudo: pseudo-localised"_s;
}

// One mark per entry on its msgstr line in the destination (whose header has more lines than
// the source's): the engine, the token a refused answer lost, the attempts of an entry given
// up and their last failure; a plural entry shows the refusal of its form, not the form taken
// back with it.
void TRunTest::runMarksSayWhereEachTranslationCameFrom()
{
    QFETCH(QByteArray, engine);
    QFETCH(QString, translated);
    TScriptedHttpServer server(
        [engine](const QByteArray& request, int) { return MixedPage(request, engine); });
    TTestHost host;
    host.Source = Lines(MixedCatalogue);
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    session.Run().SetAttemptLimit(2);
    QVERIFY(TranslateToEnd(session, host));

    const QStringList& destination = host.Destination;
    QVERIFY(destination.size() > MixedCatalogue.size());
    QCOMPARE(DescribedMarks(RunReviewMarks(session.Run())),
             (QStringList{
                 u"%1 %2"_s.arg(LineBelow(destination, u"msgid \"Alpha\""_s)).arg(translated),
                 u"%1 refused: placeholders lost: [2]"_s.arg(
                     LineBelow(destination, u"msgid \"%s copied to %s\""_s)),
                 u"%1 untranslated: left untranslated: given up after 2 attempts (HTTP status "
                 "503)"_s.arg(LineBelow(destination, u"msgid \"Gamma\""_s)),
                 // Sent once for both, given up for both.
                 u"%1 untranslated: left untranslated: given up after 2 attempts (HTTP status "
                 "503)"_s.arg(destination.lastIndexOf(u"msgid \"Gamma\""_s) + 2),
                 u"%1 refused: placeholders lost: [1]"_s.arg(
                     LineBelow(destination, u"msgid_plural \"%d files\""_s)),
             }));
}

void TRunTest::refusalMarksSayWhatTheCheckFound_data()
{
    QTest::addColumn<bool>("intelligent");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("mark");
    QTest::newRow("placeholder lost") << true << u"[1] FILES ON ."_s << u"placeholders lost: [2]"_s;
    QTest::newRow("placeholder repeated, another altered")
        << true << u"[ 1 ] FILES ON [2] [2]."_s << u"placeholders repeated: [2]"_s;
    QTest::newRow("format directives")
        << false << u"%s FILES ON %s"_s
        << u"format directives: format specifications in 'msgid' and 'msgstr' for argument 1 "
           "are not the same"_s;
}

// The check and what it found: the tokens lost or repeated, or libgettextpo's words.
void TRunTest::refusalMarksSayWhatTheCheckFound()
{
    QFETCH(bool, intelligent);
    QFETCH(QString, answer);
    QFETCH(QString, mark);
    TScriptedHttpServer server([answer](const QByteArray&, int) {
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(answer));
    });
    TTestHost host;
    host.Source = Lines({u"#, c-format"_s, u"msgid \"%d files on %s\""_s, u"msgstr \"\""_s});
    host.IntelligentOption = intelligent;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, host));
    const TReviewMarks marks = RunReviewMarks(session.Run());
    QCOMPARE(marks.size(), 1U);
    QCOMPARE(host.Destination.value(marks[0].Line), u"msgstr \"\""_s);
    QCOMPARE(marks[0].Kind, TReviewMarkKind::Refused);
    QCOMPARE(marks[0].Text, mark);
}

// What a stop left: the entries not reached say so, the one translated names its engine.
void TRunTest::stoppedRunMarksWhatItDidNotReach()
{
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return BetaAloneAnswered(request); });
    TTestHost host;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    // The first failure of "Alpha." after "Beta." was answered: Stop during the pause.
    host.DuringRun = [&] {
        if (!host.AttemptFailures.isEmpty())
            session.actStopExecute();
    };
    QStringList source = ThreeMessages;
    std::swap(source[0], source[3]);
    host.Source = Lines(source);
    QVERIFY(TranslateToEnd(session, host));
    QVERIFY(session.Run().Interrupted());
    QCOMPARE(
        DescribedMarks(RunReviewMarks(session.Run())),
        (QStringList{u"2 engine: machine translation"_s,
                     u"5 untranslated: left untranslated: stopped before it was translated"_s,
                     u"8 untranslated: left untranslated: stopped before it was translated"_s}));
}

void TRunTest::marksStandOnTheDestinationsMsgstrLines_data()
{
    QTest::addColumn<bool>("markFuzzy");
    QTest::addColumn<QString>("language");
    QTest::newRow("flag lines added") << true << u"af"_s;
    QTest::newRow("header and plural forms made for Russian") << false << u"ru"_s;
    QTest::newRow("both") << true << u"ru"_s;
}

// A destination with lines the source has not (a "#, fuzzy" line before each entry, a header
// of the destination language, a third plural form) has each mark on its entry's first msgstr
// line.
void TRunTest::marksStandOnTheDestinationsMsgstrLines()
{
    QFETCH(bool, markFuzzy);
    QFETCH(QString, language);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    TTestHost host;
    const QStringList source = {
        u"#: main.c:1"_s,
        u"msgid \"Alpha\""_s,
        u"msgstr \"\""_s,
        QString(),
        u"#, c-format"_s,
        u"msgid \"%d file\""_s,
        u"msgid_plural \"%d files\""_s,
        u"msgstr[0] \"\""_s,
        u"msgstr[1] \"\""_s,
        QString(),
        u"msgid \"Beta\""_s,
        u"msgstr \"\""_s,
        u"\"\""_s,
    };
    host.Source = Lines(source);
    host.MarkFuzzyOption = markFuzzy;
    host.DestinationOrdinal = *FindLanguage(language);
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, host));

    const QStringList& destination = host.Destination;
    QVERIFY(destination.size() > source.size());
    QCOMPARE(
        DescribedMarks(RunReviewMarks(session.Run())),
        (QStringList{
            u"%1 engine: machine translation"_s.arg(LineBelow(destination, u"msgid \"Alpha\""_s)),
            u"%1 engine: machine translation"_s.arg(
                LineBelow(destination, u"msgid_plural \"%d files\""_s)),
            u"%1 engine: machine translation"_s.arg(LineBelow(destination, u"msgid \"Beta\""_s)),
        }));
}

void TRunTest::leftLinesAreMarked_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("entry");
    QTest::addColumn<QString>("mark");
    const QStringList threeForms = {
        u"msgid \"\""_s,
        u"msgstr \"\""_s,
        u"\"Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);\\n\""_s,
        QString(),
    };
    const QStringList noRule = {u"msgid \"\""_s, u"msgstr \"Language: de\\n\""_s, QString()};
    const QStringList plural = {u"msgid \"%d file\""_s, u"msgid_plural \"%d files\""_s,
                                u"msgstr[0] \"\""_s, u"msgstr[1] \"\""_s};
    QTest::newRow("plural entry with another number of forms")
        << threeForms << plural << u"left untranslated: 2 forms where the header's rule has 3"_s;
    QTest::newRow("plural entry without a rule")
        << noRule << plural << u"left untranslated: the header gives no plural rule"_s;
    QTest::newRow("message with a NUL")
        << noRule << QStringList{u"msgid \"A"_s + QChar(0) + u"B\""_s, u"msgstr \"\""_s}
        << u"left untranslated: holds a NUL character"_s;
    QTest::newRow("plural entry with a NUL")
        << threeForms
        << QStringList{u"msgid \"%d"_s + QChar(0) + u"file\""_s, u"msgid_plural \"%d files\""_s,
                       u"msgstr[0] \"\""_s, u"msgstr[1] \"\""_s, u"msgstr[2] \"\""_s}
        << u"left untranslated: holds a NUL character"_s;
}

// The lines the work list leaves without making them items (no destination rule given, as the
// batch's --keep-plural-forms builds it): one mark for the entry, on its first msgstr line.
void TRunTest::leftLinesAreMarked()
{
    QFETCH(QStringList, header);
    QFETCH(QStringList, entry);
    QFETCH(QString, mark);
    const QStringList text =
        header + QStringList{u"msgid \"Alpha\""_s, u"msgstr \"Alfa\""_s, QString()} + entry;
    TWorkList workList;
    TWorkListOptions options;
    options.UntranslatedOnly = true;
    BuildWorkList(workList, ToUtf8Lines(Lines(text)), options);
    int msgstr = 0;
    while (!entry[msgstr].startsWith(u"msgstr"_s))
        ++msgstr;
    TLineMap identity;
    QCOMPARE(DescribedMarks(RunReviewMarks(workList, identity, TRunOutcome())),
             QStringList{u"%1 untranslated: %2"_s.arg(header.size() + 3 + msgstr + 1).arg(mark)});
}

// A fuzzy entry's mark on its msgstr line, with the message its "#|" lines name (escapes
// resolved, wrapped strings joined, a long one cut short); the header and entries that are not
// fuzzy have none.
void TRunTest::fuzzyEntryMarks()
{
    const QStringList lines = {
        u"#, fuzzy"_s, // the header
        u"msgid \"\""_s,
        u"msgstr \"Content-Type: text/plain; charset=UTF-8\\n\""_s,
        QString(),
        u"#, fuzzy, c-format"_s,
        u"#| msgid \"Open the \\\"file\\\"\""_s,
        u"msgid \"Open the \\\"files\\\"\""_s,
        u"msgstr \"Ouvrir les fichiers\""_s,
        QString(),
        u"#, fuzzy"_s,
        u"msgid \"Close\""_s,
        u"msgstr \"Fermer\""_s,
        QString(),
        u"msgid \"Quit\""_s, // not fuzzy
        u"msgstr \"Quitter\""_s,
        QString(),
        u"#, fuzzy"_s,
        u"#| msgctxt \"menu\""_s,
        u"#| msgid \"\""_s,
        u"#| \"A very long message of the old days, which a hover text cannot\\n\""_s,
        u"#| \"show whole\""_s,
        u"msgid \"A long message\""_s,
        u"msgstr \"\""_s,
        u"\"Un long message\""_s,
    };
    const std::vector<TCatalogueEntry> entries = {
        {0, 2, 1, 2, 0, true, true, false, false},
        {4, 7, 6, 7, 4, false, true, false, false},
        {9, 11, 10, 11, 9, false, true, false, false},
        {13, 14, 13, 14, -1, false, false, false, false},
        {16, 23, 21, 22, 16, false, true, false, false},
    };
    QCOMPARE(DescribedMarks(FuzzyEntryMarks(ToUtf8Lines(Lines(lines)), entries)),
             (QStringList{u"8 fuzzy: fuzzy: made from \"Open the \"file\"\""_s,
                          u"12 fuzzy: fuzzy: needs review"_s,
                          u"23 fuzzy: fuzzy: made from \"A very long message of the old days, "
                          "which a hover text can…\""_s}));
}
