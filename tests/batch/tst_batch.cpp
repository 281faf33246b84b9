#include "common/ScriptedHttpServer.h"
#include "common/TranslationRequests.h"

#include <csignal>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Program = QStringLiteral(QB_BIN_DIR "/quillbridge-batch");

QByteArray Utf16LeWithMark(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// A small catalogue with LF breaks; the header, a comment, a translated message and a message
// with a non-ASCII text.
const QByteArray Catalogue = "msgid \"\"\n"
                             "msgstr \"\"\n"
                             "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                             "\n"
                             "#: main.c:10\n"
                             "msgid \"Hello %s\"\n"
                             "msgstr \"\"\n"
                             "\n"
                             "msgid \"&Open\"\n"
                             "msgstr \"Offen\"\n"
                             "\n"
                             "msgid \"caf\xC3\xA9\"\n"
                             "msgstr \"\"\n";

// A help message with an option and a final escape, before and after its translation.
const QByteArray CodeCatalogue = "msgid \"Use --width=NUM\\n\"\n"
                                 "msgstr \"\"\n";

QByteArray CodeTranslated(const QByteArray& translation)
{
    return "msgid \"Use --width=NUM\\n\"\r\nmsgstr \"" + translation + "\"\r\n";
}

QByteArray Translated(const QByteArray& hello, const QByteArray& open, const QByteArray& cafe)
{
    return "msgid \"\"\r\n"
           "msgstr \"\"\r\n"
           "\"Content-Type: text/plain; charset=UTF-8\\n\"\r\n"
           "\r\n"
           "#: main.c:10\r\n"
           "msgid \"Hello %s\"\r\n"
           "msgstr \"" +
           hello +
           "\"\r\n"
           "\r\n"
           "msgid \"&Open\"\r\n"
           "msgstr \"" +
           open +
           "\"\r\n"
           "\r\n"
           "msgid \"caf\xC3\xA9\"\r\n"
           "msgstr \"" +
           cafe + "\"\r\n";
}

void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// A batch command process against the given service.
struct TBatch
{
    QProcess Process;

    TBatch(const TScriptedHttpServer& server, const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QUILLBRIDGE_SERVICE"_s, server.HostAndPort());
        Process.setProcessEnvironment(environment);
        Process.start(Program, arguments);
    }

    bool Finish() { return Process.waitForFinished(30000); }
};

} // namespace

class TBatchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesTheTranslatedCatalogue_data();
    void writesTheTranslatedCatalogue();
    void errorsLeaveDestinationAlone_data();
    void errorsLeaveDestinationAlone();
    void attemptLimitGivesUpMessages();
    void eachFailureKindPrintedOnce();
    void exitStatusFollowsTheChecks_data();
    void exitStatusFollowsTheChecks();
    void engineNamedOnceAtTheStart();
    void interruptWritesTheTranslatedPart_data();
    void interruptWritesTheTranslatedPart();
    void secondSignalEndsAtOnce();
    void helpExplainsTheOptions();

private:
    QTemporaryDir FDirectory;
};

void TBatchTest::initTestCase()
{
    QVERIFY2(QFile::exists(Program), qPrintable(Program));
    QVERIFY(FDirectory.isValid());
}

