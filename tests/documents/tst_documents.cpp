// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/LineLists.h"
#include "DocumentsTest.h"
#include "lines/Utf8Lines.h"

using namespace Qt::StringLiterals;

// Checks the way between the bytes of a file and the lines of an editor: splitting text at its
// breaks, choosing an encoding, decoding, and writing back. The tests climb from the line lists
// and the codec functions to DetectEncoding, LoadDocument and SaveDocument, and then to a document
// session over the fake host. Where a slot has a twin ending in _data, the twin fills a table and
// the slot runs once per row, fetching its columns by name, so names and types must agree in both.
// The recurring check is a round trip: what was read must be written back as the same bytes.
void TestDocuments::setText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<LineBreakStyle>("style");
    QTest::addColumn<QString>("fileText");

    const QString ls(QChar(0x2028));
    // Empty text gives a list without lines, not a list with one empty line, and the style falls
    // back to CR LF.
    QTest::newRow("empty text, no line")
        << QString() << QStringList() << LineBreakStyle::CRLF << QString();
    QTest::newRow("one line, no break")
        << u"a"_s << QStringList{u"a"_s} << LineBreakStyle::CRLF << u"a"_s;
    // A final break shows as an empty last line. Joining the three entries with the style's break
    // puts the final break back.
    QTest::newRow("CR LF with final break")
        << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s, QString()} << LineBreakStyle::CRLF
        << u"a\r\nb\r\n"_s;
    QTest::newRow("CR LF without final break")
        << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s} << LineBreakStyle::CRLF << u"a\r\nb"_s;
    QTest::newRow("LF only") << u"a\nb"_s << QStringList{u"a"_s, u"b"_s} << LineBreakStyle::LF
                             << u"a\nb"_s;
    QTest::newRow("CR only") << u"a\rb\r"_s << QStringList{u"a"_s, u"b"_s, QString()}
                             << LineBreakStyle::CR << u"a\rb\r"_s;
    // Two kinds of break in one text make the style CR LF, so the LF before c is written as CR LF
    // too.
    QTest::newRow("mixed CR LF and LF") << u"a\r\nb\nc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s}
                                        << LineBreakStyle::CRLF << u"a\r\nb\r\nc"_s;
    QTest::newRow("mixed CR and LF") << u"a\rb\nc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s}
                                     << LineBreakStyle::CRLF << u"a\r\nb\r\nc"_s;
    // CR LF is one break in that order only. Reversed, LF and CR each end a line, with an empty
    // line between them, and as two different breaks they give the mixed style.
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << QStringList{u"a"_s, QString(), u"b"_s}
                                         << LineBreakStyle::CRLF << u"a\r\n\r\nb"_s;
    QTest::newRow("line separator") << (u"a"_s + ls + u"b"_s) << QStringList{u"a"_s, u"b"_s}
                                    << LineBreakStyle::LineSeparator << (u"a"_s + ls + u"b"_s);
    // The CR LF straight after the separator adds no empty line. The separator also sets the style
    // here, although an LF follows later, and every break is written as U+2028.
    QTest::newRow("line separator then CR LF is one break")
        << (u"a"_s + ls + u"\r\nb\nc"_s) << QStringList{u"a"_s, u"b"_s, u"c"_s}
        << LineBreakStyle::LineSeparator << (u"a"_s + ls + u"b"_s + ls + u"c"_s);
    // One break always has a line on each side, so two empty lines come out.
    QTest::newRow("only a break") << u"\n"_s << QStringList{QString(), QString()}
                                  << LineBreakStyle::LF << u"\n"_s;
    QTest::newRow("empty lines kept") << u"\r\n\r\na"_s << QStringList{QString(), QString(), u"a"_s}
                                      << LineBreakStyle::CRLF << u"\r\n\r\na"_s;

    // A lone CR or a U+2028 inside a message's string belongs to the message.
    const QString cut = u"msgid \"a"_s;
    // The CR stands within the open quotes, so it ends no line and does not count for the style
    // either: LF is the sole break, not one part of a mix.
    QTest::newRow("lone CR in a string")
        << (cut + u"\rb\"\nmsgstr \"\""_s) << QStringList{cut + u"\rb\""_s, u"msgstr \"\""_s}
        << LineBreakStyle::LF << (cut + u"\rb\"\nmsgstr \"\""_s);
    // A line that starts with a quote continues a message, so the separator in it is content and
    // the style comes from the CR LF breaks alone.
    QTest::newRow("line separator in a continuation string")
        << (u"msgid \"\"\r\n\"a"_s + ls + u"b\"\r\n"_s)
        << QStringList{u"msgid \"\""_s, u"\"a"_s + ls + u"b\""_s, QString()} << LineBreakStyle::CRLF
        << (u"msgid \"\"\r\n\"a"_s + ls + u"b\"\r\n"_s);
    // The text ends before the quote closes, and the CR is still content. With no break found, the
    // style is the CR LF default.
    QTest::newRow("lone CR at the end of an unclosed string")
        << (cut + u"\r"_s) << QStringList{cut + u"\r"_s} << LineBreakStyle::CRLF << (cut + u"\r"_s);
    // The backslash takes away the closing force of the second quote, so the first CR lies inside
    // the string. The quote after x closes it, and the next CR breaks. An obsolete entry after #~
    // follows the same rule.
    QTest::newRow("escaped quote keeps the string open")
        << u"#~ msgstr \"\\\"\rx\"\rmsgid \"\""_s
        << QStringList{u"#~ msgstr \"\\\"\rx\""_s, u"msgid \"\""_s} << LineBreakStyle::CR
        << u"#~ msgstr \"\\\"\rx\"\rmsgid \"\""_s;
    QTest::newRow("CR after a closed string breaks")
        << u"msgid \"a\"\rmsgstr \"b\"\r"_s
        << QStringList{u"msgid \"a\""_s, u"msgstr \"b\""_s, QString()} << LineBreakStyle::CR
        << u"msgid \"a\"\rmsgstr \"b\"\r"_s;
    // Neither a comment nor a line of plain words opens a string, so both CRs break although an
    // unpaired quote stands before each.
    QTest::newRow("quote in a comment or plain text is no string")
        << u"# \"a\rsay \"b\rc"_s << QStringList{u"# \"a"_s, u"say \"b"_s, u"c"_s}
        << LineBreakStyle::CR << u"# \"a\rsay \"b\rc"_s;
    // Only a lone CR or a separator is protected by quotes; CR LF ends the line even while the
    // string is open.
    QTest::newRow("CR LF inside a string still breaks")
        << (cut + u"\r\nb\""_s) << QStringList{cut, u"b\""_s} << LineBreakStyle::CRLF
        << (cut + u"\r\nb\""_s);
}

