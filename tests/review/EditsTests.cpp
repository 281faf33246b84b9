// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/LinePairing.h"
#include "ReviewTest.h"

namespace {

// Copies the bytes of the lines from index from to the end, so that parts of two texts can be
// compared when their headers differ in length. A start past the last line gives an empty list.
QList<QByteArray> LineListOf(const TUtf8Lines& lines, int from = 0)
{
    QList<QByteArray> list;
    for (int i = from; i < lines.Count(); ++i)
        list.append(lines.Bytes(i).toByteArray());
    return list;
}

// The edits come from the last line to the first, none overlapping the next.
bool Descending(const std::vector<TLineEdit>& edits)
{
    for (std::size_t k = 1; k < edits.size(); ++k)
        if (edits[k].Line + edits[k].Count > edits[k - 1].Line)
            return false;
    return true;
}

} // namespace

void TestReview::acceptEdits_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<int>("lastLine");
    QTest::addColumn<QByteArray>("accepted");

    const QByteArray entry = "msgid \"a %s\"\nmsgstr \"b %s\"\n";
    QTest::newRow("the fuzzy line and the previous message go")
        << QByteArray("#: a.c:1\n#, fuzzy\n#| msgid \"old %s\"\n" + entry) << 3 << 3
        << QByteArray("#: a.c:1\n" + entry);
    QTest::newRow("fuzzy first of the flags") << QByteArray("#, fuzzy, c-format\n" + entry) << 0
                                              << 0 << QByteArray("#, c-format\n" + entry);
    // As the last flag, fuzzy takes the comma before it along; as the first, in the row above, the
    // one after it.
    QTest::newRow("fuzzy last of the flags") << QByteArray("#, c-format, fuzzy\n" + entry) << 2 << 2
                                             << QByteArray("#, c-format\n" + entry);
    // The flag goes with its following comma and space, while the two spaces after "#," stay as
    // they were.
    QTest::newRow("fuzzy between flags, spacing kept")
        << QByteArray("#,  c-format,fuzzy, no-wrap\n" + entry) << 1 << 1
        << QByteArray("#,  c-format,no-wrap\n" + entry);
    // A flag line that held nothing but fuzzy is removed whole, and a wrapped previous message
    // with all its lines.
    QTest::newRow("fuzzy on a flag line of its own beside another")
        << QByteArray("#, c-format\n#, fuzzy\n#| msgid \"old\"\n#| \"wrapped\"\n" + entry) << 0 << 0
        << QByteArray("#, c-format\n" + entry);
    // The previous message goes only together with a fuzzy flag; without one there is nothing to
    // accept.
    QTest::newRow("a translation that is not fuzzy keeps its lines")
        << QByteArray("#, c-format\n#| msgid \"old\"\n" + entry) << 0 << 3 << QByteArray();
    QTest::newRow("the header stays fuzzy")
        << QByteArray("#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n") << 0 << 3
        << QByteArray();
    QTest::newRow("a blank line between entries is none")
        << QByteArray("#, fuzzy\n" + entry + "\n#, fuzzy\n" + entry) << 3 << 3 << QByteArray();
    QTest::newRow("a range accepts every fuzzy entry it touches")
        << QByteArray("#, fuzzy\n" + entry + "\n#, fuzzy\n" + entry + "\n" + entry +
                      "\n#, fuzzy\n" + entry + "\n#, fuzzy\n" + entry)
        << 3 << 12
        << QByteArray("#, fuzzy\n" + entry + "\n" + entry + "\n" + entry + "\n" + entry +
                      "\n#, fuzzy\n" + entry);
    // Limits outside the text are allowed and need no clamping by the caller.
    QTest::newRow("a range past both ends of the text")
        << QByteArray("#, fuzzy\n" + entry) << -4 << 40 << QByteArray(entry);
    QTest::newRow("an obsolete entry's flag stays")
        << QByteArray(entry + "\n#, fuzzy\n#~ msgid \"x\"\n#~ msgstr \"y\"\n") << 0 << 5
        << QByteArray();
}

