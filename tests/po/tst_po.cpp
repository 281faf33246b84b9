#include "common/TranslationRequests.h"
#include "common/WorkListDescription.h"
#include "files/DocumentFile.h"
#include "po/DestinationAssembly.h"
#include "po/WorkList.h"
#include "text/FindUnits.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
TLineList ReadCatalogue(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    TLineList lines;
    lines.SetText(QString::fromUtf8(file.readAll()));
    return lines;
}

// Runs msgfmt -c on the lines written as a UTF-8 file with CR LF breaks; returns its complaint,
// empty when it accepts the catalogue.
QString MsgfmtComplaint(const TLineList& lines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"destination.po"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(lines.GetText().toUtf8()) < 0)
        return u"cannot write "_s + path;
    file.close();
    QProcess msgfmt;
    msgfmt.start(u"msgfmt"_s, {u"-c"_s, u"-o"_s, u"/dev/null"_s, path});
    if (!msgfmt.waitForFinished(60000))
        return u"msgfmt did not run"_s;
    if (msgfmt.exitStatus() == QProcess::NormalExit && msgfmt.exitCode() == 0)
        return QString();
    return QString::fromLocal8Bit(msgfmt.readAllStandardError());
}
} // namespace

class TestPo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findFirstOf_data();
    void findFirstOf();
    void utf8Split_data();
    void utf8Split();
    void workList_data();
    void workList();
    void clearWorkList();
    void poQuote_data();
    void poQuote();
    void assembly();
    void assemblyWithoutItems();
    void headerSaysUtf8_data();
    void headerSaysUtf8();
    void assemblyOfEmptyList();
    void passThroughLinesKeepEveryCharacter();
    void sampleCatalogueAcceptedByMsgfmt();
    void realCatalogues_data();
    void realCatalogues();
    void editorTextGivesTheSameWorkList_data();
    void editorTextGivesTheSameWorkList();
};

void TestPo::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"msgfmt"_s).isEmpty(),
             "GNU gettext's msgfmt is needed (scripts/setup installs it)");
}

void TestPo::findFirstOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("controls");
    QTest::addColumn<int>("found");

    const QString long40 = QString(40, u'a');
    QTest::newRow("empty text") << QString() << 0 << u"%"_s << false << 0;
    QTest::newRow("none") << long40 << 0 << u"%$"_s << false << 40;
    QTest::newRow("in the first block") << u"ab%cd"_s << 0 << u"%"_s << false << 2;
    QTest::newRow("in a later block") << long40 + u"$"_s << 0 << u"%$"_s << false << 40;
    QTest::newRow("in the tail after blocks")
        << QString(17, u'x') + u"{"_s << 0 << u"{"_s << false << 17;
    QTest::newRow("from skips an earlier hit") << u"%a%"_s << 1 << u"%"_s << false << 2;
    QTest::newRow("from past the end") << u"%%"_s << 2 << u"%"_s << false << 2;
    QTest::newRow("control below space") << QString(9, u'a') + u"\t"_s << 0 << u"\""_s << true << 9;
    QTest::newRow("controls not asked for") << u"a\tb"_s << 0 << u"\""_s << false << 3;
    QTest::newRow("space is no control") << u"a b"_s << 0 << QString() << true << 3;
    QTest::newRow("units above U+8000 are no controls")
        << QString(12, QChar(0x8001)) + u"\x1f"_s << 0 << QString() << true << 12;
    QTest::newRow("same low byte, other character")
        << QString(10, QChar(0x0125)) + u"%"_s << 0 << u"%"_s << false << 10;
    QTest::newRow("eight characters in the set")
        << long40 + u"*"_s << 3 << u"$@%{}[]*"_s << false << 40;
}

// The fast scan and the portable one give the same answer wherever the hit falls.
void TestPo::findFirstOf()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(QString, set);
    QFETCH(bool, controls);
    QFETCH(int, found);

    const QByteArray latin = set.toLatin1();
    const QLatin1StringView view(latin);
    QCOMPARE(FindFirstOf(text, from, view, controls), qsizetype(found));
    QCOMPARE(FindFirstOfScalar(text, from, view, controls), qsizetype(found));
}

