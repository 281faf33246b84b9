#include "base/Errors.h"
#include "common/TranslationRequests.h"
#include "files/DocumentFile.h"
#include "session/DocumentSession.h"
#include "TestSupport.h"
#include "text/AnsiCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineBreakStyle)

namespace {
QString Escaped(uchar byte)
{
    return QString(QChar(char16_t(0xDC00 + byte)));
}

QString FullPath(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// The message of the EQuillbridgeError that call raises, of type E; empty when none.
template <typename E, typename Call> QString MessageOf(Call call)
{
    try {
        call();
    } catch (const E& error) {
        return error.Message();
    }
    return {};
}

// What a failed save must leave: the old file's bytes and no temporary file beside it.
QStringList FolderContents(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

class TestDocuments : public QObject
{
    Q_OBJECT

private slots:
    void setText_data();
    void setText();
    void lineOperationsKeepStyle();
    void emptiness_data();
    void emptiness();

    void looksLikeUtf8_data();
    void looksLikeUtf8();

    void fixtures_data();
    void fixtures();
    void sourceSavedWithItsMark_data();
    void sourceSavedWithItsMark();
    void catalogueInEveryUnicodeEncoding_data();
    void catalogueInEveryUnicodeEncoding();
    void encodingOfAwkwardText();

    void openSetsTheState();
    void openFailureKeepsTheState_data();
    void openFailureKeepsTheState();
    void shortReadKeepsTheState();
    void saveSourceToItsFile();
    void saveSourceWithoutFileAsksOnce();
    void namesBeyondTheCodePage();
    void saveDestinationAsUtf8WithCrLf();
    void destinationOfIllFormedSourceIsWellFormed();
    void saveFailureKeepsCommandEnabled_data();
    void saveFailureKeepsCommandEnabled();
    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();

private:
    QTemporaryDir FDir;
    QString Path(const QString& name) const { return FDir.filePath(name); }
};

void TestDocuments::setText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<LineBreakStyle>("style");
    QTest::addColumn<QString>("fileText");

    const QString ls(QChar(0x2028));
    QTest::newRow("empty text, no line")
        << QString() << QStringList() << LineBreakStyle::CRLF << QString();
    QTest::newRow("one line, no break")
        << u"a"_s << QStringList{u"a"_s} << LineBreakStyle::CRLF << u"a"_s;
    QTest::newRow("CR LF with final break")
        << u"a\r\nb\r\n"_s << QStringList{u"a"_s, u"b"_s, QString()} << LineBreakStyle::CRLF
        << u"a\r\nb\r\n"_s;
    QTest::newRow("CR LF without final break")
        << u"a\r\nb"_s << QStringList{u"a"_s, u"b"_s} << LineBreakStyle::CRLF << u"a\r\nb"_s;
    QTest::newRow("LF only") << u"a\nb"_s << QStringList{u"a"_s, u"b"_s} << LineBreakStyle::LF
                             << u"a\nb"_s;
    QTest::newRow("CR only") << u"a\rb\r"_s << QStringList{u"a"_s, u"b"_s, QString()}
                             << LineBreakStyle::CR << u"a\rb\r"_s;
    QTest::newRow("mixed CR LF and LF") << u"a\r\nb\nc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s}
                                        << LineBreakStyle::CRLF << u"a\r\nb\r\nc"_s;
    QTest::newRow("mixed CR and LF") << u"a\rb\nc"_s << QStringList{u"a"_s, u"b"_s, u"c"_s}
                                     << LineBreakStyle::CRLF << u"a\r\nb\r\nc"_s;
    QTest::newRow("LF CR is two breaks") << u"a\n\rb"_s << QStringList{u"a"_s, QString(), u"b"_s}
                                         << LineBreakStyle::CRLF << u"a\r\n\r\nb"_s;
    QTest::newRow("line separator") << (u"a"_s + ls + u"b"_s) << QStringList{u"a"_s, u"b"_s}
                                    << LineBreakStyle::LineSeparator << (u"a"_s + ls + u"b"_s);
    QTest::newRow("line separator then CR LF is one break")
        << (u"a"_s + ls + u"\r\nb\nc"_s) << QStringList{u"a"_s, u"b"_s, u"c"_s}
        << LineBreakStyle::LineSeparator << (u"a"_s + ls + u"b"_s + ls + u"c"_s);
    QTest::newRow("only a break") << u"\n"_s << QStringList{QString(), QString()}
                                  << LineBreakStyle::LF << u"\n"_s;
    QTest::newRow("empty lines kept") << u"\r\n\r\na"_s << QStringList{QString(), QString(), u"a"_s}
                                      << LineBreakStyle::CRLF << u"\r\n\r\na"_s;
}

void TestDocuments::setText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(LineBreakStyle, style);
    QFETCH(QString, fileText);

    TLineList list;
    list.Add(u"left over"_s);
    list.SetText(text);
    QCOMPARE(list.Lines(), lines);
    QCOMPARE(list.Style(), style);
    QCOMPARE(list.GetFileText(), fileText);
    QCOMPARE(list.GetText(), lines.join(u"\r\n"_s));
}

void TestDocuments::lineOperationsKeepStyle()
{
    TLineList list;
    list.SetText(u"a\nb\nc"_s);
    list.Add(u"msgstr \"x\"\r\n\"y\""_s);
    list.Insert(0, u"first"_s);
    list.Put(1, u"A"_s);
    list.Delete(2);
    QCOMPARE(list.Style(), LineBreakStyle::LF);
    // A line added on its own keeps its breaks, in the lines and in the file text.
    QCOMPARE(list.GetFileText(), u"first\nA\nc\nmsgstr \"x\"\r\n\"y\""_s);
    list.Clear();
    QCOMPARE(list.Style(), LineBreakStyle::LF);
    QCOMPARE(list.GetFileText(), QString());
}

void TestDocuments::emptiness_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("empty");
    QTest::newRow("no line") << QStringList() << true;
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
    QTest::newRow("ASCII only") << QByteArray("msgid \"\"\n") << false << false;
    QTest::newRow("mark alone") << QByteArray::fromHex("efbbbf") << true << true;
    QTest::newRow("mark before Latin-1") << QByteArray::fromHex("efbbbfe961") << true << true;
    QTest::newRow("half a mark") << QByteArray::fromHex("efbb") << false << false;
    QTest::newRow("continuation first") << QByteArray::fromHex("6180") << false << false;
    QTest::newRow("overlong C1") << QByteArray::fromHex("c1bf") << false << false;
    QTest::newRow("C3 A9") << QByteArray::fromHex("61c3a962") << true << false;
    QTest::newRow("C3 A9 A9, run too long") << QByteArray::fromHex("c3a9a9") << false << false;
    QTest::newRow("C3 at the end") << QByteArray::fromHex("61c3") << false << false;
    QTest::newRow("Latin-1 e-acute before a letter")
        << QByteArray::fromHex("636166e973") << false << false;
    QTest::newRow("E0 A0 80") << QByteArray::fromHex("e0a080") << true << false;
    QTest::newRow("E0 80 80, overlong") << QByteArray::fromHex("e08080") << false << false;
    QTest::newRow("E2 82 AC") << QByteArray::fromHex("e282ac") << true << false;
    QTest::newRow("E2 82, cut") << QByteArray::fromHex("e28261") << false << false;
    QTest::newRow("ED 9F BF") << QByteArray::fromHex("ed9fbf") << true << false;
    QTest::newRow("ED A0 80, surrogate") << QByteArray::fromHex("eda080") << false << false;
    QTest::newRow("F0 9F 98 80") << QByteArray::fromHex("f09f9880") << true << false;
    QTest::newRow("F0 8F BF BF, overlong") << QByteArray::fromHex("f08fbfbf") << false << false;
    QTest::newRow("F1 80 80 80") << QByteArray::fromHex("f1808080") << true << false;
    QTest::newRow("F1 80 80 80 80, run too long")
        << QByteArray::fromHex("f180808080") << false << false;
    QTest::newRow("F4 8F BF BF") << QByteArray::fromHex("f48fbfbf") << true << false;
    QTest::newRow("F4 90 80 80, beyond U+10FFFF")
        << QByteArray::fromHex("f4908080") << false << false;
    QTest::newRow("F5") << QByteArray::fromHex("f5808080") << false << false;
    QTest::newRow("FF FE, UTF-16 mark") << QByteArray::fromHex("fffe6100") << false << false;
    QTest::newRow("only the first sequence counts")
        << QByteArray::fromHex("c3a9ff") << true << false;

