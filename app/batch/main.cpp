// SPDX-License-Identifier: GPL-3.0-or-later
// quillbridge-batch: translates a PO catalogue into a second one without the window, with the
// same run, options and service as the Translate command.

#include "base/Errors.h"
#include "base/InterfaceTranslation.h"
#include "base/Languages.h"
#include "base/Version.h"
#include "BatchHost.h"
#include "BatchInterrupt.h"
#include "BatchLanguages.h"
#include "BatchLeftMessages.h"
#include "BatchMemory.h"
#include "files/DocumentFile.h"
#include "po/PoSyntax.h"
#include "translation/ServiceSetting.h"

#include <cstdio>
#include <optional>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryFile>
#include <QTimer>

namespace {

// The statuses a calling script can tell apart. They are part of the command's interface and are
// spelt out in the help text, so a changed number or meaning must be changed there too.
enum TExitStatus
{
    // Also the status of --help, --version, --list-languages and an export without SOURCE and
    // DEST, when they succeed.
    ExitTranslated = 0,
    // Does not always mean that DEST is missing: a memory export that fails after the run ends
    // with this status too, and DEST is written by then.
    ExitError = 1,
    // DEST was written, with some of its messages still as SOURCE has them.
    ExitIncomplete = 2
};

// Enough to ride out a service that restarts (the pauses between them add up to about 11 s), few
// enough that a page that is down ends the run instead of holding it for ever.
constexpr int DefaultAttemptLimit = 8;

// The file name that stands for standard input as SOURCE and standard output as DEST, as
// gettext's tools take it.
const QString StandardStream = QStringLiteral("-");

// Translated where the help is made: this is read before any translation is installed.
const char* const Description = QT_TRANSLATE_NOOP(
    "BatchMain",
    "Translates every message of SOURCE.po (or of a template, SOURCE.pot) that needs a\n"
    "translation through the translation page and writes the result to DEST.po, as the\n"
    "window's Translate command and its destination Save do: SOURCE is read in the charset\n"
    "its header names (any that ICU knows, as msgconv reads it), or else in its own encoding\n"
    "(UTF-8 with or without mark, UTF-16 with mark, or the system code page); DEST is\n"
    "written as UTF-8 without mark, with CR LF line breaks (into a device or a FIFO as it\n"
    "stands, never replacing it). DEST may be given with -o instead; a SOURCE of \"-\" is\n"
    "read from standard input, and \"-o -\" (or a DEST of \"-\") writes to standard output,\n"
    "the progress and every message going to standard error as always.\n"
    "A SOURCE that is no PO text, or that msgfmt would refuse for its syntax\n"
    "(each error is printed as FILE:LINE: message, the first ten), is refused.\n"
    "\n"
    "Messages that SOURCE has translated already keep their msgstr (--skip-translated,\n"
    "the default: the batch cannot ask before it replaces a translator's work);\n"
    "--retranslate sends them too and replaces them.\n"
    "\n"
    "LANG is a language code or display name of the language table, in any case\n"
    "(for example \"de\" or \"German\"); the page's code and gettext's are both\n"
    "accepted where they differ (\"iw\" or \"he\" for Hebrew, \"no\" or \"nb\", \"zh-CN\" or\n"
    "\"zh_CN\"), and a locale name is its language (\"pt_BR\" as \"pt\"); --list-languages\n"
    "prints the table, and an unknown LANG is refused with the names close to it. Without\n"
    "--to, DEST is in the language that the Language field of SOURCE's header names (\"de\",\n"
    "\"pt_BR\" as \"pt\"); a template names none, so --to is required for it.\n"
    "The translation page is the host (and optional :port) of the QUILLBRIDGE_SERVICE\n"
    "environment variable, or the built-in default when it is not set: host[:port], with a\n"
    "host name, an IPv4 address or an IPv6 address in brackets, and a port from 1 to 65535.\n"
    "Any other value (a URL, a path, a space) is a usage error.\n"
    "\n"
    "A failed request is tried again after a short pause that doubles up to 5 s, or after\n"
    "the pause a 429 or 503 answer asks for with Retry-After (in seconds or as a date; at\n"
    "most 10 minutes). After --attempts failed requests in a row (%1 by default) a message is\n"
    "given up; without --attempts, a message given up because the page cannot be reached\n"
    "(refused, no such host, no answer, HTTP 502 to 504) while no request has succeeded since\n"
    "the failures began stops the run, as the page is down. --attempts 0 tries for ever.\n"
    "An answer that carries no translation (no marker, an empty or cut\n"
    "body, not UTF-8, a NUL character, too many redirects) is a failed request too; one\n"
    "exchange may take 60 s and 8 MB at most.\n"
    "\n"
    "Before the engine is asked, each message is looked up in the translation memory\n"
    "($XDG_DATA_HOME/quillbridge/memory.sqlite): the destination language's catalogues\n"
    "installed on this machine (unless --no-system-memory) and the files named with\n"
    "--memory. An exact match fills the message as it is; a near match of --near-match\n"
    "percent or more fills it marked fuzzy, with the matched msgid as a previous-msgid\n"
    "comment (#| msgid). The rest goes to the engine, or, with --memory-only, stays\n"
    "untranslated. A memory file that cannot be read is reported, naming it, and the run\n"
    "goes on without it. --learn teaches the memory DEST's translations once it is\n"
    "written (not those the engine made); --export-memory writes the memory as TMX\n"
    "1.4, after the run or, given without SOURCE and DEST, alone.\n"
    "With --memory-database postgresql://USER@HOST:PORT/DB the memory is the team's,\n"
    "shared by every window and batch pointed at it: --memory files, --learn and\n"
    "--export-memory act on it, and a run looks in it and in this machine's own memory,\n"
    "which keeps the installed catalogues. libpq takes the password from PGPASSFILE,\n"
    "~/.pgpass or PGPASSWORD; a URL that holds one is a usage error. A team memory that\n"
    "cannot be reached, at the start or during the run, is said (\"team memory\n"
    "unreachable: connection refused\", in the summary too), and the run goes on with\n"
    "this machine's memory and the engine.\n"
    "\n"
    "Ctrl+C (or SIGTERM, or SIGHUP) stops the run like the Stop command: the requests under\n"
    "way get 3 s to complete, then are ended, and what was translated until then is\n"
    "written to DEST. A second signal ends the program at once without writing.\n"
    "\n"
    "A translation is used only when it passes the checks msgfmt -c would make: every\n"
    "placeholder back once, a leading or trailing line break as in the message (put right\n"
    "when missing), and the format directives of a c-format (or other format) entry. A\n"
    "translation that fails, and a message that gets none, stays as SOURCE has it (a plural\n"
    "entry with all its forms), counted and named in the summary. DEST is a catalogue of\n"
    "the destination language, as msginit makes one of a template: its header names the\n"
    "language's Plural-Forms, Language and the time of the run, and every plural entry\n"
    "has the language's number of forms.\n"
    "\n"
    "Standard error shows the progress in messages (\"12 of 598 messages\", as the window\n"
    "counts them), the engine that translated, and each kind of failure once, when it first\n"
    "happens (\"127.0.0.1:8737: connection refused; next attempt in 5 s\"); -q leaves out the\n"
    "progress and the engine. At the end come the messages left untranslated by a check or\n"
    "given up, each as SOURCE:LINE: why (the first ten, the line of its msgstr), the count of\n"
    "those given up at the --attempts limit with their last failure, every failed attempt\n"
    "counted by kind (\"Failed attempts: HTTP status 503 (2), time-out (1)\") and the\n"
    "summary (\"575 translated, 3 left untranslated: placeholders lost\"), which says how\n"
    "many came from the memory (\"595 translated: 212 from memory\n"
    "(180 exact, 32 near), 383 by Apertium (en\xE2\x86\x92"
    "es)\").\n"
    "\n"
    "Exit status: 0 when every message was translated and passed the checks; 1 on a usage or\n"
    "file error (DEST is left as it was); 2 when the run was stopped or a message was left\n"
    "untranslated: given up at the --attempts limit, refused by the checks, holding a NUL\n"
    "character, not in the memory with --memory-only, or only pseudo-localised (DEST then\n"
    "holds the translated part); 1 too when the memory could not be written by\n"
    "--export-memory after the run (DEST is written then). A team memory that cannot be\n"
    "reached changes none of these: what the run translated without it counts.");

// Prints plain statements too, such as the summary and the export's sentence. They must go to
// standard error, because standard output may be carrying the catalogue.
void Complain(const QString& message)
{
    std::fprintf(stderr, "quillbridge-batch: %s\n",
                 ErrorSentence(message).toLocal8Bit().constData());
}

// Returns the exit status, so that main can complain and leave in a single return statement. For
// mistakes in how the command was called; failures of files go through Complain alone, without the
// hint about --help.
int UsageError(const QString& message)
{
    Complain(message);
    std::fputs(QCoreApplication::translate("BatchMain",
                                           "Try 'quillbridge-batch --help' for more information.")
                   .toLocal8Bit()
                   .constData(),
               stderr);
    // The line break is added here, as the translated hint carries none.
    std::fputc('\n', stderr);
    return ExitError;
}

// Tells two cases apart: an option that was not given yields the fallback, while one that was
// given with an unknown language yields an empty optional, which the caller must refuse. The
// fallback never hides a mistyped name.
std::optional<int> LanguageOption(const QCommandLineParser& parser, const QString& option,
                                  int fallback)
{
    if (!parser.isSet(option))
        return fallback;
    return CommandLineLanguage(parser.value(option));
}

// The batch's host, that ends the event loop once the page has said which pairs it translates.
class TPairsHost : public TBatchHost
{
public:
    using TBatchHost::TBatchHost;
    // The pairs themselves are not kept here; ListLanguages takes them from the session once the
    // loop has ended.
    void ShowEnginePairs(const TEnginePairs&) override { QCoreApplication::quit(); }
};

// Standard input as SOURCE: read to its end into a file first, since a pipe tells no size and
// cannot be read twice, and the catalogue is read as a file is (its charset, its syntax check).
class TStandardInput
{
public:
    // Empty unless name is "-".
    explicit TStandardInput(const QString& name)
    {
        // For any other name FCopy is never opened, so its fileName() stays empty. Named relies on
        // that to know whether there is a copy at all.
        if (name != StandardStream)
            return;
        QFile input;
        // Opening FCopy creates the file and gives it its unique name, which File and Named use
        // from then on.
        if (!input.open(stdin, QIODevice::ReadOnly) || !FCopy.open())
            throw EQuillbridgeError(
                QCoreApplication::translate("BatchMain", "Cannot read standard input"));
        while (!input.atEnd()) {
            // At most 1 MiB (1 << 20 bytes) at a time, so that a large catalogue is not held in
            // memory whole just to be copied.
            const QByteArray block = input.read(qint64(1) << 20);
            // An empty block is a failure only when the end has not been reached: a pipe may show
            // its end only by a read that brings nothing.
            if (block.isEmpty() && !input.atEnd())
                throw EQuillbridgeError(
                    QCoreApplication::translate("BatchMain", "Cannot read standard input"));
            // A short write, as on a full disk, must stop here: the cut copy would otherwise be
            // read as if it were the whole catalogue.
            if (FCopy.write(block) != block.size())
                throw EQuillbridgeError(
                    QCoreApplication::translate("BatchMain", "Cannot keep standard input in \"%1\"")
                        .arg(FCopy.fileName()));
        }
        // Closing writes out what is still buffered, so that a reader opening the file by name
        // finds all of it. The file itself stays until FCopy is destroyed.
        FCopy.close();
    }