void TestDocuments::setText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(LineBreakStyle, style);
    QFETCH(QString, fileText);

    TLineList list;
    // SetText must replace what the list held, so this line may not show up in the result.
    list.Add(u"left over"_s);
    list.SetText(text);
    QCOMPARE(LinesOf(list), lines);
    QCOMPARE(list.Style(), style);
    QCOMPARE(list.GetFileText(), fileText);
    // GetText joins with CR LF whatever the style, while GetFileText uses the style: for a and b
    // read with LF, the first gives a CR LF b and the second a LF b.
    QCOMPARE(list.GetText(), lines.join(u"\r\n"_s));

    // The UTF-8 lines of the work list split the same way.
    TUtf8Lines utf8;
    utf8.SetText(text.toUtf8());
    QStringList utf8Lines;
    for (int i = 0; i < utf8.Count(); ++i)
        utf8Lines << utf8.Get(i);
    QCOMPARE(utf8Lines, lines);
}

void TestDocuments::addAndClearKeepStyle()
{
    TLineList list;
    list.SetText(u"a\nb\nc"_s);
    // One call of Add makes one entry, even when the text holds a break, and the style set by
    // SetText stays as it was.
    list.Add(u"msgstr \"x\"\r\n\"y\""_s);
    QCOMPARE(list.Style(), LineBreakStyle::LF);
    // A line added on its own keeps its breaks, in the lines and in the file text.
    QCOMPARE(list.GetFileText(), u"a\nb\nc\nmsgstr \"x\"\r\n\"y\""_s);
    // Clear takes the lines away but not the style, so lines added later are still joined with LF.
    list.Clear();
    QCOMPARE(list.Style(), LineBreakStyle::LF);
    QCOMPARE(list.GetFileText(), QString());
}

void TestDocuments::emptiness_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("empty");
    QTest::newRow("no line") << QStringList() << true;
    // A list with one empty line has the same text as a list without lines, so both count as
    // empty. Two empty lines have a break between them and do not.
    QTest::newRow("one empty line") << QStringList{QString()} << true;
    QTest::newRow("two empty lines") << QStringList{QString(), QString()} << false;
    QTest::newRow("one line") << QStringList{u"a"_s} << false;
}

void TestDocuments::emptiness()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, empty);
    const TLineList list = Lines(lines);
    QCOMPARE(list.IsEmpty(), empty);
    QCOMPARE(list.GetText().isEmpty(), empty);
}