    const QByteArray ascii(Utf8TestWindow - 2, 'a');
    QTest::newRow("sequence ends the window")
        << ascii + QByteArray::fromHex("c3a9") << true << false;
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
    bool bom = !withBom;
    QCOMPARE(LooksLikeUtf8(bytes, bom), utf8);
    QCOMPARE(bom, withBom);
}

void TestDocuments::fixtures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<bool>("withBom");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("saved");

    auto row = [](const char* name, const QByteArray& bytes, TextEncoding encoding, bool withBom,
                  const QStringList& lines, const QByteArray& saved) {
        QTest::newRow(name) << bytes << encoding << withBom << lines << saved;
    };
    auto same = [&row](const char* name, const QByteArray& bytes, TextEncoding encoding,
                       const QStringList& lines) {
        row(name, bytes, encoding, false, lines, bytes);
    };
    using enum TextEncoding;

    same("ASCII only", "msgid \"a\"\r\nmsgstr \"\"\r\n", Ansi,
         {u"msgid \"a\""_s, u"msgstr \"\""_s, QString()});
    const QByteArray a16000(16000, 'a');
    same("UTF-8 without mark, first non-ASCII inside the window",
         a16000 + QByteArray::fromHex("0a c3a9 0a ff"), UTF8,
         {QString(a16000.size(), u'a'), u"é"_s, Escaped(0xFF)});
    const QByteArray a16384(Utf8TestWindow, 'a');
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
    row("UTF-16 mark only", QByteArray::fromHex("fffe"), UTF16LE, true, {}, QByteArray());
    same("empty file", QByteArray(), Ansi, {});
    same("one byte", "a", Ansi, {u"a"_s});
    same("one non-ASCII byte", QByteArray::fromHex("e9"), Ansi, {u"é"_s});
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
    same("Windows-1252 unassigned bytes", QByteArray::fromHex("81 8d 8f 90 9d"), Ansi,
         {u"\u0081\u008d\u008f\u0090\u009d"_s});
    same("UTF-8 line separator", QByteArray::fromHex("61 e280a8 62 e280a8"), UTF8,
         {u"a"_s, u"b"_s, QString()});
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
    QCOMPARE(LoadDocument(list, file, encoding), withBom);
    QCOMPARE(list.Lines(), lines);

    const QString copy = Path(u"copy.po"_s);
    SaveDocument(list, copy, encoding, false);
    QCOMPARE(ReadBytes(copy).toHex(' '), saved.toHex(' '));
    // UTF-16 is known only by its mark, which saving never writes.
    if (encoding == TextEncoding::UTF16LE || encoding == TextEncoding::UTF16BE)
        QCOMPARE(DetectEncoding(copy).Encoding, TextEncoding::Ansi);
}