void TestPo::utf8Split_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one line") << QByteArray("msgid \"x\"");
    QTest::newRow("LF") << QByteArray("a\nb\nc");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\nc");
    QTest::newRow("CR") << QByteArray("a\rb\rc");
    QTest::newRow("line separator") << QByteArray("a\xE2\x80\xA8"
                                                  "b");
    QTest::newRow("separator, CR and LF as one break") << QByteArray("a\xE2\x80\xA8\r\nb");
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb");
    QTest::newRow("breaks at the end") << QByteArray("a\n\n");
    QTest::newRow("CR LF at the end") << QByteArray("a\r\n");
    QTest::newRow("only a break") << QByteArray("\n");
    QTest::newRow("typographic quotes and ellipsis are not breaks")
        << QByteArray("\xE2\x80\x9EGr\xC3\xBC\xC3\x9F\xE2\x80\x9C\xE2\x80\xA6\n"
                      "next line with \xE2\x80\x9Equotes\xE2\x80\x9C");
    QTest::newRow("cut separator at the end") << QByteArray("a\nb\xE2\x80");
    QTest::newRow("bytes that are not UTF-8") << QByteArray("caf\xE9\n\xFF\xFE\r\nend");
    QByteArray mixed;
    for (int i = 0; i < 200; ++i)
        mixed += "#: src/file" + QByteArray::number(i) + ".c:" + QByteArray::number(i * 7) +
                 (i % 5 == 0    ? "\r\n"
                  : i % 7 == 0  ? "\xE2\x80\xA8"
                  : i % 11 == 0 ? "\r"
                                : "\n");
    QTest::newRow("long text, breaks of every kind") << mixed;
}

// The source editor's UTF-8 text is split into the same lines as its decoded text would be,
// and joined again with LF.
void TestPo::utf8Split()
{
    QFETCH(QByteArray, text);
    TLineList expected;
    expected.SetText(DecodeText(text, TextEncoding::UTF8));
    TUtf8Lines lines;
    lines.SetText(text);
    QCOMPARE(lines.Count(), expected.Count());
    for (int i = 0; i < lines.Count(); ++i)
        QCOMPARE(lines.Get(i), expected.Get(i).toString());
    if (lines.Count() > 0) {
        QByteArray joined;
        for (int i = 0; i < expected.Count(); ++i)
            joined += (i ? "\n" : "") + EncodeText(expected.Get(i), TextEncoding::UTF8);
        QCOMPARE(lines.Joined(0, lines.Count() - 1).toByteArray(), joined);
    }
}