void TestDocuments::looksLikeUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("withBom");

    QTest::newRow("empty") << QByteArray() << false << false;
    // Plain ASCII gives no sign of UTF-8, so the answer is false even though the bytes would be
    // valid.
    QTest::newRow("ASCII only") << QByteArray("msgid \"\"\n") << false << false;
    QTest::newRow("mark alone") << QByteArray::fromHex("efbbbf") << true << true;
    // The mark decides by itself: E9 61 after it is not valid UTF-8, yet the answer stays true.
    QTest::newRow("mark before Latin-1") << QByteArray::fromHex("efbbbfe961") << true << true;
    QTest::newRow("half a mark") << QByteArray::fromHex("efbb") << false << false;
    QTest::newRow("continuation first") << QByteArray::fromHex("6180") << false << false;
    // C0 and C1 could only start overlong forms of ASCII characters, so no sequence begins with
    // them.
    QTest::newRow("overlong C1") << QByteArray::fromHex("c1bf") << false << false;
    QTest::newRow("C3 A9") << QByteArray::fromHex("61c3a962") << true << false;
    // C3 takes one continuation byte. A second one makes the run longer than the lead byte allows,
    // and the whole run is refused.
    QTest::newRow("C3 A9 A9, run too long") << QByteArray::fromHex("c3a9a9") << false << false;
    QTest::newRow("C3 at the end") << QByteArray::fromHex("61c3") << false << false;
    QTest::newRow("Latin-1 e-acute before a letter")
        << QByteArray::fromHex("636166e973") << false << false;
    // After E0 the second byte must be A0 or higher; 80 in the next row would spell a character
    // that fits in fewer bytes.
    QTest::newRow("E0 A0 80") << QByteArray::fromHex("e0a080") << true << false;
    QTest::newRow("E0 80 80, overlong") << QByteArray::fromHex("e08080") << false << false;
    QTest::newRow("E2 82 AC") << QByteArray::fromHex("e282ac") << true << false;
    QTest::newRow("E2 82, cut") << QByteArray::fromHex("e28261") << false << false;
    // U+D7FF, the last character before the surrogates. After ED a second byte of A0 or more would
    // encode a surrogate.
    QTest::newRow("ED 9F BF") << QByteArray::fromHex("ed9fbf") << true << false;
    QTest::newRow("ED A0 80, surrogate") << QByteArray::fromHex("eda080") << false << false;
    QTest::newRow("F0 9F 98 80") << QByteArray::fromHex("f09f9880") << true << false;
    QTest::newRow("F0 8F BF BF, overlong") << QByteArray::fromHex("f08fbfbf") << false << false;
    QTest::newRow("F1 80 80 80") << QByteArray::fromHex("f1808080") << true << false;
    QTest::newRow("F1 80 80 80 80, run too long")
        << QByteArray::fromHex("f180808080") << false << false;
    // U+10FFFF, the highest code point; F4 followed by 90 would go past it.
    QTest::newRow("F4 8F BF BF") << QByteArray::fromHex("f48fbfbf") << true << false;
    QTest::newRow("F4 90 80 80, beyond U+10FFFF")
        << QByteArray::fromHex("f4908080") << false << false;
    QTest::newRow("F5") << QByteArray::fromHex("f5808080") << false << false;
    QTest::newRow("FF FE, UTF-16 mark") << QByteArray::fromHex("fffe6100") << false << false;
    // The FF after the good sequence is not looked at. Such bytes are left to the decoder, which
    // keeps them as escapes.
    QTest::newRow("only the first sequence counts")
        << QByteArray::fromHex("c3a9ff") << true << false;

    // Two bytes short of the window, so that C3 A9 fills its last two places exactly. The rows
    // below push the sequence on by one byte and by two.
    const QByteArray ascii(Utf8TestWindow - 2, 'a');
    QTest::newRow("sequence ends the window")
        << ascii + QByteArray::fromHex("c3a9") << true << false;
    // C3 is now the last byte of the window and A9 lies outside it, so the sequence counts as cut.
    QTest::newRow("sequence cut by the window")
        << ascii + QByteArray::fromHex("61c3a9") << false << false;
    QTest::newRow("first non-ASCII beyond the window")
        << ascii + QByteArray::fromHex("6161c3a9") << false << false;
}

void TestDocuments::looksLikeUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(bool, withBom);
    // Starts as the opposite of the expected value, so a call that leaves the flag unset fails the
    // check below.
    bool bom = !withBom;
    QCOMPARE(LooksLikeUtf8(bytes, bom), utf8);
    QCOMPARE(bom, withBom);
}