void TBatchTest::writesTheTranslatedCatalogue_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QByteArray>("languages");
    QTest::addColumn<QByteArray>("destination");

    const QByteArray withMark = "\xEF\xBB\xBF" + Catalogue;
    QTest::newRow("defaults") << QStringList() << Catalogue
                              << QStringList{u"Hello [1]."_s, u"Open."_s, u"caf\u00e9"_s}
                              << QByteArray("en|af")
                              << Translated("HELLO %s", "OPEN", "CAF\xC3\x89");
    QTest::newRow("UTF-8 source with mark")
        << QStringList() << withMark << QStringList{u"Hello [1]."_s, u"Open."_s, u"caf\u00e9"_s}
        << QByteArray("en|af") << Translated("HELLO %s", "OPEN", "CAF\xC3\x89");
    QTest::newRow("UTF-16 source")
        << QStringList{u"--skip-translated"_s} << Utf16LeWithMark(Catalogue)
        << QStringList{u"Hello [1]."_s, u"caf\u00e9"_s} << QByteArray("en|af")
        << Translated("HELLO %s", "Offen", "CAF\xC3\x89");
    QTest::newRow("every option") << QStringList{u"--from"_s,
                                                 u"GERMAN"_s,
                                                 u"--to"_s,
                                                 u"fr"_s,
                                                 u"--skip-translated"_s,
                                                 u"--no-intelligent"_s,
                                                 u"--attempts"_s,
                                                 u"3"_s}
                                  << Catalogue << QStringList{u"Hello %s"_s, u"caf\u00e9"_s}
                                  << QByteArray("de|fr")
                                  << Translated("HELLO %S", "Offen", "CAF\xC3\x89");
    QTest::newRow("code kept by default")
        << QStringList() << CodeCatalogue << QStringList{u"Use [#1]."_s} << QByteArray("en|af")
        << CodeTranslated("USE --width=NUM\\n");
    QTest::newRow("code sent with --no-keep-code")
        << QStringList{u"--no-keep-code"_s} << CodeCatalogue
        << QStringList{u"Use --width=NUM\\n."_s}
        << QByteArray("en|af")
        // The page's "\\N" is no PO escape; the message's final line break is put back.
        << CodeTranslated("USE --WIDTH=NUM\\\\N\\n");
    QTest::newRow("several requests at once")
        << QStringList{u"--jobs"_s, u"16"_s} << Catalogue
        << QStringList{u"Hello [1]."_s, u"Open."_s, u"caf\u00e9"_s} << QByteArray("en|af")
        << Translated("HELLO %s", "OPEN", "CAF\xC3\x89");
}

void TBatchTest::writesTheTranslatedCatalogue()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, source);
    QFETCH(QStringList, sent);
    QFETCH(QByteArray, languages);
    QFETCH(QByteArray, destination);

    const QString sourceFile = FDirectory.filePath(u"source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"translated.po"_s);
    WriteFile(sourceFile, source);
    QFile::remove(destinationFile);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    TBatch batch(server, options + QStringList{sourceFile, destinationFile});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.Process.exitCode(), 0);
    QCOMPARE(ReadFile(destinationFile), destination);
    QCOMPARE(ReadFile(sourceFile), source);
    QStringList texts;
    for (const QByteArray& request : server.Requests()) {
        texts.append(RequestedText(request));
        QCOMPARE(LanguagePair(request), languages);
    }
    // Requests on the wire together arrive in any order.
    if (options.contains(u"--jobs"_s)) {
        texts.sort();
        sent.sort();
    }
    QCOMPARE(texts, sent);
}