void TestPo::workList_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<bool>("untranslatedOnly");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("one-line message") << QStringList{u"msgid \"Hello\""_s, u"msgstr \"\""_s}
                                      << false << QStringList{u"msgid \"Hello\""_s, u"=> Hello"_s};
    QTest::newRow("escapes sent as written")
        << QStringList{u"msgid \"Say \\\"hi\\\"\\n\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgid \"Say \\\"hi\\\"\\n\""_s, u"=> Say \\\"hi\\\"\\n"_s};
    QTest::newRow("header passes through")
        << QStringList{u"msgid \"\""_s, u"msgstr \"\""_s, u"\"Language: fr\\n\""_s,
                       u"\"MIME-Version: 1.0\\n\""_s}
        << false
        << QStringList{u"msgid \"\""_s, u"msgstr \"\""_s, u"\"Language: fr\\n\""_s,
                       u"\"MIME-Version: 1.0\\n\""_s};
    QTest::newRow("prefix ignores case")
        << QStringList{u"msgid \"Hello\""_s, u"MSGSTR \"\""_s} << false
        << QStringList{u"msgid \"Hello\""_s, u"=> Hello"_s};
    QTest::newRow("plural forms, gettext's rule without a header")
        << QStringList{u"msgid \"file\""_s, u"msgid_plural \"files\""_s, u"msgstr[0] \"\""_s,
                       u"msgstr[1] \"\""_s}
        << false
        << QStringList{u"msgid \"file\""_s, u"msgid_plural \"files\""_s, u"=> file"_s,
                       u"=> files"_s};
    QTest::newRow("indented line passes through")
        << QStringList{u"msgid \"Hello\""_s, u"  msgstr \"\""_s} << false
        << QStringList{u"msgid \"Hello\""_s, u"  msgstr \"\""_s};
    QTest::newRow("first line is a msgstr")
        << QStringList{u"msgstr \"\""_s, u"msgid \"Hello\""_s} << false
        << QStringList{u"msgstr \"\""_s, u"msgid \"Hello\""_s};
    QTest::newRow("filled msgstr, skip off")
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"Bonjour\""_s} << false
        << QStringList{u"msgid \"Hello\""_s, u"=> Hello"_s};
    QTest::newRow("filled msgstr, skip on")
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"Bonjour\""_s} << true
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"Bonjour\""_s};
    QTest::newRow("empty msgstr, skip on")
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"\""_s} << true
        << QStringList{u"msgid \"Hello\""_s, u"=> Hello"_s};
    QTest::newRow("wrapped msgid sent whole")
        << QStringList{u"msgid \"\""_s, u"\"Hello \""_s, u"\"wide \\\"world\\\"\\n\""_s,
                       u"msgstr \"\""_s}
        << false
        << QStringList{u"msgid \"\""_s, u"\"Hello \""_s, u"\"wide \\\"world\\\"\\n\""_s,
                       u"=> Hello wide \\\"world\\\"\\n"_s};
    QTest::newRow("wrapped msgid starting on its first line")
        << QStringList{u"msgid \"Hello \""_s, u"\"world\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgid \"Hello \""_s, u"\"world\""_s, u"=> Hello world"_s};
    QTest::newRow("wrapped translation, skip on")
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"\""_s, u"\"Bon\""_s, u"\"jour\""_s} << true
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"\""_s, u"\"Bon\""_s, u"\"jour\""_s};
    QTest::newRow("wrapped translation, skip off")
        << QStringList{u"msgid \"Hello\""_s, u"msgstr \"\""_s, u"\"Bon\""_s,
                       u"\"jour\""_s,        QString(),        u"msgid \"Next\""_s}
        << false
        << QStringList{u"msgid \"Hello\""_s, u"=> Hello"_s, u"\"\""_s, u"\"\""_s, QString(),
                       u"msgid \"Next\""_s};
    QTest::newRow("message with context")
        << QStringList{u"msgctxt \"menu\""_s, u"msgid \"Open\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgctxt \"menu\""_s, u"msgid \"Open\""_s, u"=> Open"_s};
    QTest::newRow("obsolete entry passes through")
        << QStringList{u"#~ msgid \"Old\""_s, u"#~ msgstr \"\""_s} << false
        << QStringList{u"#~ msgid \"Old\""_s, u"#~ msgstr \"\""_s};
    QTest::newRow("continuation without msgid above")
        << QStringList{u"\"stray\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"\"stray\""_s, u"msgstr \"\""_s};
    QTest::newRow("non-ASCII message")
        << QStringList{u"msgid \"Grüße, 日本\""_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgid \"Grüße, 日本\""_s, u"=> Grüße, 日本"_s};
    QTest::newRow("unclosed msgid loses its last character")
        << QStringList{u"msgid \"Grüß"_s, u"msgstr \"\""_s} << false
        << QStringList{u"msgid \"Grüß"_s, u"=> Grü"_s};
    QTest::newRow("empty source") << QStringList{} << false << QStringList{};
}

// Built from lines, and from the UTF-8 text the source editor gives: the same entries.
void TestPo::workList()
{
    QFETCH(QStringList, source);
    QFETCH(bool, untranslatedOnly);

    TWorkList workList;
    BuildWorkList(workList, Lines(source), untranslatedOnly, false);
    QCOMPARE(workList.Count(), source.size());
    QTEST(Describe(workList), "entries");

    TUtf8Lines editorText;
    editorText.SetText(source.join(u'\n').toUtf8());
    TWorkList fromEditor;
    BuildWorkList(fromEditor, std::move(editorText), untranslatedOnly, false);
    QTEST(Describe(fromEditor), "entries");
}