// An empty accepted text: no edits at all.
void TestReview::acceptEdits()
{
    QFETCH(QByteArray, text);
    QFETCH(int, firstLine);
    QFETCH(int, lastLine);
    QFETCH(QByteArray, accepted);

    const TUtf8Lines lines = Utf8(text);
    const std::vector<TLineEdit> edits = AcceptEdits(lines, firstLine, lastLine);
    QVERIFY(Descending(edits));
    // Asks for an empty list, which is stricter than comparing texts: edits that put back what was
    // there would fail too.
    if (accepted.isEmpty()) {
        QCOMPARE(int(edits.size()), 0);
        return;
    }
    QCOMPARE(Joined(Applied(lines, edits)), Joined(Utf8(accepted)));
}

// Accepting every entry of a real catalogue takes off the fuzzy flags and the previous
// messages and nothing else; msgfmt -c still accepts it, and counts no fuzzy entry left.
void TestReview::acceptWholeCatalogue()
{
    const TUtf8Lines lines = DataFile(u"review.de.po"_s);
    const TUtf8Lines accepted = Applied(lines, AcceptEdits(lines, 0, lines.Count() - 1));

    // The expected lines are built by plain comparison of lines, without the entry scanner, so
    // that a mistake in the scanner can't hide in both results.
    QList<QByteArray> expected;
    for (int i = 0; i < lines.Count(); ++i) {
        const QByteArray line = lines.Bytes(i).toByteArray();
        // A comment line directly above a "#~" line belongs to an obsolete entry, whose flags
        // stay. The bound on i + 1 keeps the last line from looking past the end.
        const bool obsolete = i + 1 < lines.Count() && lines.Bytes(i + 1).startsWith("#~");
        if (!obsolete && (line == "#, fuzzy" || line.startsWith("#| ")))
            continue;
        // replace changes the array it is called on, hence the copy. "#, fuzzy, c-format" becomes
        // "#, c-format".
        expected.append(obsolete ? line : QByteArray(line).replace("#, fuzzy, ", "#, "));
    }
    QCOMPARE(LineListOf(accepted), expected);

    const TMsgfmtResult checked = RunMsgfmt(Joined(accepted), {u"-c"_s});
    QVERIFY2(checked.ExitCode == 0, qPrintable(checked.Said));
    // The count before comes from the project's own scan and the one after from msgfmt. Only the
    // sum can be compared, since an entry that was fuzzy is counted under another heading once its
    // flag is gone.
    const TCatalogueStatistics before = CountCatalogueEntries(ScanCatalogueEntries(lines));
    const TCatalogueStatistics after = MsgfmtStatistics(Joined(accepted));
    QCOMPARE(after.Fuzzy, 0);
    QCOMPARE(after.Translated + after.Untranslated,
             before.Translated + before.Fuzzy + before.Untranslated);
}