    // The file that the program reads for name.
    QString File(const QString& name) const
    {
        return name == StandardStream ? FCopy.fileName() : name;
    }

    // A message naming the copy names standard input, as gettext's tools say it.
    QString Named(QString message) const
    {
        // The test is needed, not just quicker: replacing an empty string would put "<stdin>"
        // around every character of the message.
        if (!FCopy.fileName().isEmpty())
            message.replace(FCopy.fileName(), QStringLiteral("<stdin>"));
        return message;
    }

private:
    // Removes its file when it is destroyed, so this object has to live for as long as anything
    // may read the path that File gave out.
    QTemporaryFile FCopy;
};

// The --list-languages table, the engines as the translation page lists them, or "unknown" for
// a page that does not answer.
int ListLanguages(int sourceLanguage)
{
    // The address is checked before the host and the session are made with it, and a bad one is a
    // usage error, as it is for a run.
    const QString serviceHost = TranslationServiceHost();
    try {
        CheckServiceHost(serviceHost);
    } catch (const EQuillbridgeError& error) {
        return UsageError(error.Message());
    }
    TRunOptions options;
    options.SourceLanguage = sourceLanguage;
    TPairsHost host(options, serviceHost);
    TQuillbridgeSession session(host, serviceHost);
    // The question is only put here; the answer arrives while the event loop below runs, and
    // ShowEnginePairs ends that loop.
    session.AskEnginePairs();
    QCoreApplication::exec();
    // The table is the output that was asked for, so it goes to standard output, where it can be
    // piped on.
    std::fputs(LanguagesTable(sourceLanguage, session.EnginePairs()).toLocal8Bit().constData(),
               stdout);
    // Holds for a page that gave no answer as well: the names and codes are still right, and the
    // engine column says "unknown".
    return ExitTranslated;
}

} // namespace

