#include "DocumentsTest.h"
#include "po/PoSyntax.h"

#include <cerrno>
#include <fcntl.h>
#include <QDir>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

using namespace Qt::StringLiterals;

// The open and save commands of the document session, over the files they read and write.

void TestDocuments::openSetsTheState()
{
    const QString file = Path(u"open.po"_s);
    WriteBytes(file, Utf16WithMark(u"msgid \"a\"\nmsgstr \"b\""_s, true));
    TTestHost host;
    host.Source = Lines({u"typed"_s});
    host.Destination = Lines({u"old translation"_s});
    TDocumentSession session(host);
    session.FDestinationFileName = Path(u"old.po"_s);

    session.FileOpen1Accept(file);
    QCOMPARE(session.FSourceFileName, file);
    QCOMPARE(session.FSourceEncoding, TextEncoding::UTF16BE);
    QCOMPARE(host.Source.Lines(), (QStringList{u"msgid \"a\""_s, u"msgstr \"b\""_s}));
    QCOMPARE(host.Source.Style(), LineBreakStyle::LF);
    QCOMPARE(host.Destination.Count(), 0);
    QCOMPARE(session.FDestinationFileName, QString());
    QCOMPARE(host.Calls, (QStringList{u"load"_s, u"clear destination"_s, u"save destination 0"_s,
                                      u"save source 1"_s, u"translate 1"_s}));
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
    WriteBytes(good, "msgid \"\xE9\"\nmsgstr \"a\"");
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
    QCOMPARE(host.Source.Lines(), (QStringList{u"msgid \"é\""_s, u"msgstr \"a\""_s}));
    QCOMPARE(host.Destination.Lines(), QStringList{u"translation"_s});
    QCOMPARE(host.Calls, QStringList());
}

void TestDocuments::openRefusesWhatIsNoCatalogue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");

    QTest::newRow("empty file") << QByteArray() << u"it holds no msgid line"_s;
    QTest::newRow("prose") << QByteArray("Dear translator,\nnothing here.\n")
                           << u"it holds no msgid line"_s;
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
    WriteBytes(good, "msgid \"a\"\nmsgstr \"\"\n");
    const QString file = Path(u"no catalogue.po"_s);
    WriteBytes(file, bytes);
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(good);
    host.Destination = Lines({u"translation"_s});
    host.Calls.clear();

    QCOMPARE(MessageOf<EQuillbridgeError>([&] { session.FileOpen1Accept(file); }),
             u"\"%1\" is no PO catalogue: %2"_s.arg(QFileInfo(file).absoluteFilePath(), why));
    QCOMPARE(session.FSourceFileName, good);
    QCOMPARE(host.Source.Lines(), (QStringList{u"msgid \"a\""_s, u"msgstr \"\""_s, QString()}));
    QCOMPARE(host.Destination.Lines(), QStringList{u"translation"_s});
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
    TDocumentSession session(host);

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
    QCOMPARE(session.FSourceFileName, file);
    QCOMPARE(host.Source.Count(), 6);
    QCOMPARE(host.Destination.Count(), 0);
    QCOMPARE(host.TranslateEnabled, std::optional<bool>(true));

    auto check = [&] { session.CheckSourceSyntax(ToUtf8Lines(host.Source)); };
    QCOMPARE(MessageOf<ECatalogueSyntaxError>(check),
             MessageOf<ECatalogueSyntaxError>([&] { throw ECatalogueSyntaxError(errors); }));
    host.Source.Put(3, u"msgid \"b\""_s);
    check();
    // A text typed without a file is named as the title names it.
    session.FSourceFileName.clear();
    host.Source.Put(3, u"msgid \"a\""_s);
    QCOMPARE(MessageOf<ECatalogueSyntaxError>(check).section(u'\n', 0, 0),
             u"Untitled:4: duplicate message definition"_s);
}

void TestDocuments::shortReadKeepsTheState()
{
    // Attribute files of sysfs promise a page but give only their few bytes.
    const QString file = u"/sys/devices/system/cpu/online"_s;
    if (QFileInfo(file).size() <= ReadBytes(file).size())
        QSKIP("No file here is shorter than its size says");

    const QString good = Path(u"good.po"_s);
    WriteBytes(good, "msgid \"\xC3\xA9\"\nmsgstr \"\"");
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(good);
    host.Calls.clear();

    QCOMPARE(DetectEncoding(file).Encoding, TextEncoding::Ansi);
    QCOMPARE(MessageOf<EReadError>([&] { session.FileOpen1Accept(file); }), u"Stream read error"_s);
    QCOMPARE(session.FSourceFileName, good);
    QCOMPARE(session.FSourceEncoding, TextEncoding::UTF8);
    QCOMPARE(host.Source.Lines(), (QStringList{u"msgid \"é\""_s, u"msgstr \"\""_s}));
    QCOMPARE(host.Calls, QStringList());
}