// The decoder and the UTF-8 test read one table of well-formed sequences: at each edge of its
// rows, a sequence is one character, or each of its bytes is kept as an escape, and writing the
// text back gives the bytes.
void TestDocuments::decodeUtf8Sequences_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("wellFormed");

    // The hex text serves as both the bytes and the row name. Valid and refused sequences meet at
    // the edges: ed9fbf is the last before the surrogates, eda080 the first of them.
    const std::pair<const char*, bool> sequences[] = {
        {"c280", true},      {"dfbf", true},     {"c1bf", false},    {"c2c0", false},
        {"e0a080", true},    {"e09fbf", false},  {"e18080", true},   {"ecbfbf", true},
        {"ed9fbf", true},    {"eda080", false},  {"edbfbf", false},  {"ee8080", true},
        {"efbfbf", true},    {"ef80c0", false},  {"f0908080", true}, {"f08fbfbf", false},
        {"f1808080", true},  {"f3bfbfbf", true}, {"f48fbfbf", true}, {"f4908080", false},
        {"f5808080", false}, {"f18080", false},
    };
    for (const auto& [hex, wellFormed] : sequences)
        QTest::newRow(hex) << QByteArray::fromHex(hex) << wellFormed;
}

void TestDocuments::decodeUtf8Sequences()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, wellFormed);
    QString expected;
    // Qt's own decoder gives the expected character for a good sequence. For a bad one it would
    // put U+FFFD, so the escapes are built by hand.
    if (wellFormed) {
        expected = QString::fromUtf8(bytes);
    } else {
        // Without the cast, a byte above 7F could be negative where char is signed and would give
        // the wrong escape.
        for (const char byte : std::as_const(bytes))
            expected += Escaped(uchar(byte));
    }
    const QString text = DecodeText(bytes, TextEncoding::UTF8);
    QCOMPARE(text, expected);
    // Called without the third argument, EncodeText restores the escaped bytes, so even ill-formed
    // input comes back unchanged.
    QCOMPARE(EncodeText(text, TextEncoding::UTF8), bytes);
    bool withBom = false;
    // Each row is one sequence with no ASCII before it, so the test of the first sequence and the
    // decoder must agree.
    QCOMPARE(LooksLikeUtf8(bytes, withBom), wellFormed);
}

void TestDocuments::fixtures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("withBom");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("saved");

    // For files that do not come back as they were: a mark is left out, mixed breaks are made
    // alike, or an odd byte is dropped.
    auto row = [](const char* name, const QByteArray& bytes, TextEncoding encoding, bool withBom,
                  const QStringList& lines, const QByteArray& saved) {
        QTest::newRow(name) << bytes << encoding << withBom << lines << saved;
    };
    // For files that must be saved as the bytes they were read from. They carry no mark, since
    // fixtures() saves without one.
    auto same = [&row](const char* name, const QByteArray& bytes, TextEncoding encoding,
                       const QStringList& lines) {
        row(name, bytes, encoding, false, lines, bytes);
    };
    using enum TextEncoding;

    same("ASCII only", "msgid \"a\"\r\nmsgstr \"\"\r\n", Ansi,
         {u"msgid \"a\""_s, u"msgstr \"\""_s, QString()});
    const QByteArray a16000(16000, 'a');
    // The é on the second line settles UTF-8; the FF on the third is ill-formed and is kept as an
    // escape.
    same("UTF-8 without mark, first non-ASCII inside the window",
         a16000 + QByteArray::fromHex("0a c3a9 0a ff"), UTF8,
         {QString(a16000.size(), u'a'), u"é"_s, Escaped(0xFF)});
    const QByteArray a16384(Utf8TestWindow, 'a');
    // With the whole window plain ASCII, the file is taken as Windows-1252 and C3 A9 is read as
    // two characters, Ã and ©. Both map back to their own bytes, so saving loses nothing.
    same("UTF-8 without mark, first non-ASCII beyond the window",
         a16384 + QByteArray::fromHex("c3a9"), Ansi, {QString(a16384.size(), u'a') + u"Ã©"_s});
    same("Latin-1 e-acute before a letter", QByteArray::fromHex("636166e973"), Ansi, {u"cafés"_s});
    row("UTF-8 with mark", QByteArray::fromHex("efbbbf 61c3a9 0a 62"), UTF8, true,
        {u"aé"_s, u"b"_s}, QByteArray::fromHex("61c3a9 0a 62"));
    row("UTF-16 LE with mark", QByteArray::fromHex("fffe 6100 0d000a00 e900 ac20"), UTF16LE, true,
        {u"a"_s, u"é€"_s}, QByteArray::fromHex("6100 0d000a00 e900 ac20"));
    row("UTF-16 BE with mark", QByteArray::fromHex("feff 0061 000a 00e9 20ac"), UTF16BE, true,
        {u"a"_s, u"é€"_s}, QByteArray::fromHex("0061 000a 00e9 20ac"));
    row("UTF-16 LE surrogate pair", QByteArray::fromHex("fffe 3dd8 00de"), UTF16LE, true,
        {u"\U0001F600"_s}, QByteArray::fromHex("3dd8 00de"));
    // The mark is no part of the text, so nothing is left and the list has no line.
    row("UTF-16 mark only", QByteArray::fromHex("fffe"), UTF16LE, true, {}, QByteArray());
    same("empty file", QByteArray(), Ansi, {});
    same("one byte", "a", Ansi, {u"a"_s});
    same("one non-ASCII byte", QByteArray::fromHex("e9"), Ansi, {u"é"_s});
    // The single byte 62 at the end makes no UTF-16 unit. It is dropped on loading, so it is
    // missing from the saved bytes too.
    row("UTF-16 LE odd tail", QByteArray::fromHex("fffe 6100 62"), UTF16LE, true, {u"a"_s},
        QByteArray::fromHex("6100"));
    row("UTF-16 BE odd tail", QByteArray::fromHex("feff 0061 00"), UTF16BE, true, {u"a"_s},
        QByteArray::fromHex("0061"));
    same("CR LF with final break", QByteArray::fromHex("610d0a620d0a"), Ansi,
         {u"a"_s, u"b"_s, QString()});
    same("LF", QByteArray::fromHex("610a62"), Ansi, {u"a"_s, u"b"_s});
    same("CR", QByteArray::fromHex("610d62"), Ansi, {u"a"_s, u"b"_s});
    row("mixed breaks saved as CR LF", QByteArray::fromHex("610d0a620a63"), Ansi, false,
        {u"a"_s, u"b"_s, u"c"_s}, QByteArray::fromHex("610d0a620d0a63"));
    row("LF CR gives three lines", QByteArray::fromHex("610a0d62"), Ansi, false,
        {u"a"_s, QString(), u"b"_s}, QByteArray::fromHex("610d0a0d0a62"));
    same("Windows-1252 euro and curly quotes", QByteArray::fromHex("93 80 94 20 91 61 92 85 0d0a"),
         Ansi, {u"“€” ‘a’…"_s, QString()});
    // Windows-1252 assigns no character to these five bytes. Each is read as the control character
    // of the same number, which lets it be written back unchanged.
    same("Windows-1252 unassigned bytes", QByteArray::fromHex("81 8d 8f 90 9d"), Ansi,
         {u"\u0081\u008d\u008f\u0090\u009d"_s});
    // In UTF-8 the separator is the three bytes E2 80 A8. It breaks the lines here and is written
    // again as the style of the file.
    same("UTF-8 line separator", QByteArray::fromHex("61 e280a8 62 e280a8"), UTF8,
         {u"a"_s, u"b"_s, QString()});
    // Every byte of a bad or cut sequence gets its own escape, and a cut sequence does not swallow
    // the LF after it, so the four breaks still give five lines.
    same("ill-formed UTF-8 after a good sequence",
         QByteArray::fromHex("c3a9 0a ff 61 e9 0a eda080 c3 0a f09f98 0a e282"), UTF8,
         {u"é"_s, Escaped(0xFF) + u"a"_s + Escaped(0xE9),
          Escaped(0xED) + Escaped(0xA0) + Escaped(0x80) + Escaped(0xC3),
          Escaped(0xF0) + Escaped(0x9F) + Escaped(0x98), Escaped(0xE2) + Escaped(0x82)});
}

