// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch command prints of failures, of the checks and of the engine, and its exit
// status.

#include "BatchTest.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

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

    TBatch batch(server, {u"--to"_s, u"af"_s, u"--attempts"_s, u"2"_s, u"--retranslate"_s,
                          sourceFile, destinationFile});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitCode(), 2);
    QCOMPARE(server.RequestCount(), 2 + 1 + 2);
    QCOMPARE(RunTimeOf(ReadFile(destinationFile)), Translated("", "OPEN", ""));
    const QByteArray errors = batch.Process.readAllStandardError();
    QVERIFY(errors.contains("2 of 3 messages were given up"));
    QVERIFY2(errors.contains("last failure: HTTP status 503 (2)."), errors.constData());
}

// Messages given up whose code shield kept an escape from an end: they are written as the
// source has them, never with the escape alone as a msgstr that msgfmt -c refuses ("\n") or
// counts as a translation ("\t"), and never marked fuzzy.
void TBatchTest::givenUpMessagesKeepTheSource()
{
    const QByteArray source = "msgid \"\"\n"
                              "msgstr \"\"\n"
                              "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                              "\n"
                              "msgid \"Hello\\n\"\n"
                              "msgstr \"\"\n"
                              "\n"
                              "msgid \"\\tIndented\"\n"
                              "msgstr \"\"\n";
    const QString sourceFile = FDirectory.filePath(u"escapes-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"escapes-destination.po"_s);
    WriteFile(sourceFile, source);
    TScriptedHttpServer server([](const QByteArray&, int) {
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer("503 Service Unavailable"));
    });

    TBatch batch(server, {u"--to"_s, u"af"_s, u"--attempts"_s, u"1"_s, u"--fuzzy"_s, sourceFile,
                          destinationFile});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitCode(), 2);
    // The messages as the source has them; the header says the destination's language.
    QCOMPARE(RunTimeOf(ReadFile(destinationFile)),
             QByteArray(source)
                 .replace("\"Content-Type",
                          "\"PO-Revision-Date: DATE\\n\"\n\"Language: af\\n\"\n\"Content-Type")
                 .replace("UTF-8\\n\"\n",
                          "UTF-8\\n\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n")
                 .replace("\n", "\r\n"));
    QProcess check;
    check.start(u"msgfmt"_s,
                {u"-c"_s, u"--statistics"_s, u"-o"_s, u"/dev/null"_s, destinationFile});
    QVERIFY(check.waitForFinished(30000));
    const QByteArray said = check.readAllStandardError();
    QVERIFY2(check.exitCode() == 0 && said.contains("0 translated messages, 2 untranslated"),
             said.constData());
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

    TBatch batch(server, {u"--to"_s, u"af"_s, sourceFile, destinationFile});
    QVERIFY(batch.Finish());

    QCOMPARE(batch.Process.exitCode(), 0);
    QCOMPARE(RunTimeOf(ReadFile(destinationFile)), Translated("HELLO %s", "Offen", "CAF\xC3\x89"));
    const QString errors = QString::fromUtf8(batch.Process.readAllStandardError());
    const QString prefix = u"quillbridge-batch: "_s + server.HostAndPort() + u": "_s;
    QCOMPARE(errors.count(prefix + u"HTTP status 503; next attempt in "_s), 1);
    QCOMPARE(errors.count(prefix + u"empty answer; next attempt in "_s), 1);
    QCOMPARE(errors.count(u"next attempt"_s), 2);
    QStringList lines = errors.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([](const QString& line) { return line.contains(u" messages ("_s); });
    QVERIFY2(lines.size() >= 2, qPrintable(errors));
    QCOMPARE(lines[lines.size() - 2],
             u"quillbridge-batch: Failed attempts: HTTP status 503 (2), empty answer (1)."_s);
    QCOMPARE(lines.last(), u"quillbridge-batch: 2 translated."_s);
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

    TBatch batch(server, options + QStringList{u"--to"_s, u"af"_s, sourceFile, destinationFile});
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
    lines.removeIf([](const QString& line) { return line.contains(u" messages ("_s); });
    QVERIFY2(!lines.isEmpty() && lines.first() == u"Translated by Apertium (en→es)"_s,
             qPrintable(errors));
    QCOMPARE(errors.count(u"Translated by"_s), 1);
    // The progress counts messages, as the window does: the first one done comes after the
    // engine's line.
    QVERIFY2(errors.indexOf(u"Translated by"_s) < errors.indexOf(u"1 of 2 messages"_s),
             qPrintable(errors));
}
