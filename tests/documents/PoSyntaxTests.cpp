// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue's syntax check held against msgfmt: the same errors on the broken fixtures, and a
// quick reading that never calls a text sound that libgettextpo refuses.

#include "DocumentsTest.h"
#include "po/PoSyntax.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

const QString SyntaxFixtures = QStringLiteral(QB_TEST_DATA_DIR "/syntax");

TUtf8Lines Utf8Text(const QByteArray& bytes)
{
    TUtf8Lines text;
    text.SetText(bytes);
    return text;
}

// The errors msgfmt -c prints while it reads file, the first ten, as this program words them:
// a duplicate is named where it is read again (libgettextpo does not say where it was first).
// msgfmt's errors for file; with checks as -c makes them, which a template's placeholder header
// (nplurals=INTEGER) fails although the file reads without error.
QStringList MsgfmtErrors(const QString& file, bool checks = true)
{
    const QString msgfmt = QStandardPaths::findExecutable(u"msgfmt"_s);
    if (msgfmt.isEmpty())
        return {u"msgfmt is not installed"_s};
    QProcess process;
    QStringList arguments{u"-o"_s, u"/dev/null"_s, file};
    if (checks)
        arguments.prepend(u"-c"_s);
    process.start(msgfmt, arguments);
    if (!process.waitForFinished(30000))
        return {u"msgfmt did not finish"_s};
    QStringList errors;
    for (QString line : QString::fromUtf8(process.readAllStandardError()).split(u'\n')) {
        if (!line.startsWith(file + u':') || line.contains(u": warning: "_s) ||
            line.contains(u"...this is the location of the first definition"_s))
            continue;
        if (line.endsWith(u"..."_s))
            line.chop(3);
        if (errors.size() < 10)
            errors << line;
    }
    return errors;
}

QStringList TestCatalogues()
{
    QStringList files;
    for (const QString& name :
         QDir(QStringLiteral(QB_TEST_DATA_DIR)).entryList({u"*.po"_s, u"*.pot"_s}))
        files << QStringLiteral(QB_TEST_DATA_DIR "/") + name;
    return files;
}

} // namespace

void TestDocuments::syntaxErrorsAsMsgfmtReportsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("count");

    QTest::newRow("missing quote")
        << u"missing-quote.po"_s << u"7: end-of-line within string"_s << 1;
    QTest::newRow("msgstr without msgid")
        << u"msgstr-without-msgid.po"_s << u"7:7: syntax error"_s << 1;
    QTest::newRow("duplicate entry")
        << u"duplicate.po"_s << u"12: duplicate message definition"_s << 1;
    // The context of the entry between them is not the context of the third.
    QTest::newRow("duplicate after an entry with a context")
        << u"duplicate-after-context.po"_s << u"12: duplicate message definition"_s << 1;
    QTest::newRow("obsolete entry repeating a message")
        << u"obsolete-duplicate.po"_s << u"9: duplicate message definition"_s << 1;
    QTest::newRow("unterminated string")
        << u"unterminated.po"_s << u"7: end-of-file within string"_s << 1;
    QTest::newRow("unknown escape")
        << u"bad-escape.po"_s << u"6:12: invalid control sequence"_s << 1;
    QTest::newRow("plural without forms")
        << u"plural-without-forms.po"_s << u"6: missing 'msgstr[]' section"_s << 1;
    QTest::newRow("plural form skipped")
        << u"plural-form-skipped.po"_s << u"9: plural form has wrong index"_s << 1;
    // Twelve errors, the first ten named.
    QTest::newRow("twelve errors")
        << u"twelve-errors.po"_s << u"7: end-of-line within string"_s << 10;
    // msgctxt, previous strings, a blank line inside an entry, every simple escape, octal and
    // hex escapes, indented keywords, plural forms, obsolete entries, a header naming another
    // charset: all read without error.
    QTest::newRow("every sound form") << u"valid-shapes.po"_s << QString() << 0;
}

void TestDocuments::syntaxErrorsAsMsgfmtReportsThem()
{
    QFETCH(QString, name);
    QFETCH(QString, first);
    QFETCH(int, count);

    const QString file = SyntaxFixtures + u'/' + name;
    const QStringList errors = PoSyntaxErrors(Utf8Text(ReadBytes(file)), file);
    QCOMPARE(errors.size(), count);
    if (count > 0)
        QCOMPARE(errors.first(), file + u':' + first);
    QCOMPARE(errors, MsgfmtErrors(file));
}