void TestDocuments::fixtures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(bool, withBom);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, saved);

    const QString file = Path(u"fixture.po"_s);
    WriteBytes(file, bytes);
    const TDetectedEncoding detected = DetectEncoding(file);
    QCOMPARE(detected.Encoding, encoding);
    QCOMPARE(detected.WithBOM, withBom);

    TLineList list;
    list.Add(u"left over"_s);
    // LoadDocument returns whether it found a mark, and it must agree with what DetectEncoding
    // reported. It also has to drop the line left over in the list.
    QCOMPARE(LoadDocument(list, file, encoding), withBom);
    QCOMPARE(LinesOf(list), lines);

    const QString copy = Path(u"copy.po"_s);
    // The last argument asks for no mark, which is why the expected bytes of the marked fixtures
    // lack it.
    SaveDocument(list, copy, encoding, false);
    QCOMPARE(ReadBytes(copy).toHex(' '), saved.toHex(' '));
    // UTF-16 is known only by its mark, which saving never writes.
    if (encoding == TextEncoding::UTF16LE || encoding == TextEncoding::UTF16BE)
        QCOMPARE(DetectEncoding(copy).Encoding, TextEncoding::Ansi);
}

void TestDocuments::sourceSavedWithItsMark_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QString text = u"msgid \"m\"\nmsgstr \"é\""_s;
    QTest::newRow("UTF-16 LE") << Utf16WithMark(text, false);
    QTest::newRow("UTF-16 BE") << Utf16WithMark(text, true);
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBFmsgid \"m\"\nmsgstr \"\xC3\xA9\"");
    QTest::newRow("UTF-8 without mark") << QByteArray("msgid \"m\"\nmsgstr \"\xC3\xA9\"");
    QTest::newRow("Windows-1252") << QByteArray("msgid \"m\"\nmsgstr \"\xE9\"");
}