void TBatchTest::errorsLeaveDestinationAlone_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString source = FDirectory.filePath(u"errors-source.po"_s);
    const QString destination = FDirectory.filePath(u"errors-destination.po"_s);
    const QString missing = FDirectory.filePath(u"missing.po"_s);
    QTest::newRow("missing source file") << QStringList{missing, destination} << missing;
    QTest::newRow("unknown destination language")
        << QStringList{u"--to"_s, u"Klingon"_s, source, destination} << u"Klingon"_s;
    QTest::newRow("unknown source language")
        << QStringList{u"--from"_s, u"xx"_s, source, destination} << u"\"xx\""_s;
    QTest::newRow("no request at once")
        << QStringList{u"--jobs"_s, u"0"_s, source, destination} << u"\"0\""_s;
    QTest::newRow("more requests at once than allowed")
        << QStringList{u"--jobs"_s, u"17"_s, source, destination} << u"\"17\""_s;
    QTest::newRow("attempts not a number")
        << QStringList{u"--attempts"_s, u"many"_s, source, destination} << u"many"_s;
    QTest::newRow("no attempt at all")
        << QStringList{u"--attempts"_s, u"0"_s, source, destination} << u"--attempts"_s;
    QTest::newRow("destination missing") << QStringList{source} << u"DEST.po"_s;
    QTest::newRow("destination folder missing")
        << QStringList{source, FDirectory.filePath(u"no folder/out.po"_s)} << u"Cannot create"_s;
    QTest::newRow("unknown option") << QStringList{u"--fast"_s, source, destination} << u"fast"_s;
    // No PO text: nothing to translate, and a DEST that would only hold garbage.
    auto notPo = [&](const char* name, const QByteArray& bytes, const QString& why) {
        const QString file = FDirectory.filePath(QString::fromLatin1(name) + u".po"_s);
        WriteFile(file, bytes);
        QTest::newRow(name) << QStringList{file, destination} << u"is no PO catalogue: "_s + why;
    };
    notPo("empty file", QByteArray(), u"it holds no msgid line"_s);
    notPo("text without msgid", "Dear translator,\nnothing here.\n", u"it holds no msgid line"_s);
    notPo("binary file",
          QByteArray("\x7f"
                     "ELF\x02\x01\x00\x00msgid",
                     13),
          u"it holds NUL bytes"_s);
    notPo("UTF-16 without mark", QByteArray("m\0s\0g\0i\0d\0 \0\"\0a\0\"\0", 18),
          u"it holds NUL bytes: a binary file, or UTF-16 without its byte-order mark"_s);
}

// A usage or file error says what is wrong, ends with status 1 before any request, and leaves
// the destination file as it was.
void TBatchTest::errorsLeaveDestinationAlone()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    WriteFile(FDirectory.filePath(u"errors-source.po"_s), Catalogue);
    const QString destination = FDirectory.filePath(u"errors-destination.po"_s);
    WriteFile(destination, "earlier work\n");
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    TBatch batch(server, arguments);
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.Process.exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(batch.Process.readAllStandardError());
    QVERIFY2(errors.contains(message), qPrintable(errors));
    QCOMPARE(ReadFile(destination), QByteArray("earlier work\n"));
    QCOMPARE(server.RequestCount(), 0);
}

void TBatchTest::attemptLimitGivesUpMessages()
{
    const QString sourceFile = FDirectory.filePath(u"limit-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"limit-destination.po"_s);
    WriteFile(sourceFile, Catalogue);
    TScriptedHttpServer server([](const QByteArray& request, int) {
        return RequestedText(request) == u"Open."_s
                   ? CapitalsPage(request)
                   : TScriptedReply::Bytes(TScriptedHttpServer::Answer("503 Service Unavailable"));
    });

    TBatch batch(server, {u"--attempts"_s, u"2"_s, sourceFile, destinationFile});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitCode(), 2);
    QCOMPARE(server.RequestCount(), 2 + 1 + 2);
    QCOMPARE(ReadFile(destinationFile), Translated("", "OPEN", ""));
    const QByteArray errors = batch.Process.readAllStandardError();
    QVERIFY(errors.contains("2 of 3 messages were given up"));
    QVERIFY2(errors.contains("last failure: HTTP status 503 (2)."), errors.constData());
}

// Two kinds of failure, one of them twice: each is printed once, when it first happens, and the
// count of every kind comes with the summary at the end.
void TBatchTest::eachFailureKindPrintedOnce()
{
    const QString sourceFile = FDirectory.filePath(u"kinds-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"kinds-destination.po"_s);
    WriteFile(sourceFile, Catalogue);
    TScriptedHttpServer server([](const QByteArray& request, int index) {
        if (index < 2)
            return TScriptedReply::Bytes(TScriptedHttpServer::Answer("503 Service Unavailable"));
        if (index == 2)
            return TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK"));
        return CapitalsPage(request);
    });

    TBatch batch(server, {sourceFile, destinationFile});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitCode(), 0);
    QCOMPARE(ReadFile(destinationFile), Translated("HELLO %s", "OPEN", "CAF\xC3\x89"));
    const QString errors = QString::fromUtf8(batch.Process.readAllStandardError());
    const QString prefix = u"quillbridge-batch: "_s + server.HostAndPort() + u": "_s;
    QCOMPARE(errors.count(prefix + u"HTTP status 503; next attempt in "_s), 1);
    QCOMPARE(errors.count(prefix + u"empty answer; next attempt in "_s), 1);
    QCOMPARE(errors.count(u"next attempt"_s), 2);
    QStringList lines = errors.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.contains(u" entries ("_s); });
    QVERIFY2(lines.size() >= 2, qPrintable(errors));
    QCOMPARE(lines[lines.size() - 2],
             u"quillbridge-batch: Failed attempts: HTTP status 503 (2), empty answer (1)."_s);
    QCOMPARE(lines.last(), u"quillbridge-batch: 3 translated."_s);
}

