// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/CatalogueCheck.h"
#include "ReviewTest.h"
#include "text/TextCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// The lines (from 1) at which msgfmt -c reports an error, and whether it failed.
QSet<int> MsgfmtProblemLines(const TMsgfmtResult& result)
{
    QSet<int> lines;
    // Matches "review.po:12: text" and, with a column, "review.po:12:5: text", capturing 12 both
    // times. The lookahead drops warnings, and a message without a line number does not match at
    // all.
    const QRegularExpression placed(u"^review\\.po:(\\d+):(?:\\d+:)? (?!warning)"_s);
    for (const QString& line : result.Said.split(u'\n')) {
        const QRegularExpressionMatch match = placed.match(line);
        if (match.hasMatch())
            lines.insert(match.captured(1).toInt());
    }
    return lines;
}

} // namespace

void TestReview::checkCatalogue_data()
{
    // A row gives a text and whether msgfmt -c takes it; the lines of the problems are not listed,
    // since the test reads them from msgfmt's own output.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");

    for (const QString& name :
         {u"review.de.po"_s, u"apt.de.po"_s, u"bash.fr.po"_s, u"pam.ru.po"_s, u"sample.po"_s})
        QTest::newRow(qPrintable(name)) << Joined(DataFile(name)) << true;
    for (const QString& name : {u"missing-quote.po"_s, u"duplicate-after-context.po"_s,
                                u"plural-form-skipped.po"_s, u"twelve-errors.po"_s})
        QTest::newRow(qPrintable(name)) << Joined(DataFile(u"syntax/"_s + name)) << false;
    // The second entry has no fault, so a line of it among the problems fails the comparison of
    // the lines.
    QTest::newRow("a c-format entry with a wrong directive")
        << WithHeader("#, c-format\nmsgid \"%s files\"\nmsgstr \"%d Dateien\"\n\n"
                      "msgid \"b\"\nmsgstr \"c\"\n")
        << false;
    // The same mismatch of %s and %d as in the row before, made acceptable by the fuzzy flag
    // alone.
    QTest::newRow("a fuzzy entry is not checked")
        << WithHeader("#, fuzzy, c-format\nmsgid \"%s files\"\nmsgstr \"%d Dateien\"\n") << true;
    // The header from WithHeader declares two plural forms, and this entry has three.
    QTest::newRow("more plural forms than the header's rule")
        << WithHeader("msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"a\"\n"
                      "msgstr[1] \"b\"\nmsgstr[2] \"c\"\n")
        << false;
    // msgfmt -c only warns of the header's missing fields and charset.
    QTest::newRow("a header without Content-Type")
        << QByteArray("msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: x 1\\n\"\n"
                      "\"Language: de\\n\"\n\nmsgid \"a\"\nmsgstr \"bä\"\n")
        << true;
    QTest::newRow("a duplicate") << WithHeader(
                                        "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"a\"\nmsgstr \"c\"\n")
                                 << false;
    QTest::newRow("a syntax error")
        << WithHeader("msgid \"a\"\nmsgstr \"b\n\nmsgid \"c\"\nmsgstr \"d\"\n") << false;
    QTest::newRow("a newline at the start of one only")
        << WithHeader("msgid \"\\nabc\"\nmsgstr \"abc\"\n") << false;
    // A wrong directive, a wrong number of directives and one plural form where the header
    // declares two: the one row here that mixes kinds of problem, so that their order counts.
    QTest::newRow("several problems")
        << WithHeader("#, c-format\nmsgid \"%s\"\nmsgstr \"%d\"\n\nmsgid \"a\"\nmsgstr \"b\"\n\n"
                      "#, c-format\nmsgid \"%d\"\nmsgstr \"%s %s\"\n\nmsgid \"x\"\n"
                      "msgid_plural \"xs\"\nmsgstr[0] \"y\"\n")
        << false;
}