// Opened and saved unchanged, a source keeps its bytes, mark included: without it a UTF-16
// file would read back as Windows-1252.
void TestDocuments::sourceSavedWithItsMark()
{
    QFETCH(QByteArray, bytes);

    const QString file = Path(u"marked.po"_s);
    WriteBytes(file, bytes);
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(file);
    // Remembered so that reopening can show the saved file is still recognised, not just equal in
    // bytes.
    const TextEncoding encoding = session.FSourceEncoding;

    session.actSaveSourceExecute();
    QCOMPARE(ReadBytes(file).toHex(' '), bytes.toHex(' '));
    session.FileOpen1Accept(file);
    QCOMPARE(session.FSourceEncoding, encoding);
    QCOMPARE(LinesOf(host.Source), (QStringList{u"msgid \"m\""_s, u"msgstr \"é\""_s}));
}

void TestDocuments::catalogueInEveryUnicodeEncoding_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::newRow("UTF-8") << TextEncoding::UTF8;
    QTest::newRow("UTF-16 LE") << TextEncoding::UTF16LE;
    QTest::newRow("UTF-16 BE") << TextEncoding::UTF16BE;
}

void TestDocuments::catalogueInEveryUnicodeEncoding()
{
    QFETCH(TextEncoding, encoding);
    const QString catalogue = QStringLiteral(QB_TEST_DATA_DIR "/diffutils.es.po");
    const QByteArray original = ReadBytes(catalogue);
    QCOMPARE(DetectEncoding(catalogue).Encoding, TextEncoding::UTF8);
    TLineList lines;
    QVERIFY(!LoadDocument(lines, catalogue, TextEncoding::UTF8));
    // Each LF ends one line and starts another, so n breaks give n + 1 lines.
    QCOMPARE(lines.Count(), original.count('\n') + 1);
    QCOMPARE(lines.Style(), LineBreakStyle::LF);

    // With a mark (which no command writes) the file is found again in its encoding.
    const QString converted = Path(u"converted.po"_s);
    // The mark is asked for here because detection knows UTF-16 by nothing else.
    SaveDocument(lines, converted, encoding, true);
    const TDetectedEncoding detected = DetectEncoding(converted);
    QCOMPARE(detected.Encoding, encoding);
    QVERIFY(detected.WithBOM);
    TLineList again;
    QVERIFY(LoadDocument(again, converted, encoding));
    QCOMPARE(LinesOf(again), LinesOf(lines));
    QCOMPARE(again.Style(), LineBreakStyle::LF);

    const QString back = Path(u"back.po"_s);
    SaveDocument(again, back, TextEncoding::UTF8, false);
    // Back in UTF-8 without a mark, the catalogue must equal the original, so neither conversion
    // nor the LF style may lose anything on the way.
    QCOMPARE(ReadBytes(back), original);
}

void TestDocuments::encodingOfAwkwardText()
{
    // A high and a low surrogate with a letter between them, so that they cannot join into one
    // character.
    const QString lone = QString(QChar(char16_t(0xD83D))) + u"a"_s + QChar(char16_t(0xDE00));
    // Characters outside the code page and lone surrogates become the converter's substitute.
    QCOMPARE(TAnsiCodec::CodePageName(), "windows-1252");
    // 1A is the substitute, one for each character that has no place in the code page: Ā, 中 and
    // the two surrogates. The euro sign has a place, 80.
    QCOMPARE(EncodeText(u"€ Ā 中 "_s + lone, TextEncoding::Ansi).toHex(' '),
             QByteArray::fromHex("80 20 1a 20 1a 20 1a 61 1a").toHex(' '));
    // UTF-16 writes every unit as it stands, so a UTF-16 source keeps them.
    QCOMPARE(EncodeText(lone, TextEncoding::UTF16BE), QByteArray::fromHex("d83d 0061 de00"));
    QCOMPARE(DecodeText(QByteArray::fromHex("d83d 0061 de00"), TextEncoding::UTF16BE), lone);
    // UTF-8 has no form for them: U+FFFD, except the escaped bytes when asked to restore them.
    const QString text = lone + Escaped(0xE9);
    // Both surrogates become EF BF BD, while the escape at the end returns to the single byte E9.
    QCOMPARE(EncodeText(text, TextEncoding::UTF8, TEscapedBytes::Restore).toHex(' '),
             QByteArray::fromHex("efbfbd 61 efbfbd e9").toHex(' '));
    // With Replace the escape is treated like the surrogates, so the output holds valid UTF-8
    // throughout.
    QCOMPARE(EncodeText(text, TextEncoding::UTF8, TEscapedBytes::Replace).toHex(' '),
             QByteArray::fromHex("efbfbd 61 efbfbd efbfbd").toHex(' '));
    // The same two surrogates side by side form a proper pair and are written as one sequence of
    // four bytes.
    QCOMPARE(EncodeText(u"\U0001F600"_s, TextEncoding::UTF8), QByteArray::fromHex("f09f9880"));
}