void TestPo::clearWorkList()
{
    TWorkList workList;
    BuildWorkList(workList, Lines({u"msgid \"Hello\""_s, u"msgstr \"\""_s}), false, true);
    QCOMPARE(workList.ItemCount(), 1);
    QCOMPARE(workList.Item(1)->GetSourceText(), u"Hello."_s); // the option reaches the item
    ClearWorkList(workList);
    QVERIFY(workList.IsEmpty());
}

void TestPo::poQuote_data()
{
    QTest::addColumn<QString>("translation");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("plain") << u"Bonjour"_s << u"Bonjour"_s;
    QTest::newRow("bare double quotes") << u"dit \"oui\""_s << u"dit \\\"oui\\\""_s;
    QTest::newRow("line break") << u"un\ndeux"_s << u"un\\ndeux"_s;
    QTest::newRow("carriage return and tab") << u"a\rb\tc"_s << u"a\\rb\\tc"_s;
    QTest::newRow("other control character") << u"a\x01z"_s << u"a\\001z"_s;
    QTest::newRow("final backslash") << u"fin\\"_s << u"fin\\\\"_s;
    QTest::newRow("backslash before a letter that escapes nothing") << u"a\\qb"_s << u"a\\\\qb"_s;
    QTest::newRow("escapes already carried")
        << u"l\\\"a\\\" \\n \\t \\\\ \\101 \\x41"_s << u"l\\\"a\\\" \\n \\t \\\\ \\101 \\x41"_s;
    QTest::newRow("non-ASCII untouched") << u"été 😀"_s << u"été 😀"_s;
    QTest::newRow("long non-ASCII run untouched, quote after it")
        << u"日本語のテキスト 😀😀 Ελληνικά \""_s << u"日本語のテキスト 😀😀 Ελληνικά \\\""_s;
}

void TestPo::poQuote()
{
    QFETCH(QString, translation);
    QTEST(PoQuote(translation), "quoted");
}

void TestPo::assembly()
{
    const TLineList source =
        Lines({u"# comment"_s, u"msgid \"Hello %s\""_s, u"msgstr \"\""_s, u"msgid \"Bye\""_s,
               u"msgstr \"\""_s, u"\"old\""_s, u"msgid \"Never\""_s, u"msgstr \"\""_s});
    TWorkList workList;
    BuildWorkList(workList, source, false, true);
    workList.Item(2)->SetTranslation(u"Bonjour \"[1]\"\n\\."_s);
    workList.Item(4)->SetTranslation(u"Au revoir."_s);
    // The third item was never translated: its run stopped before it.

    TLineList destination;
    destination.Add(u"left over"_s);
    QVERIFY(AssembleDestination(workList, destination));
    QCOMPARE(destination.Lines(), (QStringList{u"# comment"_s, u"msgid \"Hello %s\""_s,
                                               u"msgstr \"Bonjour \\\"%s\\\"\\n\\\\\""_s,
                                               u"msgid \"Bye\""_s, u"msgstr \"Au revoir\""_s,
                                               u"\"\""_s, u"msgid \"Never\""_s, u"msgstr \"\""_s}));
}

void TestPo::headerSaysUtf8_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("destination");

    const QString header = u"msgid \"\""_s;
    const QString fields = u"msgstr \"\""_s;
    auto type = [](const QString& charset) {
        return u"\"Content-Type: text/plain; charset=%1\\n\""_s.arg(charset);
    };
    const QStringList message{QString(), u"msgid \"Bye\""_s, u"msgstr \"Ciao\""_s};
    QTest::newRow("Windows-1252") << QStringList{header, fields, type(u"CP1252"_s)} + message
                                  << QStringList{header, fields, type(u"UTF-8"_s)} + message;
    QTest::newRow("ISO-8859-1 after other fields")
        << QStringList{header, fields, u"\"Language: de\\n\""_s, type(u"ISO-8859-1"_s)} + message
        << QStringList{header, fields, u"\"Language: de\\n\""_s, type(u"UTF-8"_s)} + message;
    QTest::newRow("template placeholder") << QStringList{header, fields, type(u"CHARSET"_s)}
                                          << QStringList{header, fields, type(u"UTF-8"_s)};
    QTest::newRow("header on the msgstr line")
        << QStringList{header, u"msgstr \"Content-Type: text/plain; charset=latin1\\n\""_s}
        << QStringList{header, u"msgstr \"Content-Type: text/plain; charset=UTF-8\\n\""_s};
    const QStringList utf8{header, fields, type(u"utf-8"_s)};
    QTest::newRow("already UTF-8, in any case") << utf8 << utf8;
    const QStringList noHeader = QStringList{
        u"msgid \"Bye\""_s, u"msgstr \"Ciao\""_s, QString(), header, fields, type(u"CP1252"_s)};
    QTest::newRow("no header: a later empty msgid is left alone") << noHeader << noHeader;
    const QStringList wrapped{header, u"\"Content-Type: charset=CP1252\""_s, u"msgstr \"\""_s};
    QTest::newRow("wrapped msgid is no header") << wrapped << wrapped;
}