void TestReview::revertEdits_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("destination");
    QTest::addColumn<int>("firstLine");
    QTest::addColumn<int>("lastLine");
    QTest::addColumn<QByteArray>("reverted");

    const QByteArray message = "msgid \"Open %s\"\n";
    QTest::newRow("an empty msgstr comes back, the fuzzy flag goes")
        << QByteArray("#: a.c:1\n#, c-format\n" + message + "msgstr \"\"\n")
        << QByteArray("#: a.c:1\n#, fuzzy, c-format\n" + message + "msgstr \"Öffnen %s\"\n") << 2
        << 2 << QByteArray("#: a.c:1\n#, c-format\n" + message + "msgstr \"\"\n");
    // The other way round: the source is the fuzzy one, so fuzzy is put back in front of c-format
    // and a "#|" line is inserted that the destination lacks.
    QTest::newRow("a fuzzy source gives its flag and previous message back")
        << QByteArray("#: a.c:1\n#, fuzzy, c-format\n#| msgid \"Open\"\n" + message +
                      "msgstr \"Auf %s\"\n")
        << QByteArray("#: a.c:1\n#, c-format\n" + message + "msgstr \"Öffnen %s\"\n") << 0 << 0
        << QByteArray("#: a.c:1\n#, fuzzy, c-format\n#| msgid \"Open\"\n" + message +
                      "msgstr \"Auf %s\"\n");
    // The destination has no flag line to change, so a new one goes between the reference and the
    // msgid.
    QTest::newRow("a new flag line after the other comments")
        << QByteArray("# note\n#: a.c:1\n#, fuzzy\n" + message + "msgstr \"Auf %s\"\n")
        << QByteArray("# note\n#: a.c:1\n" + message + "msgstr \"Öffnen %s\"\n") << 3 << 3
        << QByteArray("# note\n#: a.c:1\n#, fuzzy\n" + message + "msgstr \"Auf %s\"\n");
    // The first msgstr grows from one line to three and the second shrinks from three to one, so
    // the line numbers hold only if the lower entry is changed first. The range ends at 7, one
    // past the last line.
    QTest::newRow("a wrapped msgstr for a short one, and back")
        << QByteArray(message + "msgstr \"\"\n\"Öffnen \"\n\"%s\"\n\nmsgid \"b\"\nmsgstr \"c\"\n")
        << QByteArray(message + "msgstr \"Auf %s\"\n\nmsgid \"b\"\nmsgstr \"\"\n\"x\"\n\"y\"\n")
        << 0 << 7
        << QByteArray(message + "msgstr \"\"\n\"Öffnen \"\n\"%s\"\n\nmsgid \"b\"\nmsgstr \"c\"\n");
    // The range touches just msgstr[1], but both forms and the flag are reverted; the second
    // form's two lines become one.
    QTest::newRow("plural forms as many as the source's")
        << QByteArray("msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n")
        << QByteArray("#, fuzzy\nmsgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"Datei\"\n"
                      "msgstr[1] \"\"\n\"Dateien\"\n")
        << 4 << 4
        << QByteArray("msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n");
    // The source's two texts can't be dealt out to three forms, so none is copied. The destination
    // keeps its number of forms, each an empty msgstr on a single line.
    QTest::newRow("plural forms other than the source's are emptied")
        << QByteArray("msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"file\"\n"
                      "msgstr[1] \"files\"\n")
        << QByteArray("msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"файл\"\n"
                      "msgstr[1] \"файла\"\nmsgstr[2] \"\"\n\"файлов\"\n")
        << 0 << 0
        << QByteArray("msgid \"file\"\nmsgid_plural \"files\"\nmsgstr[0] \"\"\n"
                      "msgstr[1] \"\"\nmsgstr[2] \"\"\n");
    QTest::newRow("only the entries in the range")
        << QByteArray("msgid \"a\"\nmsgstr \"\"\n\nmsgid \"b\"\nmsgstr \"\"\n\nmsgid \"c\"\n"
                      "msgstr \"\"\n")
        << QByteArray("msgid \"a\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"B\"\n\nmsgid \"c\"\n"
                      "msgstr \"C\"\n")
        << 4 << 5
        << QByteArray("msgid \"a\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"\"\n\nmsgid \"c\"\n"
                      "msgstr \"C\"\n");
    QTest::newRow("paired across a flag line the destination added")
        << QByteArray("msgid \"a\"\nmsgstr \"\"\n\nmsgid \"b\"\nmsgstr \"\"\n")
        << QByteArray("#, fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n\n#, fuzzy\nmsgid \"b\"\n"
                      "msgstr \"B\"\n")
        << 4 << 6
        << QByteArray("#, fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"\"\n");
    // Both entries have the msgid "Open". The "x" has to come from the button entry; matching by
    // msgid alone could bring back the menu's empty msgstr.
    QTest::newRow("msgctxt tells entries apart")
        << QByteArray("msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"\"\n\nmsgctxt \"button\"\n"
                      "msgid \"Open\"\nmsgstr \"x\"\n")
        << QByteArray("msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Öffnen\"\n\nmsgctxt \"button\"\n"
                      "msgid \"Open\"\nmsgstr \"Auf\"\n")
        << 4 << 6
        << QByteArray("msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Öffnen\"\n\nmsgctxt \"button\"\n"
                      "msgid \"Open\"\nmsgstr \"x\"\n");
    // Nothing in the source pairs with "new", and "a", which could be reverted, lies outside the
    // range.
    QTest::newRow("an entry the source has not stays")
        << QByteArray("msgid \"a\"\nmsgstr \"\"\n")
        << QByteArray("msgid \"a\"\nmsgstr \"A\"\n\nmsgid \"new\"\nmsgstr \"neu\"\n") << 3 << 4
        << QByteArray();
    QTest::newRow("the header stays the destination's")
        << QByteArray("msgid \"\"\nmsgstr \"\"\n\"Language: en\\n\"\n")
        << QByteArray("msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n") << 0 << 2 << QByteArray();
    // An entry that already equals the source's gives no edit, rather than one that replaces it
    // with itself.
    QTest::newRow("the same entry as the source's")
        << QByteArray("#, fuzzy\n" + message + "msgstr \"x\"\n")
        << QByteArray("#, fuzzy\n" + message + "msgstr \"x\"\n") << 0 << 2 << QByteArray();
}