void TestDocuments::headerCharset_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<bool>("withBom");
    QTest::addColumn<QStringList>("lines");     // lines the source editor must hold
    QTest::addColumn<QString>("added");         // put in place of the last, empty, line
    QTest::addColumn<QByteArray>("addedBytes"); // what the saved file then ends with
    using enum TextEncoding;

    // A missing data file does not stop the table: ReadBytes then returns a placeholder text, and
    // the row fails later, in the comparisons.
    auto fixture = [](const char* name) {
        return ReadBytes(QStringLiteral(QB_TEST_DATA_DIR "/") + QLatin1StringView(name));
    };
    // The header comes after a comment, so it does not start the file. Rows add their own lines
    // after it and end with a break, which leaves the empty last line that the test fills in.
    auto header = [](const QByteArray& charset) -> QByteArray {
        return "# A comment before the header.\n"
               "msgid \"\"\n"
               "msgstr \"\"\n"
               "\"Project-Id-Version: sample 1.0\\n\"\n"
               "\"Content-Type: text/plain; charset=" +
               charset + "\\n\"\n\n";
    };

    // The encoding is Ansi, but the charset beside it decides how bytes are read. Thus Łódź ends
    // the file as A3 F3 64 BC, in ISO-8859-2.
    QTest::newRow("ISO-8859-2") << fixture("charset.iso-8859-2.po") << Ansi
                                << QByteArray("ISO-8859-2") << false
                                << QStringList{u"# Zażółć gęślą jaźń."_s, u"msgstr \"Zakończ\""_s,
                                               u"msgstr[2] \"Usunięto %d plików\""_s}
                                << u"# Łódź"_s << QByteArray::fromHex("2320 a3f364bc");
    QTest::newRow("KOI8-R") << fixture("charset.koi8-r.po") << Ansi << QByteArray("KOI8-R") << false
                            << QStringList{u"# Съешь же ещё этих мягких французских булок."_s,
                                           u"msgstr \"Выход\""_s}
                            << u"# Ёжик"_s << QByteArray::fromHex("2320 b3d6c9cb");
    // A charset with two bytes for each of these characters: the three of 日本語 are written as C6
    // FC, CB DC and B8 EC.
    QTest::newRow("EUC-JP") << fixture("charset.euc-jp.po") << Ansi << QByteArray("EUC-JP") << false
                            << QStringList{u"# いろはにほへと　ちりぬるを。"_s,
                                           u"msgstr \"終了\""_s}
                            << u"# 日本語"_s << QByteArray::fromHex("2320 c6fccbdcb8ec");
    // The UTF-8 test looks at the first 16 KB only; the header speaks for the whole file.
    QTest::newRow("UTF-8, first non-ASCII beyond the window")
        << header("UTF-8") + "# " + QByteArray(Utf8TestWindow, 'a') + "\n# caf\xC3\xA9\n"
        << UTF8 << QByteArray() << false << QStringList{u"# café"_s} << u"# ü"_s
        << QByteArray::fromHex("2320 c3bc");
    // ISO-8859-1 has C1 controls where Windows-1252 has the euro sign and quotes.
    QTest::newRow("ISO-8859-1 by another name")
        << header("latin1") + "# caf\xE9 \x80\n"
        << Ansi << QByteArray("latin1") << false << QStringList{u"# café \u0080"_s} << u"# ü"_s
        << QByteArray::fromHex("2320 fc");
    // The field is spread over two strings, with the charset in the second, so the strings must be
    // joined before the name can be found.
    QTest::newRow("header strings split, CR LF breaks")
        << QByteArray("msgid \"\"\r\nmsgstr \"\"\r\n\"Content-Type: text/plain; \"\r\n"
                      "\"charset=KOI8-R\\n\"\r\n\r\n# \xB3\xD6\r\n")
        << Ansi << QByteArray("KOI8-R") << false << QStringList{u"# Ёж"_s} << u"# Ёжик"_s
        << QByteArray::fromHex("2320 b3d6c9cb");
    // The comment is longer than the window of the UTF-8 test, so the search for the header may
    // not stop where that test does.
    QTest::newRow("header after 20 KB of comments")
        << "# " + QByteArray(20000, 'x') + '\n' + header("KOI8-R") + "# \xB3\xD6\n"
        << Ansi << QByteArray("KOI8-R") << false << QStringList{u"# Ёж"_s} << u"# Ёжик"_s
        << QByteArray::fromHex("2320 b3d6c9cb");
    // Bytes that the charset does not map are kept, as ill-formed UTF-8 is.
    QTest::newRow("bytes not of the charset kept")
        << header("EUC-JP") + "# \xFF\xA4\xA2\n"
        << Ansi << QByteArray("EUC-JP") << false << QStringList{u"# "_s + Escaped(0xFF) + u"あ"_s}
        << u"# 日本語"_s << QByteArray::fromHex("2320 c6fccbdcb8ec");

    // Where the header names no charset that tells more, the mark and the UTF-8 test decide.
    QTest::newRow("template placeholder, UTF-8 text")
        << header("CHARSET") + "# caf\xC3\xA9\n"
        << UTF8 << QByteArray() << false << QStringList{u"# café"_s} << u"# €"_s
        << QByteArray::fromHex("2320 e282ac");
    // CHARSET is the placeholder of a new template and names nothing. E9 before a line end is no
    // UTF-8 sequence, so Windows-1252 is chosen.
    QTest::newRow("template placeholder, Windows-1252 text")
        << header("CHARSET") + "# caf\xE9\n"
        << Ansi << QByteArray() << false << QStringList{u"# café"_s} << u"# €"_s
        << QByteArray::fromHex("2320 80");
    // The text goes beyond the ASCII it claims, so the name is ignored, the charset stays empty
    // and C3 A9 decides for UTF-8.
    QTest::newRow("US-ASCII named, UTF-8 text")
        << header("ASCII") + "# caf\xC3\xA9\n"
        << UTF8 << QByteArray() << false << QStringList{u"# café"_s} << u"# €"_s
        << QByteArray::fromHex("2320 e282ac");
    // A header that can be read byte by byte cannot be in UTF-16, so the name is set aside and the
    // bytes decide.
    QTest::newRow("charset that is no superset of ASCII named")
        << header("UTF-16") + "# caf\xE9\n"
        << Ansi << QByteArray() << false << QStringList{u"# café"_s} << u"# €"_s
        << QByteArray::fromHex("2320 80");
    // An entry with a context is not the header even when its msgid is empty, so the KOI8-R in it
    // has no effect.
    QTest::newRow("no header: the first entry has a context")
        << QByteArray("msgctxt \"c\"\nmsgid \"\"\nmsgstr \"Content-Type: text/plain; "
                      "charset=KOI8-R\\n\"\n# caf\xE9\n")
        << Ansi << QByteArray() << false << QStringList{u"# café"_s} << u"# €"_s
        << QByteArray::fromHex("2320 80");
    // The mark outranks the header: C5 82 is read as ł in UTF-8, and no charset is reported.
    QTest::newRow("mark before a header that names another charset")
        << "\xEF\xBB\xBF" + header("ISO-8859-2") + "# \xC5\x82\n"
        << UTF8 << QByteArray() << true << QStringList{u"# ł"_s} << u"# €"_s
        << QByteArray::fromHex("2320 e282ac");
}