void TestDocuments::sourceSavedWithItsMark_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("UTF-16 LE") << QByteArray::fromHex("fffe 6d00 0a00 e900");
    QTest::newRow("UTF-16 BE") << QByteArray::fromHex("feff 006d 000a 00e9");
    QTest::newRow("UTF-8 with mark") << QByteArray::fromHex("efbbbf 6d 0a c3a9");
    QTest::newRow("UTF-8 without mark") << QByteArray::fromHex("6d 0a c3a9");
    QTest::newRow("Windows-1252") << QByteArray::fromHex("6d 0a e9");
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
    const TextEncoding encoding = session.FSourceEncoding;

    session.actSaveSourceExecute();
    QCOMPARE(ReadBytes(file).toHex(' '), bytes.toHex(' '));
    session.FileOpen1Accept(file);
    QCOMPARE(session.FSourceEncoding, encoding);
    QCOMPARE(host.Source.Lines(), (QStringList{u"m"_s, u"é"_s}));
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
    QCOMPARE(lines.Count(), original.count('\n') + 1);
    QCOMPARE(lines.Style(), LineBreakStyle::LF);

    // With a mark (which no command writes) the file is found again in its encoding.
    const QString converted = Path(u"converted.po"_s);
    SaveDocument(lines, converted, encoding, true);
    const TDetectedEncoding detected = DetectEncoding(converted);
    QCOMPARE(detected.Encoding, encoding);
    QVERIFY(detected.WithBOM);
    TLineList again;
    QVERIFY(LoadDocument(again, converted, encoding));
    QCOMPARE(again.Lines(), lines.Lines());
    QCOMPARE(again.Style(), LineBreakStyle::LF);

    const QString back = Path(u"back.po"_s);
    SaveDocument(again, back, TextEncoding::UTF8, false);
    QCOMPARE(ReadBytes(back), original);
}