void TBatchTest::exitStatusFollowsTheChecks_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("dropToken");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("hello");
    QTest::addColumn<QString>("summary");

    QTest::newRow("every answer sound")
        << QStringList() << false << 0 << QByteArray("HELLO %s") << u"2 translated."_s;
    QTest::newRow("a placeholder dropped")
        << QStringList() << true << 2 << QByteArray()
        << u"1 translated, 1 left untranslated: placeholders lost."_s;
    // Sent as it stands, the capitals page makes the conversion %S.
    QTest::newRow("a format directive changed")
        << QStringList{u"--no-intelligent"_s} << false << 2 << QByteArray()
        << u"1 translated, 1 left untranslated: format directives changed."_s;
}

// Success only when every message was translated and passed the checks; a refused translation
// still leaves a DEST that is written in full and that msgfmt -c accepts.
void TBatchTest::exitStatusFollowsTheChecks()
{
    QFETCH(QStringList, options);
    QFETCH(bool, dropToken);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, hello);
    QFETCH(QString, summary);

    const QByteArray source = "msgid \"\"\n"
                              "msgstr \"\"\n"
                              "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                              "\n"
                              "#, c-format\n"
                              "msgid \"Hello %s\"\n"
                              "msgstr \"\"\n"
                              "\n"
                              "msgid \"Open\"\n"
                              "msgstr \"\"\n";
    const QString sourceFile = FDirectory.filePath(u"checks-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"checks-destination.po"_s);
    WriteFile(sourceFile, source);
    QFile::remove(destinationFile);
    TScriptedHttpServer server([dropToken](const QByteArray& request, int) {
        QString text = RequestedText(request).toUpper();
        if (dropToken)
            text.remove(u"[1]"_s);
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(text));
    });

    TBatch batch(server, options + QStringList{sourceFile, destinationFile});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.Process.exitCode(), exitCode);
    QCOMPARE(server.RequestCount(), 2);
    const QByteArray written = ReadFile(destinationFile);
    QVERIFY2(written.contains("msgid \"Hello %s\"\r\nmsgstr \"" + hello + "\"\r\n"),
             written.constData());
    QVERIFY(written.endsWith("msgid \"Open\"\r\nmsgstr \"OPEN\"\r\n"));
    const QString errors = QString::fromUtf8(batch.Process.readAllStandardError());
    QVERIFY2(errors.endsWith(u"quillbridge-batch: "_s + summary + u'\n'), qPrintable(errors));

    const QString msgfmt = QStandardPaths::findExecutable(u"msgfmt"_s);
    if (msgfmt.isEmpty())
        QSKIP("msgfmt is not installed");
    QProcess check;
    check.start(msgfmt, {u"-c"_s, u"-o"_s, u"/dev/null"_s, destinationFile});
    QVERIFY(check.waitForFinished(30000));
    QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
}

