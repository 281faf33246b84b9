// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as gettext's tools have it: --version, a help whose options all parse, "-" for
// the standard streams, -o, -q, the languages' table and a run against a page that is down.

#include "base/Version.h"
#include "BatchTest.h"
#include "common/RefusingAddress.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

const QString Window = QStringLiteral(QB_BIN_DIR "/quillbridge");
const QString Service = QStringLiteral(QB_BIN_DIR "/quillbridge-service");

// A run may pause for the default attempts' 11 s: the limit only guards against a hang.
constexpr int LongRun = 300000;

struct TFinished
{
    int ExitCode = -1;
    QByteArray Output;
    QByteArray Errors;
};

TFinished Run(const QString& program, const QStringList& arguments,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
              const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(LongRun) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QProcessEnvironment ServiceAt(const QString& host)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLBRIDGE_SERVICE"_s, host);
    return environment;
}

// The local service as it lists its pairs: Apertium from English into Spanish, the rest
// pseudo-localised.
TScriptedHttpServer::THandler PairsPage()
{
    return [](const QByteArray& request, int) {
        if (request.startsWith("GET /pairs "))
            return TScriptedReply::Bytes(
                TScriptedHttpServer::Answer("200 OK", "en|es apertium\n*|* pseudo\n",
                                            "Content-Type: text/plain; charset=UTF-8\r\n"));
        return CapitalsPage(request);
    };
}

} // namespace

void TBatchTest::versionsAgree_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("firstLine");

    const QString version = QuillbridgePackageVersion();
    QTest::newRow("batch") << Program << u"quillbridge-batch (Quillbridge) "_s + version;
    QTest::newRow("window") << Window << u"quillbridge (Quillbridge) "_s + version;
    QTest::newRow("service") << Service << u"quillbridge-service (Quillbridge) "_s + version;
}

// One version for the package and its programs, shown as GNU's tools show theirs; the window's
// needs no display, as a script on a server may ask it.
void TBatchTest::versionsAgree()
{
    QFETCH(QString, program);
    QFETCH(QString, firstLine);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"no-such-platform"_s);
    const TFinished finished = Run(program, {u"--version"_s}, environment);
    QCOMPARE(finished.ExitCode, 0);
    QCOMPARE(QString::fromUtf8(finished.Output).section(u'\n', 0, 0), firstLine);
    QCOMPARE(finished.Errors, QByteArray());
    // The Debian package is numbered by its changelog's first entry: the same number.
    QFile changelog(QStringLiteral(QB_TEST_DATA_DIR "/../../debian/changelog"));
    QVERIFY(changelog.open(QIODevice::ReadOnly));
    QVERIFY(changelog.readLine().startsWith("quillbridge (" + QuillbridgePackageVersion().toUtf8() +
                                            ")"));
}

// Each option that --help lists is one the program takes: given before --version (with a value
// where the help names one), it parses, and the program ends printing the version (or the help).
void TBatchTest::everyOptionOfTheHelpWorks()
{
    const TFinished help = Run(Program, {u"--help"_s});
    QCOMPARE(help.ExitCode, 0);
    const QString text = QString::fromUtf8(help.Output);
    static const QRegularExpression option(u"^\\s+(?:-\\w, )*(--[a-z-]+)( <[^>]+>)?"_s,
                                           QRegularExpression::MultilineOption);
    QStringList listed;
    for (const QRegularExpressionMatch& match : option.globalMatch(text)) {
        listed << match.captured(1);
        const QStringList arguments =
            match.captured(2).isEmpty() ? QStringList{match.captured(1), u"--version"_s}
                                        : QStringList{match.captured(1) + u"=1"_s, u"--version"_s};
        const TFinished finished = Run(Program, arguments);
        QVERIFY2(finished.ExitCode == 0 && finished.Errors.isEmpty(),
                 qPrintable(match.captured(1) + u": "_s + QString::fromLocal8Bit(finished.Errors)));
    }
    for (const QString& expected : {u"--help"_s, u"--version"_s, u"--output-file"_s, u"--quiet"_s,
                                    u"--list-languages"_s, u"--attempts"_s})
        QVERIFY2(listed.contains(expected), qPrintable(expected));
    QVERIFY2(!listed.contains(u"--help-all"_s), qPrintable(text));
    for (const char* words : {"-o, --output-file", "-q, --quiet", "default: 8", "0: try for ever"})
        QVERIFY2(text.simplified().contains(QLatin1StringView(words)), words);
}