void TestDocuments::encodingOfAwkwardText()
{
    const QString lone = QString(QChar(char16_t(0xD83D))) + u"a"_s + QChar(char16_t(0xDE00));
    // Characters outside the code page and lone surrogates become the converter's substitute.
    QCOMPARE(TAnsiCodec::CodePageName(), "windows-1252");
    QCOMPARE(EncodeText(u"€ Ā 中 "_s + lone, TextEncoding::Ansi).toHex(' '),
             QByteArray::fromHex("80 20 1a 20 1a 20 1a 61 1a").toHex(' '));
    // UTF-16 writes every unit as it stands, so a UTF-16 source keeps them.
    QCOMPARE(EncodeText(lone, TextEncoding::UTF16BE), QByteArray::fromHex("d83d 0061 de00"));
    QCOMPARE(DecodeText(QByteArray::fromHex("d83d 0061 de00"), TextEncoding::UTF16BE), lone);
    // UTF-8 has no form for them: U+FFFD, except the escaped bytes when asked to restore them.
    const QString text = lone + Escaped(0xE9);
    QCOMPARE(EncodeText(text, TextEncoding::UTF8, TEscapedBytes::Restore).toHex(' '),
             QByteArray::fromHex("efbfbd 61 efbfbd e9").toHex(' '));
    QCOMPARE(EncodeText(text, TextEncoding::UTF8, TEscapedBytes::Replace).toHex(' '),
             QByteArray::fromHex("efbfbd 61 efbfbd efbfbd").toHex(' '));
    QCOMPARE(EncodeText(u"\U0001F600"_s, TextEncoding::UTF8), QByteArray::fromHex("f09f9880"));
}

void TestDocuments::openSetsTheState()
{
    const QString file = Path(u"open.po"_s);
    WriteBytes(file, QByteArray::fromHex("feff 0061 000a 0062"));
    TTestHost host;
    host.Source = Lines({u"typed"_s});
    host.Destination = Lines({u"old translation"_s});
    TDocumentSession session(host);
    session.FDestinationFileName = Path(u"old.po"_s);

    session.FileOpen1Accept(file);
    QCOMPARE(session.FSourceFileName, file);
    QCOMPARE(session.FSourceEncoding, TextEncoding::UTF16BE);
    QCOMPARE(host.Source.Lines(), (QStringList{u"a"_s, u"b"_s}));
    QCOMPARE(host.Source.Style(), LineBreakStyle::LF);
    QCOMPARE(host.Destination.Count(), 0);
    QCOMPARE(session.FDestinationFileName, QString());
    QCOMPARE(host.Calls, (QStringList{u"load"_s, u"clear destination"_s, u"save destination 0"_s,
                                      u"save source 1"_s, u"translate 1"_s}));

    // An empty file still makes Translate available.
    const QString empty = Path(u"empty.po"_s);
    WriteBytes(empty, QByteArray());
    host.Calls.clear();
    host.TranslateEnabled = false;
    session.FileOpen1Accept(empty);
    QCOMPARE(session.FSourceEncoding, TextEncoding::Ansi);
    QVERIFY(host.Source.IsEmpty());
    QCOMPARE(host.TranslateEnabled, std::optional<bool>(true));
}