// A page that says which engine made it: the batch says so once, as soon as the first answer
// comes, before any other line than the progress of the entries before it.
void TBatchTest::engineNamedOnceAtTheStart()
{
    const QString sourceFile = FDirectory.filePath(u"engine-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"engine-destination.po"_s);
    WriteFile(sourceFile, Catalogue);
    TScriptedHttpServer server([](const QByteArray& request, int) {
        const QByteArray page =
            TScriptedHttpServer::TranslationPage(RequestedText(request).toUpper());
        // The body framed again: the mark makes it longer than its Content-Length said.
        QByteArray body = page.mid(page.indexOf("\r\n\r\n") + 4);
        body.replace(
            "<head>",
            R"(<head><meta name="translation-engine" content="apertium; offline pair en|es">)");
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", body));
    });

    TBatch batch(server, {u"--to"_s, u"es"_s, sourceFile, destinationFile});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitCode(), 0);
    const QString errors = QString::fromUtf8(batch.Process.readAllStandardError());
    QStringList lines = errors.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.contains(u" entries ("_s); });
    QVERIFY2(!lines.isEmpty() && lines.first() == u"Translated by Apertium (en→es)"_s,
             qPrintable(errors));
    QCOMPARE(errors.count(u"Translated by"_s), 1);
    // The first message is the seventh entry: its progress line comes after the engine's.
    QVERIFY2(errors.indexOf(u"Translated by"_s) < errors.indexOf(u"7/14 entries"_s),
             qPrintable(errors));
}

// Ctrl+C during the first request: that request completes, the run stops, and the file holds
// its translation.
void TBatchTest::interruptWritesTheTranslatedPart_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("Ctrl+C") << SIGINT;
    // What timeout, CI runners and systemd send, and a closed terminal.
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TBatchTest::interruptWritesTheTranslatedPart()
{
    QFETCH(int, signalNumber);

    const QString sourceFile = FDirectory.filePath(u"interrupt-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"interrupt-destination.po"_s);
    WriteFile(sourceFile, Catalogue);
    TScriptedHttpServer server([](const QByteArray& request, int index) {
        TScriptedReply reply = CapitalsPage(request);
        if (index == 0)
            reply.parts.first().delayMs = 1000;
        return reply;
    });

    TBatch batch(server, {sourceFile, destinationFile});
    QVERIFY(server.WaitForRequests(1, 10000));
    QCOMPARE(::kill(pid_t(batch.Process.processId()), signalNumber), 0);
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(batch.Process.exitCode(), 2);
    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(ReadFile(destinationFile), Translated("HELLO %s", "", ""));
    QVERIFY(batch.Process.readAllStandardError().contains("Operation aborted"));
}

// A second signal of any of the three kinds ends the program at once; the destination is
// left as it was.
void TBatchTest::secondSignalEndsAtOnce()
{
    const QString sourceFile = FDirectory.filePath(u"twice-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"twice-destination.po"_s);
    WriteFile(sourceFile, Catalogue);
    WriteFile(destinationFile, "earlier work\n");
    TScriptedHttpServer server([](const QByteArray& request, int) {
        TScriptedReply reply = CapitalsPage(request);
        reply.parts.first().delayMs = 5000;
        return reply;
    });

    TBatch batch(server, {sourceFile, destinationFile});
    QVERIFY(server.WaitForRequests(1, 10000));
    const pid_t pid = pid_t(batch.Process.processId());
    QCOMPARE(::kill(pid, SIGINT), 0);
    QTest::qWait(200);
    QCOMPARE(::kill(pid, SIGTERM), 0);
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(ReadFile(destinationFile), QByteArray("earlier work\n"));
}

void TBatchTest::helpExplainsTheOptions()
{
    TScriptedHttpServer server;
    TBatch batch(server, {u"--help"_s});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitCode(), 0);
    const QByteArray help = batch.Process.readAllStandardOutput();
    for (const char* word :
         {"--from", "--to", "--skip-translated", "--no-intelligent", "--no-keep-code", "--attempts",
          "--jobs", "QUILLBRIDGE_SERVICE", "Ctrl+C", "Exit status"})
        QVERIFY2(help.contains(word), word);
}

QTEST_GUILESS_MAIN(TBatchTest)
#include "tst_batch.moc"