void TBatchTest::windowCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");

    // Printed before anything needs a display: a platform that does not exist is never loaded.
    QTest::newRow("--help") << QStringList{u"--help"_s} << u"no-such-platform"_s << 0
                            << u"Usage: quillbridge [options] [FILE]"_s << QString();
    QTest::newRow("-h") << QStringList{u"-h"_s} << u"no-such-platform"_s << 0 << u"--version"_s
                        << QString();
    QTest::newRow("-V") << QStringList{u"-V"_s} << u"no-such-platform"_s << 0
                        << u"quillbridge (Quillbridge) "_s << QString();
    // A usage error, not a file that cannot be opened.
    QTest::newRow("unknown option")
        << QStringList{u"--versoin"_s} << u"offscreen"_s << 2 << QString()
        << u"quillbridge: Unknown option 'versoin'.\nTry 'quillbridge --help'"_s;
    QTest::newRow("unknown short option") << QStringList{u"-x"_s, u"file.po"_s} << u"offscreen"_s
                                          << 2 << QString() << u"Unknown option 'x'"_s;
}

void TBatchTest::windowCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, platform);
    environment.insert(u"XDG_RUNTIME_DIR"_s, FDirectory.path());
    const TFinished finished = Run(Window, arguments, environment);
    QCOMPARE(finished.ExitCode, exitCode);
    if (output.isEmpty())
        QCOMPARE(finished.Output, QByteArray());
    else
        QVERIFY2(finished.Output.contains(output.toUtf8()), finished.Output.constData());
    if (errors.isEmpty())
        QCOMPARE(finished.Errors, QByteArray());
    else
        QVERIFY2(finished.Errors.contains(errors.toUtf8()), finished.Errors.constData());
}

void TBatchTest::standardStreams_data()
{
    QTest::addColumn<QStringList>("arguments"); // SOURCE and DEST as "source" and "dest"
    QTest::addColumn<bool>("fromInput");
    QTest::addColumn<bool>("toOutput");
    QTest::addColumn<bool>("quiet");

    QTest::newRow("files") << QStringList{u"source"_s, u"dest"_s} << false << false << false;
    QTest::newRow("-o") << QStringList{u"source"_s, u"-o"_s, u"dest"_s} << false << false << false;
    QTest::newRow("--output-file=")
        << QStringList{u"--output-file=dest"_s, u"source"_s} << false << false << false;
    QTest::newRow("standard input") << QStringList{u"-"_s, u"dest"_s} << true << false << false;
    QTest::newRow("-o -") << QStringList{u"source"_s, u"-o"_s, u"-"_s} << false << true << false;
    QTest::newRow("DEST -") << QStringList{u"source"_s, u"-"_s} << false << true << false;
    QTest::newRow("both streams, -q")
        << QStringList{u"-q"_s, u"-"_s, u"-o"_s, u"-"_s} << true << true << true;
    QTest::newRow("--quiet") << QStringList{u"--quiet"_s, u"source"_s, u"dest"_s} << false << false
                             << true;
}