void TestDocuments::openFailureKeepsTheState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << u"missing.po"_s << u"No such file or directory"_s;
    QTest::newRow("unreadable file") << u"unreadable.po"_s << u"Permission denied"_s;
    QTest::newRow("missing folder") << u"no folder/missing.po"_s << u"No such file or directory"_s;
}

void TestDocuments::openFailureKeepsTheState()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    const QString good = Path(u"good.po"_s);
    WriteBytes(good, QByteArray::fromHex("e9 0a 61"));
    const QString file = Path(name);
    std::optional<TPermissionBitsApply> bitsApply;
    if (name == u"unreadable.po"_s) {
        WriteBytes(file, "msgid \"\"\n");
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        bitsApply.emplace();
        if (QFile(file).open(QIODevice::ReadOnly))
            QSKIP("This system lets the test read a file without read permission");
    }

    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(good);
    host.Destination = Lines({u"translation"_s});
    session.FDestinationFileName = Path(u"destination.po"_s);
    host.Calls.clear();

    const QString message = MessageOf<EFOpenError>([&] { session.FileOpen1Accept(file); });
    QCOMPARE(message, u"Cannot open file \"%1\". %2"_s.arg(FullPath(file), reason));
    QCOMPARE(session.FSourceFileName, good);
    QCOMPARE(session.FSourceEncoding, TextEncoding::Ansi);
    QCOMPARE(session.FDestinationFileName, Path(u"destination.po"_s));
    QCOMPARE(host.Source.Lines(), (QStringList{u"é"_s, u"a"_s}));
    QCOMPARE(host.Destination.Lines(), QStringList{u"translation"_s});
    QCOMPARE(host.Calls, QStringList());
}

void TestDocuments::shortReadKeepsTheState()
{
    // Attribute files of sysfs promise a page but give only their few bytes.
    const QString file = u"/sys/devices/system/cpu/online"_s;
    if (QFileInfo(file).size() <= ReadBytes(file).size())
        QSKIP("No file here is shorter than its size says");

    const QString good = Path(u"good.po"_s);
    WriteBytes(good, QByteArray::fromHex("c3a9"));
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(good);
    host.Calls.clear();

    QCOMPARE(DetectEncoding(file).Encoding, TextEncoding::Ansi);
    QCOMPARE(MessageOf<EReadError>([&] { session.FileOpen1Accept(file); }), u"Stream read error"_s);
    QCOMPARE(session.FSourceFileName, good);
    QCOMPARE(session.FSourceEncoding, TextEncoding::UTF8);
    QCOMPARE(host.Source.Lines(), QStringList{u"é"_s});
    QCOMPARE(host.Calls, QStringList());
}

void TestDocuments::saveSourceToItsFile()
{
    const QString file = Path(u"source.po"_s);
    WriteBytes(file, QByteArray::fromHex("fffe 6100 0a00 e900"));
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(file);
    host.Source.Add(u"€"_s);

    session.actSaveSourceExecute();
    // The mark it was read with comes first again.
    QCOMPARE(ReadBytes(file).toHex(' '),
             QByteArray::fromHex("fffe 6100 0a00 e900 0a00 ac20").toHex(' '));
    QCOMPARE(host.SaveSourceEnabled, std::optional<bool>(false));
    QCOMPARE(host.DialogShown, 0);
}

void TestDocuments::saveSourceWithoutFileAsksOnce()
{
    TTestHost host;
    host.Source = Lines({u"msgid \"é\""_s, u"msgstr \"\""_s});
    host.SaveSourceEnabled = true;
    TDocumentSession session(host);

    session.actSaveSourceExecute();
    QCOMPARE(host.DialogShown, 1);
    QCOMPARE(session.FSourceFileName, QString());
    QCOMPARE(host.SaveSourceEnabled, std::optional<bool>(true));

    const QString file = Path(u"typed.po"_s);
    host.ChosenName = file;
    session.actSaveSourceExecute();
    QCOMPARE(session.FSourceFileName, file);
    QCOMPARE(ReadBytes(file), QByteArray("msgid \"\xC3\xA9\"\r\nmsgstr \"\""));
    QCOMPARE(host.SaveSourceEnabled, std::optional<bool>(false));

    host.Source.Add(u"ü"_s);
    session.actSaveSourceExecute();
    QCOMPARE(host.DialogShown, 2);
    QCOMPARE(ReadBytes(file), QByteArray("msgid \"\xC3\xA9\"\r\nmsgstr \"\"\r\n\xC3\xBC"));
}

