// SPDX-License-Identifier: GPL-3.0-or-later
// The open command of the document session: what it reads, what it refuses, and the state it
// keeps when it fails.

#include "common/LineLists.h"
#include "DocumentsTest.h"
#include "po/PoSyntax.h"

using namespace Qt::StringLiterals;

// Runs the open command against a recording test host and files written for each test, then
// compares the session's file names and encoding, the host's two texts and the log of host calls.
// The failure tests open a good file first, fill the destination, empty the log, open a bad file,
// and expect the state of the good one. Opening clears the destination, so these tests fill it
// only after the good open. A catalogue with syntax errors is the exception: it throws, yet the
// new text stays loaded. The last test goes on to a save and compares the bytes written.
void TestDocuments::openSetsTheState()
{
    const QString file = Path(u"open.po"_s);
    WriteBytes(file, Utf16WithMark(u"msgid \"a\"\nmsgstr \"b\""_s, true));
    TTestHost host;
    host.Source = Lines({u"typed"_s});
    host.Destination = Lines({u"old translation"_s});
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);
    // A destination saved under a name, then edited again.
    session.SaveDestinationAs(Path(u"old.po"_s));
    session.DestinationEdited(false);
    // The save and the edit above may have logged calls too; emptying the log leaves only what the
    // open does.
    host.Calls.clear();

    session.FileOpen1Accept(file);
    QCOMPARE(session.Documents().FSourceFileName, file);
    QCOMPARE(session.Documents().FSourceEncoding, TextEncoding::UTF16BE);
    // The text has one line break and none at its end, hence two lines, and the byte-order mark
    // must not show up in the first.
    QCOMPARE(LinesOf(host.Source), (QStringList{u"msgid \"a\""_s, u"msgstr \"b\""_s}));
    QCOMPARE(host.Source.Style(), LineBreakStyle::LF);
    QCOMPARE(host.Destination.Count(), 0);
    QCOMPARE(session.Documents().FDestinationFileName, QString());
    // Lists compare element by element, so this fixes the order too: an extra, missing or moved
    // call fails.
    QCOMPARE(host.Calls, (QStringList{u"load"_s, u"clear destination"_s, u"save destination 0"_s,
                                      u"save source 1"_s, u"translate 1"_s}));
}

void TestDocuments::openFailureKeepsTheState_data()
{
    // The name is relative to the test's folder; the reason must match the end of the message word
    // for word.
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
    // E9 followed by a quote is not valid UTF-8, so this file opens as Ansi and shows é. A failed
    // open that reset or replaced the encoding would be noticed.
    WriteBytes(good, "msgid \"\xE9\"\nmsgstr \"a\"");
    const QString file = Path(name);
    // Declared outside the block so that the object made for the unreadable file lives until the
    // test ends, past the open that has to fail.
    std::optional<TPermissionBitsApply> bitsApply;
    if (name == u"unreadable.po"_s) {
        WriteBytes(file, "msgid \"\"\n");
        // The file is written first, since only its write permission remains afterwards. The trial
        // open below finds out whether the system enforces that for this process.
        QVERIFY(QFile::setPermissions(file, QFileDevice::WriteOwner));
        bitsApply.emplace();
        if (QFile(file).open(QIODevice::ReadOnly))
            QSKIP("This system lets the test read a file without read permission");
    }

    TTestHost host;
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);
    session.FileOpen1Accept(good);
    host.Destination = Lines({u"translation"_s});
    session.SaveDestinationAs(Path(u"destination.po"_s));
    host.Calls.clear();

    const QString message = MessageOf<EFOpenError>([&] { session.FileOpen1Accept(file); });
    // Both values go into one arg call, so a percent sign in the path is not taken for a
    // placeholder.
    QCOMPARE(message, u"Cannot open file \"%1\". %2"_s.arg(FullPath(file), reason));
    QCOMPARE(session.Documents().FSourceFileName, good);
    QCOMPARE(session.Documents().FSourceEncoding, TextEncoding::Ansi);
    QCOMPARE(session.Documents().FDestinationFileName, Path(u"destination.po"_s));
    QCOMPARE(LinesOf(host.Source), (QStringList{u"msgid \"é\""_s, u"msgstr \"a\""_s}));
    QCOMPARE(LinesOf(host.Destination), QStringList{u"translation"_s});
    // An empty log means the open failed before it told the host anything, even to load.
    QCOMPARE(host.Calls, QStringList());
}

void TestDocuments::openRefusesWhatIsNoCatalogue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");

    QTest::newRow("empty file") << QByteArray() << u"it holds no msgid line"_s;
    QTest::newRow("prose") << QByteArray("Dear translator,\nnothing here.\n")
                           << u"it holds no msgid line"_s;
    // These bytes hold no msgid line either, so the row also shows that the NUL reason comes
    // before the other one.
    QTest::newRow("PNG picture") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452")
                                 << u"it holds NUL bytes: a binary file, or UTF-16 without its "
                                    "byte-order mark"_s;
}

// Shown as text, a picture or an empty file would be offered for saving as a catalogue: it is
// refused as the batch refuses it, and everything stays as it was.
void TestDocuments::openRefusesWhatIsNoCatalogue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);

    const QString good = Path(u"kept.po"_s);
    // The final line break gives a third, empty line, which is the QString() expected below.
    WriteBytes(good, "msgid \"a\"\nmsgstr \"\"\n");
    const QString file = Path(u"no catalogue.po"_s);
    WriteBytes(file, bytes);
    TTestHost host;
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);
    session.FileOpen1Accept(good);
    host.Destination = Lines({u"translation"_s});
    host.Calls.clear();

    QCOMPARE(MessageOf<EQuillbridgeError>([&] { session.FileOpen1Accept(file); }),
             u"\"%1\" is no PO catalogue: %2"_s.arg(QFileInfo(file).absoluteFilePath(), why));
    QCOMPARE(session.Documents().FSourceFileName, good);
    QCOMPARE(LinesOf(host.Source), (QStringList{u"msgid \"a\""_s, u"msgstr \"\""_s, QString()}));
    QCOMPARE(LinesOf(host.Destination), QStringList{u"translation"_s});
    QCOMPARE(host.Calls, QStringList());
}

