// SPDX-License-Identifier: GPL-3.0-or-later
// Saves that fail (a missing or read-only folder, a full disk, a reader that leaves) and saves
// into devices and FIFOs, which are written into rather than replaced.

#include "DocumentsTest.h"

#include <cerrno>
#include <fcntl.h>
#include <QDir>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>

using namespace Qt::StringLiterals;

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
    host.ChosenName = file;
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);
    // Both texts typed: both Save commands are enabled.
    session.SourceEdited(false);
    session.DestinationEdited(false);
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
    // Nor is the front end told that the text is saved: it is still unsaved.
    QCOMPARE(host.SourceSaves + host.DestinationSaves, 0);
    // The chosen name is kept: the next attempt goes there without the dialog.
    QCOMPARE(source ? session.Documents().FSourceFileName
                    : session.Documents().FDestinationFileName,
             file);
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
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);
    session.DestinationEdited(false);

    QString message;
    {
        // A file may not grow past the limit: the disk is full as far as this save is concerned.
        TFileSizeLimit sizeLimit{rlim_t(limit)};
        QVERIFY(sizeLimit.Applied());
        message = MessageOf<EWriteError>([&] { session.SaveDestinationAs(file); });
    }
    // The file and the system's reason, not a bare "Stream write error".
    QCOMPARE(message, u"Cannot write file \"%1\". File too large"_s.arg(FullPath(file)));
    QCOMPARE(host.SaveDestinationEnabled, std::optional<bool>(true));
    QCOMPARE(ReadBytes(file), old);
    QCOMPARE(FolderContents(folder), QStringList{u"destination.po"_s});

    QVERIFY(session.actSaveDestinationExecute());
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
    TQuillbridgeSession session(host, u"127.0.0.1:1"_s);
    session.DestinationEdited(false);
    // The batch's check before a run neither opens nor replaces it.
    CheckCreatable(file);
    QCOMPARE(typeOf(), type);

    const QString message = MessageOf<EWriteError>([&] { session.SaveDestinationAs(file); });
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