// "-" is standard input as SOURCE and standard output as DEST; standard output then holds the
// catalogue alone, every message going to standard error. -q leaves the summary alone there.
void TBatchTest::standardStreams()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, fromInput);
    QFETCH(bool, toOutput);
    QFETCH(bool, quiet);

    const QString sourceFile = FDirectory.filePath(u"streams-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"streams-destination.po"_s);
    WriteFile(sourceFile, Catalogue);
    QFile::remove(destinationFile);
    for (QString& argument : arguments)
        argument.replace(u"source"_s, sourceFile).replace(u"dest"_s, destinationFile);
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return CapitalsPage(request); });

    const TFinished finished =
        Run(Program, QStringList{u"--to"_s, u"af"_s} + arguments, ServiceAt(server.HostAndPort()),
            fromInput ? Catalogue : QByteArray());
    QVERIFY2(finished.ExitCode == 0, finished.Errors.constData());
    const QByteArray expected = Translated("HELLO %s", "Offen", "CAF\xC3\x89");
    if (toOutput) {
        QCOMPARE(RunTimeOf(finished.Output), expected);
        QCOMPARE(ReadFile(destinationFile), QByteArray("<missing>"));
    } else {
        QCOMPARE(finished.Output, QByteArray());
        QCOMPARE(RunTimeOf(ReadFile(destinationFile)), expected);
    }
    const QString errors = QString::fromUtf8(finished.Errors);
    if (quiet) {
        QCOMPARE(errors, u"quillbridge-batch: 2 translated.\n"_s);
    } else {
        // Counted in messages, as the window counts them, not in lines.
        QVERIFY2(errors.contains(u"2 of 2 messages (100%)"_s), qPrintable(errors));
        QVERIFY2(errors.endsWith(u"quillbridge-batch: 2 translated.\n"_s), qPrintable(errors));
    }
}