void TestDocuments::saveSourceToItsFile()
{
    const QString file = Path(u"source.po"_s);
    WriteBytes(file, Utf16WithMark(u"msgid \"a\"\nmsgstr \"é\""_s, false));
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(file);
    host.Source.Add(u"# €"_s);

    session.actSaveSourceExecute();
    // The mark it was read with comes first again.
    QCOMPARE(ReadBytes(file).toHex(' '),
             Utf16WithMark(u"msgid \"a\"\nmsgstr \"é\"\n# €"_s, false).toHex(' '));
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
    WriteBytes(source, "msgid \"a\"\nmsgstr \"\"\n");
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(source);
    QCOMPARE(session.FSourceFileName, source);
    host.Source.Put(0, u"msgid \"b\""_s);
    session.actSaveSourceExecute();
    QCOMPARE(ReadBytes(source), QByteArray("msgid \"b\"\nmsgstr \"\"\n"));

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
    // No header: without a charset, msgfmt reads the stray byte as it is.
    const QByteArray bytes = "msgid \"\xC3\xA9 \xE9\"\nmsgstr \"\"";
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
             QByteArray("msgid \"\xC3\xA9 \xEF\xBF\xBD\"\r\nmsgstr \"\"").toHex(' '));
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
    // The file and the system's reason, not a bare "Stream write error".
    QCOMPARE(message, u"Cannot write file \"%1\". File too large"_s.arg(FullPath(file)));
    QCOMPARE(host.SaveDestinationEnabled, std::optional<bool>(true));
    QCOMPARE(ReadBytes(file), old);
    QCOMPARE(FolderContents(folder), QStringList{u"destination.po"_s});

    session.actSaveDestinationExecute();
    QCOMPARE(ReadBytes(file).size(), host.Destination.GetText().size());
    QCOMPARE(host.SaveDestinationEnabled, std::optional<bool>(false));
}

void TestDocuments::specialFileWrittenInto_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // of the failed write; empty when it succeeds
    QTest::newRow("null device") << u"null"_s << QString();
    QTest::newRow("FIFO with a reader") << u"fifo"_s << QString();
    QTest::newRow("full device") << u"full"_s << u"No space left on device"_s;
}

// A device or a FIFO at the destination's name is written into, as a shell's redirection does:
// a temporary file renamed over it would put a regular file in its place.
void TestDocuments::specialFileWrittenInto()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    // The devices are made in the test's folder where the system allows it, so that a fault
    // cannot replace the machine's own.
    QString file = Path(kind);
    QFile::remove(file);
    const QByteArray native = QFile::encodeName(file);
    int reader = -1;
    mode_t type = S_IFCHR;
    if (kind == u"fifo"_s) {
        type = S_IFIFO;
        QCOMPARE(mkfifo(native.constData(), 0600), 0);
        // Opened first without waiting, the reader lets the save's open go through at once.
        reader = open(native.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
    } else {
        const unsigned minor = kind == u"null"_s ? 3 : 7;
        const bool made = mknod(native.constData(), S_IFCHR | 0666, makedev(1, minor)) == 0;
        const int probe = made ? open(native.constData(), O_WRONLY) : -1;
        if (probe >= 0)
            close(probe);
        else
            file = u"/dev/"_s + kind;
    }
    auto typeOf = [&file] {
        struct stat status
        {
        };
        return lstat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_mode & S_IFMT
                                                                        : mode_t(0);
    };
    QCOMPARE(typeOf(), type);

    TTestHost host;
    host.Destination = Lines({u"msgid \"a\""_s, u"msgstr \"é\""_s});
    host.SaveDestinationEnabled = true;
    TDocumentSession session(host);
    session.FDestinationFileName = file;
    // The batch's check before a run neither opens nor replaces it.
    CheckCreatable(file);
    QCOMPARE(typeOf(), type);

    const QString message = MessageOf<EWriteError>([&] { session.actSaveDestinationExecute(); });
    QCOMPARE(typeOf(), type);
    QCOMPARE(FolderContents(FDir.path()).filter(kind + u'.'), QStringList());
    if (reason.isEmpty()) {
        QCOMPARE(message, QString());
        QCOMPARE(host.SaveDestinationEnabled, std::optional<bool>(false));
    } else {
        QCOMPARE(message, u"Cannot write file \"%1\". %2"_s.arg(FullPath(file), reason));
        QCOMPARE(host.SaveDestinationEnabled, std::optional<bool>(true));
    }
    if (reader >= 0) {
        QByteArray received(64, '\0');
        const ssize_t got = read(reader, received.data(), received.size());
        close(reader);
        received.truncate(std::max<ssize_t>(got, 0));
        QCOMPARE(received, QByteArray("msgid \"a\"\r\nmsgstr \"\xC3\xA9\""));
    }
}