// A catalogue that msgfmt refuses is opened all the same, so that it can be mended in the
// source editor; the errors come after it, and the check of the mended text passes.
void TestDocuments::openNamesSyntaxErrors()
{
    const QString file = Path(u"broken.po"_s);
    WriteBytes(file, "msgid \"a\"\nmsgstr \"\"\n\nmsgid \"b\nmsgstr \"\"\n");
    TTestHost host;
    host.Destination = Lines({u"old translation"_s});
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);

    // Stays empty if nothing is thrown, so the comparison after the catch also fails when the open
    // reports no error.
    QStringList errors;
    try {
        session.FileOpen1Accept(file);
    } catch (const ECatalogueSyntaxError& error) {
        errors = error.Errors();
        QVERIFY2(error.Message().startsWith(file + u":5: end-of-line within string\n"_s),
                 qPrintable(error.Message()));
        QVERIFY(error.Message().endsWith(u"then translate."_s));
    }
    QCOMPARE(errors, QStringList{file + u":5: end-of-line within string"_s});
    QCOMPARE(session.Documents().FSourceFileName, file);
    QCOMPARE(host.Source.Count(), 6);
    // Unlike a refused file, this one replaces the source and clears the old translation although
    // the command throws.
    QCOMPARE(host.Destination.Count(), 0);
    QCOMPARE(host.TranslateEnabled, std::optional<bool>(true));

    // The host's lines are converted anew at each call, so the same lambda checks the text before
    // and after the repair.
    auto check = [&] { session.Documents().CheckSourceSyntax(ToUtf8Lines(host.Source)); };
    // The expected message is built from the errors caught at the open: checking the unchanged
    // text must say exactly the same.
    QCOMPARE(MessageOf<ECatalogueSyntaxError>(check),
             MessageOf<ECatalogueSyntaxError>([&] { throw ECatalogueSyntaxError(errors); }));
    ReplaceLine(host.Source, 3, u"msgid \"b\""_s);
    check();
    // A text typed without a file is named as the title names it.
    const TDocumentSession untitled(host);
    ReplaceLine(host.Source, 3, u"msgid \"a\""_s);
    QCOMPARE(MessageOf<ECatalogueSyntaxError>([&] {
                 untitled.CheckSourceSyntax(ToUtf8Lines(host.Source));
             }).section(u'\n', 0, 0),
             u"Untitled:4: duplicate message definition"_s);
}

void TestDocuments::shortReadKeepsTheState()
{
    // Attribute files of sysfs promise a page but give only their few bytes.
    const QString file = u"/sys/devices/system/cpu/online"_s;
    // Where the file does not exist its size is 0, so the test is skipped there as well.
    if (QFileInfo(file).size() <= ReadBytes(file).size())
        QSKIP("No file here is shorter than its size says");

    const QString good = Path(u"good.po"_s);
    // C3 A9 is é in UTF-8. The short file is detected as Ansi, so an encoding taken over from the
    // failed open would differ from the UTF8 expected below.
    WriteBytes(good, "msgid \"\xC3\xA9\"\nmsgstr \"\"");
    TTestHost host;
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);
    session.FileOpen1Accept(good);
    host.Calls.clear();

    QCOMPARE(DetectEncoding(file).Encoding, TextEncoding::Ansi);
    QCOMPARE(MessageOf<EReadError>([&] { session.FileOpen1Accept(file); }), u"Stream read error"_s);
    QCOMPARE(session.Documents().FSourceFileName, good);
    QCOMPARE(session.Documents().FSourceEncoding, TextEncoding::UTF8);
    QCOMPARE(LinesOf(host.Source), (QStringList{u"msgid \"é\""_s, u"msgstr \"\""_s}));
    QCOMPARE(host.Calls, QStringList());
}

// The batch and the window read through the session: a source in its header's charset gives
// its text to the destination, which is UTF-8.
void TestDocuments::sourceInHeaderCharsetGivesUtf8Destination()
{
    const QString source = Path(u"tar.ru.po"_s);
    QVERIFY(QFile::copy(QStringLiteral(QB_TEST_DATA_DIR "/charset.koi8-r.po"), source));
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(source);
    // The source text serves as its own translation, so the saved file may differ from the source
    // file only in charset and line ends.
    host.Destination = host.Source;
    host.ChosenName = Path(u"tar.uk.po"_s);
    QVERIFY(session.actSaveDestinationExecute());

    QByteArray expected = ReadBytes(QStringLiteral(QB_TEST_DATA_DIR "/charset.koi8-r.po"));
    // The expected bytes are the fixture decoded from KOI8-R, encoded as UTF-8 and given CR LF;
    // the fixture must therefore have bare LF, or its CRs would be doubled.
    expected = EncodeText(TCharsetCodec::Decode(expected, "KOI8-R"), TextEncoding::UTF8)
                   .replace('\n', "\r\n");
    QCOMPARE(ReadBytes(*host.ChosenName), expected);
    // Literal bytes, so a mistake shared by the save and by the helpers that built the expected
    // text would still show.
    QVERIFY(ReadBytes(*host.ChosenName)
                .contains("msgstr \"\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4\""));
}