// Standard input's syntax errors are named as msgfmt names them, "<stdin>:LINE:".
void TBatchTest::standardInputErrorsNamed()
{
    const QString destinationFile = FDirectory.filePath(u"stdin-errors.po"_s);
    WriteFile(destinationFile, "earlier work\n");
    TScriptedHttpServer server;
    const TFinished finished =
        Run(Program, {u"--to"_s, u"de"_s, u"-"_s, destinationFile}, ServiceAt(server.HostAndPort()),
            "msgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"\n");
    QCOMPARE(finished.ExitCode, 1);
    QVERIFY2(finished.Errors.startsWith("quillbridge-batch: <stdin>:4:"),
             finished.Errors.constData());
    QCOMPARE(server.RequestCount(), 0);
    QCOMPARE(ReadFile(destinationFile), QByteArray("earlier work\n"));
}

void TBatchTest::listsTheLanguages_data()
{
    QTest::addColumn<bool>("serviceAnswers");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("rows"); // a row's fields, space-separated

    QTest::newRow("the service's engines")
        << true << QStringList()
        << QStringList{u"Spanish es es apertium"_s,      u"German de de pseudo only"_s,
                       u"Hebrew iw he pseudo only"_s,    u"Chinese zh-CN zh_CN pseudo only"_s,
                       u"Norwegian no nb pseudo only"_s, u"English en en -"_s};
    QTest::newRow("from --from's language")
        << true << QStringList{u"--from"_s, u"de"_s}
        << QStringList{u"Spanish es es pseudo only"_s, u"German de de -"_s};
    QTest::newRow("no service") << false << QStringList()
                                << QStringList{u"Spanish es es unknown"_s,
                                               u"Portuguese pt pt unknown"_s};
}

// Every language with its names and, as the service at hand lists them, its engine.
void TBatchTest::listsTheLanguages()
{
    QFETCH(bool, serviceAnswers);
    QFETCH(QStringList, options);
    QFETCH(QStringList, rows);

    TScriptedHttpServer server(PairsPage());
    const QString host = serviceAnswers ? server.HostAndPort() : RefusingAddress();
    const TFinished finished =
        Run(Program, options + QStringList{u"--list-languages"_s}, ServiceAt(host));
    QVERIFY2(finished.ExitCode == 0, finished.Errors.constData());
    QStringList lines;
    for (const QString& line : QString::fromUtf8(finished.Output).split(u'\n', Qt::SkipEmptyParts))
        lines << line.simplified();
    QCOMPARE(lines.size(), 1 + LanguageCount);
    for (const QString& row : rows)
        QVERIFY2(lines.contains(row), qPrintable(row + u"\n"_s + lines.join(u'\n')));
}

// With the page down and no --attempts, the first message given up stops the run, as every
// other would wait out its attempts the same way: the run ends with the status of messages left
// untranslated, and DEST holds the source's messages.
void TBatchTest::defaultAttemptsEndTheRun()
{
    const QString sourceFile = FDirectory.filePath(u"down-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"down-destination.po"_s);
    WriteFile(sourceFile, Catalogue);
    QFile::remove(destinationFile);

    const TFinished finished = Run(Program, {u"--to"_s, u"af"_s, sourceFile, destinationFile},
                                   ServiceAt(RefusingAddress()));
    QCOMPARE(finished.ExitCode, 2);
    const QString errors = QString::fromUtf8(finished.Errors);
    QVERIFY2(errors.contains(u"were given up after 8 failed attempts each"_s), qPrintable(errors));
    QVERIFY2(errors.contains(u"quillbridge-batch: The translation page is down: the run stops."_s),
             qPrintable(errors));
    QVERIFY2(errors.contains(u"Failed attempts: connection refused (8)."_s), qPrintable(errors));
    QCOMPARE(RunTimeOf(ReadFile(destinationFile)), Translated("", "Offen", ""));
}

// A message that fails for its own text, the page answering the others, is given up at the
// default attempts alone: the run goes on and translates the rest.
void TBatchTest::messageOfItsOwnGivenUpAlone()
{
    const QString sourceFile = FDirectory.filePath(u"own-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"own-destination.po"_s);
    WriteFile(sourceFile, Catalogue);
    TScriptedHttpServer server([](const QByteArray& request, int) {
        if (RequestedText(request).startsWith(u"Hello"_s))
            return TScriptedReply::Bytes(
                TScriptedHttpServer::Answer("500 Internal Server Error", "no such text"));
        return CapitalsPage(request);
    });

    const TFinished finished = Run(Program, {u"--to"_s, u"af"_s, sourceFile, destinationFile},
                                   ServiceAt(server.HostAndPort()));
    QCOMPARE(finished.ExitCode, 2);
    const QString errors = QString::fromUtf8(finished.Errors);
    QVERIFY2(!errors.contains(u"is down"_s), qPrintable(errors));
    QVERIFY2(errors.contains(u":7: given up after 8 failed attempts: HTTP status 500."_s),
             qPrintable(errors));
    QCOMPARE(RunTimeOf(ReadFile(destinationFile)), Translated("", "Offen", "CAF\xC3\x89"));
}

// A message that a check refused or that was given up is named where SOURCE has it, as msgfmt
// names a problem, at its msgstr line ("in.po:7: ..."), so that an editor can go to it.
void TBatchTest::leftMessagesNamedByLine()
{
    const QString sourceFile = FDirectory.filePath(u"left-source.po"_s);
    const QString destinationFile = FDirectory.filePath(u"left-destination.po"_s);
    WriteFile(sourceFile, Catalogue);
    // "Hello %s" comes back without its placeholder; "café" fails.
    TScriptedHttpServer server([](const QByteArray& request, int) {
        if (RequestedText(request).startsWith(u"Hello"_s))
            return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(u"HELLO"_s));
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer("503 Service Unavailable"));
    });

    const TFinished finished =
        Run(Program, {u"--to"_s, u"af"_s, u"--attempts"_s, u"1"_s, sourceFile, destinationFile},
            ServiceAt(server.HostAndPort()));
    QCOMPARE(finished.ExitCode, 2);
    const QStringList lines = QString::fromUtf8(finished.Errors).split(u'\n');
    const QString prefix = u"quillbridge-batch: "_s + sourceFile;
    QVERIFY2(lines.contains(prefix + u":7: translation refused: placeholders lost ([1])."_s),
             qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(prefix + u":13: given up after 1 failed attempts: HTTP status 503."_s),
             qPrintable(lines.join(u'\n')));
}