// A catalogue is read in the charset its header names, as gettext reads it, and saved back in
// it: byte for byte when nothing changed, and an edit in that charset.
void TestDocuments::headerCharset()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, charset);
    QFETCH(bool, withBom);
    QFETCH(QStringList, lines);
    QFETCH(QString, added);
    QFETCH(QByteArray, addedBytes);

    const QString file = Path(u"charset.po"_s);
    WriteBytes(file, bytes);
    const TDetectedEncoding detected = DetectEncoding(file);
    QCOMPARE(detected.Encoding, encoding);
    QCOMPARE(detected.Charset, charset);
    QCOMPARE(detected.WithBOM, withBom);

    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(file);
    QCOMPARE(session.FSourceEncoding, encoding);
    QCOMPARE(session.FSourceCharset, charset);
    const QStringList read = LinesOf(host.Source);
    // The rows list a few telling lines, not the whole file, so the check asks for their presence
    // and not for equality.
    for (const QString& line : lines)
        QVERIFY2(read.contains(line), qPrintable(line));

    // The first save comes before any edit and must give back the bytes of the file, a mark
    // included.
    session.actSaveSourceExecute();
    QCOMPARE(ReadBytes(file).toHex(' '), bytes.toHex(' '));

    // The fixtures must end with a break. The edit then takes the place of the empty last line,
    // and the new file is the old bytes followed by the added ones.
    QVERIFY(read.last().isEmpty());
    ReplaceLine(host.Source, host.Source.Count() - 1, added);
    session.actSaveSourceExecute();
    QCOMPARE(ReadBytes(file).toHex(' '), (bytes + addedBytes).toHex(' '));
    // Reading the file once more shows that the edit was written in the charset the header names,
    // and not just as the expected bytes.
    session.FileOpen1Accept(file);
    QCOMPARE(LinesOf(host.Source).last(), added);
}

// Supplies the main function that runs the test slots, with a core application instead of a GUI
// one, so no display is needed.
QTEST_GUILESS_MAIN(TestDocuments)