void TestDocuments::namesBeyondTheCodePage()
{
    // Windows-1252 holds none of these characters; the paths are used as the system gives them.
    const QString folder = Path(u"каталоги"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString source = folder + u"/中文 Łódź.po"_s;
    WriteBytes(source, "msgid \"a\"\n");
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(source);
    QCOMPARE(session.FSourceFileName, source);
    host.Source.Put(0, u"msgid \"b\""_s);
    session.actSaveSourceExecute();
    QCOMPARE(ReadBytes(source), QByteArray("msgid \"b\"\n"));

    host.Destination = Lines({u"x"_s});
    host.ChosenName = folder + u"/назначение.po"_s;
    session.actSaveDestinationExecute();
    QCOMPARE(ReadBytes(*host.ChosenName), QByteArray("x"));
    QCOMPARE(FolderContents(folder), (QStringList{u"назначение.po"_s, u"中文 Łódź.po"_s}));
}

void TestDocuments::saveDestinationAsUtf8WithCrLf()
{
    const QString source = Path(u"lf.po"_s);
    WriteBytes(source, "msgid \"a\"\nmsgstr \"\"\n");
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(source);
    host.Destination = Lines({u"msgid \"a\""_s, u"msgstr \"à\""_s, QString()});

    const QString destination = Path(u"destination.po"_s);
    host.ChosenName = destination;
    session.actSaveDestinationExecute();
    QCOMPARE(session.FDestinationFileName, destination);
    QCOMPARE(ReadBytes(destination), QByteArray("msgid \"a\"\r\nmsgstr \"\xC3\xA0\"\r\n"));
    QCOMPARE(host.SaveDestinationEnabled, std::optional<bool>(false));

    host.Destination.Put(1, u"msgstr \"b\""_s);
    session.actSaveDestinationExecute();
    QCOMPARE(host.DialogShown, 1);
    QCOMPARE(ReadBytes(destination), QByteArray("msgid \"a\"\r\nmsgstr \"b\"\r\n"));

    // Opening a file forgets the destination name: the next save asks again.
    session.FileOpen1Accept(source);
    host.Destination = Lines({u"x"_s});
    host.ChosenName = std::nullopt;
    session.actSaveDestinationExecute();
    QCOMPARE(host.DialogShown, 2);
    QCOMPARE(ReadBytes(destination), QByteArray("msgid \"a\"\r\nmsgstr \"b\"\r\n"));
}

void TestDocuments::destinationOfIllFormedSourceIsWellFormed()
{
    const QByteArray bytes = QByteArray::fromHex("c3a9 20 e9 0a 61");
    const QString source = Path(u"ill-formed.po"_s);
    WriteBytes(source, bytes);
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(source);
    QCOMPARE(session.FSourceEncoding, TextEncoding::UTF8);

    session.actSaveSourceExecute();
    QCOMPARE(ReadBytes(source).toHex(' '), bytes.toHex(' '));

    host.Destination = host.Source;
    host.ChosenName = Path(u"well-formed.po"_s);
    session.actSaveDestinationExecute();
    QCOMPARE(ReadBytes(*host.ChosenName).toHex(' '),
             QByteArray::fromHex("c3a9 20 efbfbd 0d0a 61").toHex(' '));
}

void TestDocuments::saveFailureKeepsCommandEnabled_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("source");
    QTest::addColumn<QString>("reason");
    QTest::newRow("source into a missing folder")
        << u"missing/typed.po"_s << true << u"No such file or directory"_s;
    QTest::newRow("destination into a missing folder")
        << u"missing/destination.po"_s << false << u"No such file or directory"_s;
    QTest::newRow("source under a regular file")
        << u"plain.txt/typed.po"_s << true << u"Not a directory"_s;
    QTest::newRow("destination into a read-only folder")
        << u"read-only 1/destination.po"_s << false << u"Permission denied"_s;
    QTest::newRow("source into a read-only folder")
        << u"read-only 2/typed.po"_s << true << u"Permission denied"_s;
}