// The problems are those msgfmt -c reports, at the lines it names, in the order of the lines.
void TestReview::checkCatalogue()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);

    const TMsgfmtResult msgfmt = RunMsgfmt(text, {u"-c"_s});
    QCOMPARE(msgfmt.ExitCode == 0, accepted);
    // The name given here is the one MsgfmtProblemLines looks for in msgfmt's output; the pattern
    // there has to change with it.
    const QList<TCatalogueProblem> problems = CheckCatalogue(Utf8(text), u"review.po"_s);
    QCOMPARE(problems.isEmpty(), accepted);
    QSet<int> lines;
    // A problem without a place has Line -1, so starting at -1 lets such problems come first;
    // after a placed one they would fail the order check. Two problems on the same line are
    // allowed.
    int previous = -1;
    for (const TCatalogueProblem& problem : problems) {
        // Only the first 20 characters are looked for, anywhere in the output; the line number is
        // checked apart from this, through the sets.
        QVERIFY2(msgfmt.Said.contains(problem.Message.left(20)),
                 qPrintable(problem.Message + u"\n\n"_s + msgfmt.Said));
        QVERIFY(problem.Line >= previous);
        previous = problem.Line;
        if (problem.Line >= 0)
            lines.insert(problem.Line + 1);
    }
    // Comparing whole sets catches a line that is missing as well as one too many; several
    // problems on one line count once.
    QCOMPARE(lines, MsgfmtProblemLines(msgfmt));
}

// The text is judged as the UTF-8 it is, whatever charset its header names for the file: read
// as EUC-JP, its bytes would be invalid multibyte sequences.
void TestReview::checkCatalogueOfAnotherCharset()
{
    QFile file(QStringLiteral(QB_TEST_DATA_DIR "/charset.euc-jp.po"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = DecodeText(file.readAll(), TextEncoding::Ansi, "EUC-JP");
    // Makes sure the header still names EUC-JP after decoding. Without that contradiction between
    // header and bytes the check below would prove nothing.
    QVERIFY(text.contains(u"charset=EUC-JP"_s));
    QCOMPARE(CheckCatalogue(Utf8(text.toUtf8()), u"a.po"_s), QList<TCatalogueProblem>());
}

// A problem of two places is told at each, in msgfmt's words.
void TestReview::checkCatalogueTwoPlaces()
{
    const QList<TCatalogueProblem> problems = CheckCatalogue(
        Utf8(WithHeader("msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"file\"\nmsgid_plural \"files\"\n"
                        "msgstr[0] \"a\"\nmsgstr[1] \"b\"\nmsgstr[2] \"c\"\n")),
        u"a.po"_s);
    const QList<TCatalogueProblem> expected = {{1, u"nplurals = 2..."_s},
                                               {10, u"...but some messages have 3 plural forms"_s}};
    QCOMPARE(problems, expected);
}

void TestReview::checkCatalogueLimit()
{
    QByteArray body;
    for (int k = 0; k < 30; ++k)
        body += "#, c-format\nmsgid \"%s " + QByteArray::number(k) + "\"\nmsgstr \"%d\"\n\n";
    const QList<TCatalogueProblem> problems = CheckCatalogue(Utf8(WithHeader(body)), u"a.po"_s, 4);
    QCOMPARE(problems.size(), 4);
    QCOMPARE(problems.front().Line, 7);
    QCOMPARE(problems.back().Line, 19);
}

void TestReview::catalogueProblemsText_data()
{
    QTest::addColumn<QList<TCatalogueProblem>>("problems");
    QTest::addColumn<QString>("text");

    const TCatalogueProblem format{11,
                                   u"'msgstr' is not a valid C format string, unlike 'msgid'"_s};
    const TCatalogueProblem header{-1, u"header field 'Content-Type' missing"_s};
    QTest::newRow("none") << QList<TCatalogueProblem>() << QString();
    QTest::newRow("one") << QList<TCatalogueProblem>{format}
                         << u"msgfmt -c: line 12: 'msgstr' is not a valid C format string, unlike "
                            "'msgid'"_s;
    // The count is that of the list, repeats included, and just the first message is quoted.
    QTest::newRow("several")
        << QList<TCatalogueProblem>{format, format, format}
        << u"msgfmt -c: 3 problems, first at line 12: 'msgstr' is not a valid C format string, "
           "unlike 'msgid'"_s;
    QTest::newRow("one without a line")
        << QList<TCatalogueProblem>{header} << u"msgfmt -c: header field 'Content-Type' missing"_s;
    // The first problem decides the form: without a line of its own the text says "first:", even
    // though the second has one.
    QTest::newRow("several, the first without a line")
        << QList<TCatalogueProblem>{header, format}
        << u"msgfmt -c: 2 problems, first: header field 'Content-Type' missing"_s;
}

void TestReview::catalogueProblemsText()
{
    QFETCH(QList<TCatalogueProblem>, problems);
    QFETCH(QString, text);
    QCOMPARE(CatalogueProblemsText(problems), text);
}