// The destination is written as UTF-8; its header must say so, or every non-ASCII character is
// wrong once compiled.
void TestPo::headerSaysUtf8()
{
    QFETCH(QStringList, source);
    QFETCH(QStringList, destination);

    // Translated messages are kept; the rest stay untranslated.
    TWorkList workList;
    BuildWorkList(workList, Lines(source), true, true);
    TLineList assembled;
    AssembleDestination(workList, assembled);
    QCOMPARE(assembled.Lines(), destination);
}

void TestPo::assemblyWithoutItems()
{
    const QStringList lines{u"msgid \"Hello\""_s, u"msgstr \"Bonjour\""_s, QString()};
    TWorkList workList;
    BuildWorkList(workList, Lines(lines), true, true);
    QCOMPARE(workList.ItemCount(), 0);
    TLineList destination;
    QVERIFY(AssembleDestination(workList, destination));
    QCOMPARE(destination.Lines(), lines);
}

void TestPo::assemblyOfEmptyList()
{
    TWorkList workList;
    TLineList destination;
    destination.Add(u"msgid \"x\""_s);
    QVERIFY(!AssembleDestination(workList, destination));
    QCOMPARE(destination.Count(), 0);
}

// The work list keeps its lines in a compact form: what comes out must be what went in, for
// non-ASCII letters, characters beyond the BMP, NUL, and the reader's stand-ins for bytes that
// were not UTF-8. Only a lone surrogate, which no encoding can write, becomes U+FFFD, as the
// destination file would have it anyway.
void TestPo::passThroughLinesKeepEveryCharacter()
{
    const QString escapedBytes = QString(QChar(0xDC80 + 0x7F)) + QChar(0xDC80 + 0x41);
    const QStringList lines{u"# Jürgen Müller, Ελληνικά, 日本語"_s,
                            u"# \U0001F600 "_s + QString::fromUcs4(U"\U0001F600"),
                            u"# nul "_s + QChar(0) + u" inside"_s,
                            u"# a break\ninside a line given on its own"_s,
                            u"# bytes "_s + escapedBytes + u" of a Latin-1 file"_s,
                            u"msgid \"Grüße\""_s,
                            u"msgstr \"\""_s,
                            QString()};
    TWorkList workList;
    BuildWorkList(workList, Lines(lines), false, false);
    QCOMPARE(workList.ItemCount(), 1);
    QCOMPARE(workList.Item(6)->GetSourceText(), u"Grüße"_s);
    workList.Item(6)->SetTranslation(u"Grüße 😀"_s);
    TLineList destination;
    AssembleDestination(workList, destination);
    QStringList expected = lines;
    expected[6] = u"msgstr \"Grüße 😀\""_s;
    QCOMPARE(destination.Lines(), expected);

    TWorkList lone;
    BuildWorkList(lone, Lines({u"# lone "_s + QChar(0xD800)}), false, false);
    QCOMPARE(lone.Line(0), u"# lone \uFFFD"_s);
}