// Whatever a text is made of, the quick reading calls it sound only when libgettextpo reads it
// without error: pieces of real catalogues, damaged at random where an editor's slip would.
void TestDocuments::quickReadingNeverHidesAnError()
{
    QList<QList<QByteArray>> catalogues;
    const QStringList files = TestCatalogues() << SyntaxFixtures + u"/valid-shapes.po"_s;
    for (const QString& file : files)
        catalogues << ReadBytes(file).split('\n');
    QRandomGenerator random(27);
    static const QByteArray Inserted = "\"\\#~| \tm[]01\n";
    static const QByteArray Prefixes[] = {"#~ ", "#| ", "#", " ", "#~| "};
    int proved = 0;
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        const QList<QByteArray>& lines = catalogues[random.bounded(int(catalogues.size()))];
        // The header, then some 30 lines from anywhere.
        const int from = random.bounded(int(lines.size()));
        QList<QByteArray> piece = lines.mid(0, 8) + lines.mid(from, 30);
        for (int change = random.bounded(1, 3); change > 0 && !piece.isEmpty(); --change) {
            const int at = random.bounded(int(piece.size()));
            QByteArray& line = piece[at];
            switch (random.bounded(7)) {
            case 0:
                if (!line.isEmpty())
                    line.remove(random.bounded(int(line.size())), 1);
                break;
            case 1:
                line.insert(random.bounded(int(line.size()) + 1),
                            Inserted[random.bounded(int(Inserted.size()))]);
                break;
            case 2:
                piece.insert(at, QByteArray(line));
                break;
            case 3:
                piece.removeAt(at);
                break;
            case 4:
                if (at + 1 < piece.size())
                    piece.swapItemsAt(at, at + 1);
                break;
            case 5:
                line.prepend(Prefixes[random.bounded(int(std::size(Prefixes)))]);
                break;
            default: {
                // A few lines copied elsewhere: whole entries repeated too.
                const QList<QByteArray> copied = piece.mid(at, random.bounded(2, 5));
                const int to = random.bounded(int(piece.size()) + 1);
                for (qsizetype i = copied.size() - 1; i >= 0; --i)
                    piece.insert(to, copied[i]);
            }
            }
        }
        const TUtf8Lines text = Utf8Text(piece.join('\n'));
        const QStringList errors = GettextSyntaxErrors(text, u"piece.po"_s);
        // The file just read and the editor's text are judged alike (where a byte cut out of
        // a character has not made them two texts).
        const QByteArray bytes = piece.join('\n');
        TLineList read;
        read.SetText(QString::fromUtf8(bytes));
        if (bytes.isValidUtf8())
            QCOMPARE(PoSyntaxProvedSound(read), PoSyntaxProvedSound(text));
        if (PoSyntaxProvedSound(text)) {
            ++proved;
            QVERIFY2(errors.isEmpty(), qPrintable(QString::fromUtf8(piece.join('\n')) +
                                                  u"\n--\n"_s + errors.join(u'\n')));
        } else if (!errors.isEmpty()) {
            ++refused;
        }
    }
    // Neither side is left empty by the damage chosen.
    QVERIFY2(proved > 300 && refused > 300, qPrintable(u"%1 %2"_s.arg(proved).arg(refused)));
}

// Catalogues as gettext's tools write them take the quick way: opening one does not wait for
// libgettextpo.
void TestDocuments::quickReadingProvesRealCatalogues()
{
    for (const QString& file : TestCatalogues()) {
        QCOMPARE(MsgfmtErrors(file, !file.endsWith(u".pot"_s)), QStringList());
        // Read as the session reads it: in its header's charset, then checked as UTF-8.
        const TDetectedEncoding detected = DetectEncoding(file);
        TLineList lines;
        LoadDocument(lines, file, detected.Encoding, detected.Charset);
        QVERIFY2(PoSyntaxProvedSound(lines), qPrintable(file));
        QVERIFY2(PoSyntaxProvedSound(ToUtf8Lines(lines)), qPrintable(file));
    }
}

// The text is checked as the editor holds it, in UTF-8, whatever the header's charset says: read
// as EUC-JP, its Japanese would be seven invalid multibyte sequences. The lines stay where they
// were. (The octal escape sends the text past the quick reading to libgettextpo.)
void TestDocuments::headerCharsetReadAsUtf8()
{
    const QByteArray text = "msgid \"\"\n"
                            "msgstr \"\"\n"
                            "\"Content-Type: text/plain; charset=EUC-JP\\n\"\n"
                            "\n"
                            "msgid \"Open \\101\"\n"
                            "msgstr \"\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\"\n";
    QVERIFY(!PoSyntaxProvedSound(Utf8Text(text)));
    QCOMPARE(PoSyntaxErrors(Utf8Text(text), u"ja.po"_s), QStringList());
    QCOMPARE(PoSyntaxErrors(Utf8Text(text + "\nmsgid \"b\nmsgstr \"\"\n"), u"ja.po"_s),
             QStringList{u"ja.po:9: end-of-line within string"_s});
}