// A reader that leaves before the end: the save reports the broken pipe, and the program, which
// SIGPIPE would end, goes on.
void TestDocuments::fifoWhoseReaderLeaves()
{
    const QString fifo = Path(u"leaving"_s);
    const QByteArray native = QFile::encodeName(fifo);
    QCOMPARE(mkfifo(native.constData(), 0600), 0);
    // More than a pipe holds: the save still has bytes to write when the reader has gone.
    TTestHost host;
    for (int i = 0; i < 20000; ++i)
        host.Destination.Add(u"msgstr \"a line that the reader will never see\""_s);
    TDocumentSession session(host);
    session.FDestinationFileName = fifo;
    std::thread reader([&native] {
        const int descriptor = open(native.constData(), O_RDONLY);
        char start[10];
        if (descriptor >= 0) {
            [[maybe_unused]] const ssize_t got = read(descriptor, start, sizeof start);
            close(descriptor);
        }
    });

    const QString message = MessageOf<EWriteError>([&] { session.actSaveDestinationExecute(); });
    if (!QFileInfo(fifo).isFile())
        reader.join();
    else
        reader.detach(); // replaced: the reader waits on a FIFO that no one opens any more
    QCOMPARE(message, u"Cannot write file \"%1\". Broken pipe"_s.arg(FullPath(fifo)));
    struct stat status
    {
    };
    QCOMPARE(lstat(native.constData(), &status), 0);
    QVERIFY(S_ISFIFO(status.st_mode));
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
    host.Destination = host.Source;
    host.ChosenName = Path(u"tar.uk.po"_s);
    session.actSaveDestinationExecute();

    QByteArray expected = ReadBytes(QStringLiteral(QB_TEST_DATA_DIR "/charset.koi8-r.po"));
    expected = EncodeText(TCharsetCodec::Decode(expected, "KOI8-R"), TextEncoding::UTF8)
                   .replace('\n', "\r\n");
    QCOMPARE(ReadBytes(*host.ChosenName), expected);
    QVERIFY(ReadBytes(*host.ChosenName)
                .contains("msgstr \"\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4\""));
}

void TestDocuments::destinationNameFor_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("proposed");

    QTest::newRow("language replaced")
        << u"/po/tar.de.po"_s << QByteArray("es") << u"/po/tar.es.po"_s;
    QTest::newRow("language added") << u"/po/tar.po"_s << QByteArray("es") << u"/po/tar.es.po"_s;
    QTest::newRow("with a country")
        << u"/po/tar.pt_BR.po"_s << QByteArray("zh-CN") << u"/po/tar.zh_CN.po"_s;
    QTest::newRow("template") << u"/po/gcc.pot"_s << QByteArray("fr") << u"/po/gcc.fr.po"_s;
    QTest::newRow("no source name") << QString() << QByteArray("es") << QString();
}

void TestDocuments::destinationNameFor()
{
    QFETCH(QString, source);
    QFETCH(QByteArray, code);
    QFETCH(QString, proposed);

    QCOMPARE(TDocumentSession::DestinationNameFor(source, code), proposed);
}

// Save As always asks, proposing the present name or one made from the source's; the file
// chosen is the one written from then on.
void TestDocuments::saveAsProposesAName()
{
    const QString source = Path(u"tar.de.po"_s);
    WriteBytes(source, "msgid \"a\"\nmsgstr \"\"\n");
    TTestHost host;
    TDocumentSession session(host);
    session.FileOpen1Accept(source);
    host.Destination = host.Source;

    host.ChosenName = std::nullopt;
    session.actSaveDestinationAsExecute("es");
    QCOMPARE(host.Suggested, Path(u"tar.es.po"_s));
    QCOMPARE(session.FDestinationFileName, QString());

    const QString chosen = Path(u"elsewhere.po"_s);
    host.ChosenName = chosen;
    session.actSaveDestinationAsExecute("es");
    QCOMPARE(session.FDestinationFileName, chosen);
    QCOMPARE(ReadBytes(chosen), QByteArray("msgid \"a\"\r\nmsgstr \"\"\r\n"));
    session.actSaveDestinationAsExecute("es");
    QCOMPARE(host.Suggested, chosen);

    const QString copy = Path(u"copy.de.po"_s);
    host.ChosenName = copy;
    session.actSaveSourceAsExecute();
    QCOMPARE(host.Suggested, source);
    QCOMPARE(session.FSourceFileName, copy);
    QCOMPARE(ReadBytes(copy), ReadBytes(source));
    QCOMPARE(host.DialogShown, 4);
}