// A real-looking catalogue translated by a service that answers with quotes, a backslash and a
// line break: the destination must still be a valid catalogue with one line per source line.
void TestPo::sampleCatalogueAcceptedByMsgfmt()
{
    const TLineList source = ReadCatalogue(QStringLiteral(QB_TEST_DATA_DIR "/sample.po"));
    TWorkList workList;
    BuildWorkList(workList, source, false, true);
    QCOMPARE(workList.Count(), source.Count());
    QStringList sent;
    for (int i = 0; i < workList.Count(); ++i) {
        if (TTranslatableItem* item = workList.Item(i)) {
            sent << item->GetSourceText();
            item->SetTranslation(u"Ü \"t\" \\ \n"_s + item->GetSourceText());
        }
    }
    QVERIFY(sent.contains(u"Usage: [1] [OPTION]... FILE\\n."_s));
    QVERIFY(sent.contains(u"This is a long message that xgettext wrapped over several lines "
                          u"because it is longer than one line, with \\\"quoted\\\" words and a "
                          u"tab\\there.\\n."_s));

    TLineList destination;
    QVERIFY(AssembleDestination(workList, destination));
    QCOMPARE(destination.Count(), source.Count());
    const QString complaint = MsgfmtComplaint(destination);
    QVERIFY2(complaint.isEmpty(), qPrintable(complaint + destination.GetText()));
    QVERIFY(destination.Lines().contains(
        u"msgstr \"Ü \\\"t\\\" \\\\ \\nCopied %.2f MB of %d files.\""_s));
}

void TestPo::realCatalogues_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("untranslatedOnly");
    QTest::newRow("template, every message") << u"diffutils.untranslated.po"_s << false;
    QTest::newRow("translated, every message again") << u"apt.de.po"_s << false;
    QTest::newRow("translated, skip translated") << u"apt.de.po"_s << true;
}

// Real wrapped catalogues, each message "translated" into itself: the destination must be
// accepted and, for skipped translations, keep them exactly.
void TestPo::realCatalogues()
{
    QFETCH(QString, file);
    QFETCH(bool, untranslatedOnly);
    const TLineList source = ReadCatalogue(QStringLiteral(QB_TEST_DATA_DIR "/") + file);
    TWorkList workList;
    BuildWorkList(workList, source, untranslatedOnly, true);
    if (!untranslatedOnly)
        QVERIFY(workList.ItemCount() > 50);
    for (int i = 0; i < workList.Count(); ++i)
        if (TTranslatableItem* item = workList.Item(i))
            item->SetTranslation(item->GetSourceText());
    TLineList destination;
    AssembleDestination(workList, destination);
    QCOMPARE(destination.Count(), source.Count());
    const QString complaint = MsgfmtComplaint(destination);
    QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    if (untranslatedOnly)
        QCOMPARE(destination.Lines(), source.Lines());
}

void TestPo::editorTextGivesTheSameWorkList_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("sample") << u"sample.po"_s;
    QTest::newRow("template") << u"diffutils.untranslated.po"_s;
    QTest::newRow("translated") << u"apt.de.po"_s;
}

// A real catalogue as the source editor holds it (UTF-8, lines joined with LF) gives the work
// list and the destination that its lines give.
void TestPo::editorTextGivesTheSameWorkList()
{
    QFETCH(QString, file);
    const TLineList source = ReadCatalogue(QStringLiteral(QB_TEST_DATA_DIR "/") + file);
    TWorkList fromLines;
    BuildWorkList(fromLines, source, false, true);
    TUtf8Lines editorText;
    editorText.SetText(source.GetFileText().replace(u"\r\n"_s, u"\n"_s).toUtf8());
    TWorkList fromEditor;
    BuildWorkList(fromEditor, std::move(editorText), false, true);
    QCOMPARE(Describe(fromEditor), Describe(fromLines));

    for (TWorkList* workList : {&fromLines, &fromEditor})
        for (int i = 0; i < workList->Count(); ++i)
            if (TTranslatableItem* item = workList->Item(i))
                item->SetTranslation(u"«"_s + item->GetSourceText() + u"»"_s);
    TLineList destinationFromLines;
    TLineList destinationFromEditor;
    AssembleDestination(fromLines, destinationFromLines);
    AssembleDestination(fromEditor, destinationFromEditor);
    QCOMPARE(destinationFromEditor.Lines(), destinationFromLines.Lines());
    QCOMPARE(destinationFromEditor.Count(), source.Count());
}

QTEST_APPLESS_MAIN(TestPo)
#include "tst_po.moc"