void TestDocuments::saveFailureKeepsCommandEnabled()
{
    QFETCH(QString, name);
    QFETCH(bool, source);
    QFETCH(QString, reason);

    const QString file = Path(name);
    const QString folder = QFileInfo(file).path();
    WriteBytes(Path(u"plain.txt"_s), "plain");
    const QByteArray old = "old bytes\n";
    std::optional<TPermissionBitsApply> bitsApply;
    if (name.startsWith(u"read-only"_s)) {
        QVERIFY(QDir().mkpath(folder));
        WriteBytes(file, old);
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        bitsApply.emplace();
        QFile probe(folder + u"/probe"_s);
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            bitsApply.reset();
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
            QSKIP("This system lets the test create a file in a folder without write permission");
        }
    }

    TTestHost host;
    host.Source = Lines({u"a"_s});
    host.Destination = Lines({u"b"_s});
    host.SaveSourceEnabled = true;
    host.SaveDestinationEnabled = true;
    host.ChosenName = file;
    TDocumentSession session(host);
    auto save = [&] {
        if (source)
            session.actSaveSourceExecute();
        else
            session.actSaveDestinationExecute();
    };

    const QString message = MessageOf<EFCreateError>(save);
    QCOMPARE(message, u"Cannot create file \"%1\". %2"_s.arg(FullPath(file), reason));
    QCOMPARE(host.SaveSourceEnabled, std::optional<bool>(true));
    QCOMPARE(host.SaveDestinationEnabled, std::optional<bool>(true));
    // The chosen name is kept: the next attempt goes there without the dialog.
    QCOMPARE(source ? session.FSourceFileName : session.FDestinationFileName, file);
    QCOMPARE(MessageOf<EFCreateError>(save), message);
    QCOMPARE(host.DialogShown, 1);

    if (bitsApply) {
        QCOMPARE(ReadBytes(file), old);
        QCOMPARE(FolderContents(folder), QStringList{QFileInfo(file).fileName()});
        bitsApply.reset();
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
}

void TestDocuments::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("limit");

    QTest::newRow("text larger than the write buffer") << 20000 << 64 * 1024;
    // Under 16 KB the whole text waits in the buffer: the failure comes only when it is flushed.
    QTest::newRow("text within the write buffer") << 100 << 1024;
}

void TestDocuments::failedWriteKeepsOldFile()
{
    QFETCH(int, lines);
    QFETCH(int, limit);

    const QString folder = Path(u"full"_s);
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + u"/destination.po"_s;
    const QByteArray old = "msgid \"a\"\r\nmsgstr \"old\"\r\n";
    WriteBytes(file, old);

    TTestHost host;
    for (int i = 0; i < lines; ++i)
        host.Destination.Add(u"msgstr \"a long translation that fills the disk\""_s);
    host.SaveDestinationEnabled = true;
    TDocumentSession session(host);
    session.FDestinationFileName = file;

    QString message;
    {
        // A file may not grow past the limit: the disk is full as far as this save is concerned.
        TFileSizeLimit sizeLimit{rlim_t(limit)};
        QVERIFY(sizeLimit.Applied());
        message = MessageOf<EWriteError>([&] { session.actSaveDestinationExecute(); });
    }
    QCOMPARE(message, u"Stream write error"_s);
    QCOMPARE(host.SaveDestinationEnabled, std::optional<bool>(true));
    QCOMPARE(ReadBytes(file), old);
    QCOMPARE(FolderContents(folder), QStringList{u"destination.po"_s});

    session.actSaveDestinationExecute();
    QCOMPARE(ReadBytes(file).size(), host.Destination.GetText().size());
    QCOMPARE(host.SaveDestinationEnabled, std::optional<bool>(false));
}

QTEST_GUILESS_MAIN(TestDocuments)
#include "tst_documents.moc"