// An empty reverted text: no edits at all.
void TestReview::revertEdits()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, destination);
    QFETCH(int, firstLine);
    QFETCH(int, lastLine);
    QFETCH(QByteArray, reverted);

    const TUtf8Lines sourceLines = Utf8(source);
    const TUtf8Lines lines = Utf8(destination);
    // The pairing has to be made from the same two texts in the same order, source first, since
    // RevertEdits looks up lines of both through it.
    const std::vector<TLineEdit> edits =
        RevertEdits(sourceLines, lines, PairLines(sourceLines, lines), firstLine, lastLine);
    QVERIFY(Descending(edits));
    if (reverted.isEmpty()) {
        QCOMPARE(int(edits.size()), 0);
        return;
    }
    QCOMPARE(Joined(Applied(lines, edits)), Joined(Utf8(reverted)));
}

// Reverting a whole translated catalogue to its template gives the template's entries line for
// line, under the destination's own header; accepting a draft and reverting it gives the draft.
void TestReview::revertWholeCatalogue()
{
    const TUtf8Lines source = DataFile(u"apt.untranslated.po"_s);
    const TUtf8Lines destination = DataFile(u"apt.de.po"_s);
    const TUtf8Lines reverted =
        Applied(destination, RevertEdits(source, destination, PairLines(source, destination), 0,
                                         destination.Count() - 1));
    QCOMPARE(LineListOf(reverted, 13), LineListOf(source, 14));
    QCOMPARE(LineListOf(reverted).first(13), LineListOf(destination).first(13));
    const TMsgfmtResult checked = RunMsgfmt(Joined(reverted), {u"-c"_s});
    QVERIFY2(checked.ExitCode == 0, qPrintable(checked.Said));

    // Accepting drops the flags and the previous messages, so the accepted text no longer has
    // them: the way back works only if RevertEdits takes them from the draft, which is given as
    // the source.
    const TUtf8Lines draft = DataFile(u"review.de.po"_s);
    const TUtf8Lines accepted = Applied(draft, AcceptEdits(draft, 0, draft.Count() - 1));
    const TUtf8Lines back =
        Applied(accepted,
                RevertEdits(draft, accepted, PairLines(draft, accepted), 0, accepted.Count() - 1));
    QCOMPARE(LineListOf(back), LineListOf(draft));
}