// Works in stages, and each leaves with its own status when it fails: the options are read and
// checked first, then SOURCE is opened and the destinations are tried, then the run goes on in the
// event loop, and last come the save, the export and the report. The stages that can refuse
// something cheaply stand before those that take long or write.
int main(int argc, char* argv[])
{
    // Must exist before the translations are installed, the arguments are read and any event loop
    // is started.
    QCoreApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("quillbridge-batch"));
    // Before any text is made: the help, the errors and the summary are in the user's language.
    InstallInterfaceTranslation();

    QCommandLineParser parser;
    // The help text names the attempt limit as %1, so it follows DefaultAttemptLimit when that
    // changes.
    parser.setApplicationDescription(
        QCoreApplication::translate("BatchMain", Description).arg(DefaultAttemptLimit));
    // Not addHelpOption: it adds a --help-all about Qt's own options, which this program has not.
    const QCommandLineOption helpOption(
        {QStringLiteral("h"), QStringLiteral("help")},
        QCoreApplication::translate("BatchMain", "Displays this help and exits."));
    // Added by hand with -V as its short form; Qt's own addVersionOption would give it -v.
    const QCommandLineOption versionOption(
        {QStringLiteral("V"), QStringLiteral("version")},
        QCoreApplication::translate("BatchMain", "Outputs the version and exits."));
    const QCommandLineOption outputOption(
        {QStringLiteral("o"), QStringLiteral("output-file")},
        QCoreApplication::translate(
            "BatchMain", "Writes the translated catalogue to FILE (\"-\": standard output) in "
                         "place of DEST."),
        QStringLiteral("FILE"));
    const QCommandLineOption quietOption(
        {QStringLiteral("q"), QStringLiteral("quiet"), QStringLiteral("silent")},
        QCoreApplication::translate(
            "BatchMain", "Shows no progress, engine or notices: only failures and the summary."));
    const QCommandLineOption listLanguagesOption(
        QStringLiteral("list-languages"),
        QCoreApplication::translate(
            "BatchMain", "Prints each language's name, the page's code, gettext's code and the "
                         "engine that the translation page has for it from --from's language "
                         "(\"unknown\" when the page does not say), and exits."));
    parser.addOptions({helpOption, versionOption, outputOption, quietOption, listLanguagesOption});
    // Named once, since the same strings declare the options below and look them up after parsing.
    const QString from = QStringLiteral("from");
    const QString to = QStringLiteral("to");
    const QString skipTranslated = QStringLiteral("skip-translated");
    const QString retranslate = QStringLiteral("retranslate");
    const QString noIntelligent = QStringLiteral("no-intelligent");
    const QString noKeepCode = QStringLiteral("no-keep-code");
    const QString attempts = QStringLiteral("attempts");
    const QString jobs = QStringLiteral("jobs");
    const QString fuzzy = QStringLiteral("fuzzy");
    parser.addOptions({
        {from,
         QCoreApplication::translate("BatchMain", "Language of SOURCE (default: %1).")
             .arg(LanguageName(DefaultSourceLanguage)),
         QStringLiteral("LANG")},
        {to,
         QCoreApplication::translate(
             "BatchMain", "Language to translate into (default: the language that the Language "
                          "field of SOURCE's header names; required when it names none, as a "
                          "template's does)."),
         QStringLiteral("LANG")},
        {skipTranslated,
         QCoreApplication::translate(
             "BatchMain", "Skip already translated strings: keep every msgstr that is not empty "
                          "(the default).")},
        {retranslate,
         QCoreApplication::translate(
             "BatchMain", "Translate the messages that SOURCE has translated already too, "
                          "replacing their msgstr.")},
        {noIntelligent,
         QCoreApplication::translate(
             "BatchMain", "Send the messages as they stand, without the intelligent translation's "
                          "protection of placeholders, accelerators and short texts.")},
        {fuzzy, QCoreApplication::translate(
                    "BatchMain",
                    "Mark translations as fuzzy: every entry whose msgstr the run fills gets "
                    "the fuzzy flag, so that msgfmt leaves it out until someone has looked.")},
        {noKeepCode,
         QCoreApplication::translate(
             "BatchMain", "Let the translation page see command-line options, upper-case names, "
                          "identifiers, quoted commands, lines of shell code, escapes, URLs, "
                          "e-mail addresses, paths, tags and named placeholders; "
                          "by default the intelligent translation keeps them unchanged.")},
        {attempts,
         QCoreApplication::translate(
             "BatchMain",
             "Give up a message after N failed requests in a row; it stays "
             "untranslated (default: %1, and a page that cannot be reached stops the run; "
             "0: try for ever).")
             .arg(DefaultAttemptLimit),
         QStringLiteral("N")},
        {jobs,
         QCoreApplication::translate(
             "BatchMain", "Keep up to N requests (1 to %1) on the way to the translation page at "
                          "once (default: 1). DEST is the same whatever N is.")
             .arg(TTranslationRun::MaxRequestsAtOnce),
         QStringLiteral("N")},
    });
    // Declared in BatchMemory.cpp next to the code that reads them; they have to be in the parser
    // before parse is called.
    parser.addOptions(MemoryCommandLineOptions());
    // Positional arguments are declared for the help text only: the parser does not check how many
    // there are, so they are counted further down.
    parser.addPositionalArgument(
        QStringLiteral("SOURCE.po"),
        QCoreApplication::translate("BatchMain",
                                    "The catalogue, or template (.pot), to translate."));
    parser.addPositionalArgument(
        QStringLiteral("DEST.po"),
        QCoreApplication::translate("BatchMain",
                                    "The file to write (or -o FILE; \"-\": standard output)."));

    // parse, unlike process, only reports a mistake and does not end the program, so the error can
    // go out through UsageError with the program's own prefix and status.
    if (!parser.parse(application.arguments()))
        return UsageError(parser.errorText());
    // Help and version are answered before any value is checked: "--help --from xyz" prints the
    // help and does not complain about the language.
    if (parser.isSet(helpOption)) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        return ExitTranslated;
    }
    if (parser.isSet(versionOption)) {
        std::fputs(QuillbridgeVersionText(application.applicationName()).toLocal8Bit().constData(),
                   stdout);
        return ExitTranslated;
    }

    // With no --from this is the default source language; it is empty only when a --from was given
    // that the table does not know.
    const std::optional<int> sourceLanguage = LanguageOption(parser, from, DefaultSourceLanguage);
    if (!sourceLanguage)
        return UsageError(UnknownLanguageText(parser.value(from)));
    // Without --to, the language is the one SOURCE's header names, known once it is read.
    const std::optional<int> destinationLanguage =
        LanguageOption(parser, to, DefaultDestinationLanguage);
    // Only a --to that was given can fail here. Without one the variable holds the default
    // language, which serves until SOURCE's header replaces it.
    if (!destinationLanguage)
        return UsageError(UnknownLanguageText(parser.value(to)));

    // Stands after both language checks, so a wrong --to is refused here too, and before the
    // remaining options and the file names, which the table does not need.
    if (parser.isSet(listLanguagesOption))
        return ListLanguages(*sourceLanguage);

    int attemptLimit = DefaultAttemptLimit;
    if (parser.isSet(attempts)) {
        bool ok = false;
        // On text that is no number toInt gives 0, and 0 is a real choice here (try for ever), so
        // "--attempts many" can be told from it only by ok.
        attemptLimit = parser.value(attempts).toInt(&ok);
        if (!ok || attemptLimit < 0)
            return UsageError(
                QCoreApplication::translate(
                    "BatchMain", "--attempts needs a whole number of at least 0, not \"%1\"")
                    .arg(parser.value(attempts)));
    }

    int requestsAtOnce = 1;
    if (parser.isSet(jobs)) {
        bool ok = false;
        requestsAtOnce = parser.value(jobs).toInt(&ok);
        // Unlike --attempts, 0 is refused: with no request allowed on the way the run could not go
        // forward. The upper end is the run's own constant, which the help and the error name as
        // well.
        if (!ok || requestsAtOnce < 1 || requestsAtOnce > TTranslationRun::MaxRequestsAtOnce)
            return UsageError(
                QCoreApplication::translate("BatchMain",
                                            "--jobs needs a whole number from 1 to %1, not \"%2\"")
                    .arg(TTranslationRun::MaxRequestsAtOnce)
                    .arg(parser.value(jobs)));
    }

    // The only place that looks at --skip-translated. It is the default already, so it changes
    // nothing alone, and the run's option is taken from --retranslate.
    if (parser.isSet(skipTranslated) && parser.isSet(retranslate))
        return UsageError(QCoreApplication::translate(
            "BatchMain", "--skip-translated and --retranslate exclude each other"));

    // Declared outside the try block because the export, the run's options and the checks on the
    // destination all use it later.
    TBatchMemoryOptions memory;
    try {
        memory = ReadMemoryOptions(parser);
    } catch (const EQuillbridgeError& error) {
        return UsageError(error.Message());
    }

    QStringList files = parser.positionalArguments();
    if (parser.isSet(outputOption)) {
        // With -o exactly one name may remain, SOURCE. This applies to a memory export too: "-o
        // FILE --export-memory FILE.tmx" without a SOURCE is refused here.
        if (files.size() != 1)
            return UsageError(
                QCoreApplication::translate("BatchMain",
                                            "Expected SOURCE.po alone with -o, got %1 file name(s)")
                    .arg(files.size()));
        // From here on files has the same form either way, SOURCE and then DEST, and the count
        // below covers both spellings.
        files.append(parser.value(outputOption));
    }
    // An export without file names: the memory files are imported and the memory is written, with
    // no run and no event loop. It returns in every case, so nothing below is reached.
    if (files.isEmpty() && memory.ExportFile) {
        // The memory's files are in the languages the command line names: a PO's or MO's
        // messages say none of their own.
        if (!memory.Memory.Files->isEmpty() && !parser.isSet(to))
            return UsageError(QCoreApplication::translate(
                "BatchMain", "--memory without SOURCE needs --to, the language of its files"));
        TRunOptions options;
        // To be set before the host is made: the host keeps its own copy of the options, and later
        // changes to this variable would not reach it.
        options.Memory = memory.Memory;
        TBatchHost host(options, TranslationServiceHost());
        TQuillbridgeSession session(host, TranslationServiceHost());
        try {
            // Tried before the imports, so that an export file that cannot be created is reported
            // before the memory has been changed.
            CheckCreatable(*memory.ExportFile);
            TTranslationMemory& store = session.Memory();
            // Files are imported one after another, and the problems of each are shown as it is
            // done. A file that reports problems does not keep the next from being imported.
            for (const QString& path : *memory.Memory.Files)
                host.ShowMemoryProblems(
                    store
                        .ImportFile(path, QString::fromLatin1(LanguageGettextCode(*sourceLanguage)),
                                    QString::fromLatin1(LanguageGettextCode(*destinationLanguage)))
                        .Problems);
            // The sentence of a successful export takes the same way to standard error as the
            // errors do.
            Complain(ExportMemory(store, *memory.ExportFile));
        } catch (const EQuillbridgeError& error) {
            Complain(error.Message());
            return ExitError;
        }
        return ExitTranslated;
    }
    // Reached with any count when there is no export file, and with at least one name when there
    // is: one name without -o, or three, are refused with the number found.
    if (files.size() != 2)
        return UsageError(QCoreApplication::translate(
                              "BatchMain", "Expected SOURCE.po and DEST.po, got %1 file name(s)")
                              .arg(files.size()));
    // An optional, so that the copy can be made inside the try block and still live until main
    // returns. The source path below points into it.
    std::optional<TStandardInput> standardInput;
    try {
        // For "-" this waits until standard input ends. The options and the number of names were
        // checked before, so a mistake in them is reported without waiting for the input.
        standardInput.emplace(files[0]);
    } catch (const EQuillbridgeError& error) {
        Complain(error.Message());
        return ExitError;
    }
    // The path that is opened. files[0] is still needed afterwards to tell whether the user wrote
    // "-".
    const QString sourceFile = standardInput->File(files[0]);
    // Written as into any device: the catalogue alone goes to standard output.
    const QString destinationFile =
        files[1] == StandardStream ? QStringLiteral("/dev/stdout") : files[1];

    const QString serviceHost = TranslationServiceHost();
    try {
        CheckServiceHost(serviceHost);
    } catch (const EQuillbridgeError& error) {
        return UsageError(error.Message());
    }

    // The values go in by position, so their order must be that of TRunOptions' members. Flags and
    // numbers stand next to their like, and two that changed places would still compile. Options
    // named "no-" and --retranslate are turned round here: the member says what is done, the
    // option what is left out.
    TRunOptions options{!parser.isSet(retranslate),
                        !parser.isSet(noIntelligent),
                        *sourceLanguage,
                        *destinationLanguage,
                        requestsAtOnce,
                        parser.isSet(fuzzy),
                        !parser.isSet(noKeepCode)};
    options.Memory = memory.Memory;
    // The host takes a copy of the options. A later change must go through the host, as
    // SetDestinationLanguage does below.
    TBatchHost host(options, serviceHost);
    host.SetQuiet(parser.isSet(quietOption));
    TQuillbridgeSession session(host, serviceHost);
    // Only without --attempts: a user who set a limit gets that limit for every message, even
    // while the page is down. It is set after the session is made because the callback refers to
    // it, and the host calls it once at most, however many messages are given up.
    if (!parser.isSet(attempts))
        host.SetOnPageDown([&session] {
            Complain(QCoreApplication::translate("BatchMain",
                                                 "The translation page is down: the run stops"));
            // From the event loop: the run is in its failure's call now.
            QTimer::singleShot(0, QCoreApplication::instance(),
                               [&session] { session.Interrupt(); });
        });
    try {
        // Must come before the header's language is asked for, which is known only once SOURCE has
        // been read. Syntax errors in the catalogue are thrown from here and printed one to a line
        // below.
        session.FileOpen1Accept(sourceFile);
        if (!parser.isSet(to)) {
            // A catalogue's translations are in its header's language; a template names none,
            // and no language is a safe guess for it.
            const std::optional<int> named = session.Documents().FSourceLanguage;
            // Empty for a template and for a Language field that the table does not know; both are
            // answered with the request for --to.
            if (!named)
                return UsageError(QCoreApplication::translate(
                                      "BatchMain",
                                      "\"%1\" names no language of the table in its header's "
                                      "Language field: give the destination language with --to")
                                      .arg(sourceFile));
            // Replaces the default language in the host's copy of the options. It has to happen
            // before the run starts, since that copy is what Options() gives out.
            host.SetDestinationLanguage(*named);
        }
        // A run may take hours: a destination that cannot be created is reported before it
        // starts, not after, when the translations would be lost; so is a memory export.
        CheckCreatable(destinationFile);
        // Checked here although the export comes last: after the run it could only be reported as
        // failed.
        if (memory.ExportFile)
            CheckCreatable(*memory.ExportFile);
    } catch (const ECatalogueSyntaxError& error) {
        // As msgfmt prints them, each on its own line.
        for (const QString& line : error.Errors())
            std::fprintf(stderr, "quillbridge-batch: %s\n",
                         standardInput->Named(line).toLocal8Bit().constData());
        return ExitError;
    } catch (const EQuillbridgeError& error) {
        // Names the temporary copy of standard input as "<stdin>", a path the user never typed and
        // would not recognise.
        Complain(standardInput->Named(error.Message()));
        return ExitError;
    }

    // A reference into the session, used again after the loop for the outcome and the work list,
    // so the session has to outlive all of the report.
    TTranslationRun& run = session.Run();
    // Set before the run is started below. 0 is passed on as it is and means no limit.
    run.SetAttemptLimit(attemptLimit);
    try {
        {
            // The run goes on in the event loop until its end quits it; a run with nothing to
            // send may have ended before the loop starts.
            const TBatchInterrupt interrupt([&session] { session.Interrupt(); });
            // Started while the interrupt object exists already, so that a Ctrl+C in the first
            // moments stops the run in order and does not end the program.
            session.actTranslateExecute();
            // The test cannot be dropped: quit does nothing while no loop is running, so after a
            // run that had ended inside the call above, exec would wait for an end that has
            // already been.
            if (!host.RunEnded())
                application.exec();
        }
        // From here a Ctrl+C ends the program at once again, as before the run.
        session.SaveDestinationAs(destinationFile);
    } catch (const EQuillbridgeError& error) {
        // Covers the watching of signals, the run and the save. No summary follows, since there is
        // no written DEST for it to describe.
        Complain(error.Message());
        return ExitError;
    }
    // After the save, so that what --learn taught is written too. DEST stands already: a failed
    // export is said, and the summary follows as it would.
    bool exportFailed = false;
    // An interrupted run comes this way as well: its part of the work is saved and the memory is
    // still exported.
    if (memory.ExportFile) {
        try {
            Complain(ExportMemory(session.Memory(), *memory.ExportFile));
        } catch (const EQuillbridgeError& error) {
            Complain(error.Message());
            // Kept for the exit status and not returned at once, so that the left messages, the
            // failures and the summary are still printed.
            exportFailed = true;
        }
    }

    // Read only now, when the loop has ended and the counts no longer change.
    const TRunOutcome& outcome = run.Outcome();
    // Named where they stand in SOURCE, as msgfmt names a problem, so that an editor can go to it.
    for (const QString& line : LeftMessageLines(
             run.WorkList(), files[0] == StandardStream ? QStringLiteral("<stdin>") : sourceFile))
        Complain(line);
    // One line for all the messages given up, with the reasons counted by kind. attemptLimit is
    // the value the run was given above, so the sentence names the limit that was in force.
    if (outcome.GivenUpCount() > 0)
        Complain(QCoreApplication::translate(
                     "BatchMain", "%1 of %2 messages were given up after %3 failed attempts each; "
                                  "last failure: %4")
                     .arg(outcome.GivenUpCount())
                     .arg(outcome.Items)
                     .arg(attemptLimit)
                     .arg(CountedReasons(outcome.GivenUp)));
    // Tested apart from the line before it, so it can appear in a run where no message was given
    // up.
    if (!outcome.FailedAttempts.isEmpty())
        Complain(QCoreApplication::translate("BatchMain", "Failed attempts: %1")
                     .arg(CountedReasons(outcome.FailedAttempts)));
    // Comes after the lists, so the totals are the last thing on the terminal.
    Complain(session.RunSummary());
    // A failed export outranks an incomplete run: if a run was stopped and its export failed too,
    // the status is 1 and not 2.
    if (exportFailed)
        return ExitError;
    // Success only when every message was translated and passed the checks.
    if (run.Interrupted() || outcome.Translated < outcome.Items ||
        !run.WorkList().MessagesWithNulLeft().empty())
        return ExitIncomplete;
    // A catalogue with nothing to translate ends here too: 0 translated of 0 items is not less, so
    // the status is 0 unless the run was stopped or a message with a NUL character was left.
    return ExitTranslated;
}
