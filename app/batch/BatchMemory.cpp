// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchMemory.h"

#include "base/Errors.h"
#include "memory/TeamMemory.h"
#include "session/TeamMemoryUrl.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Each name is written once, because the parser finds an option by its name at run time: one spelt
// differently in ReadMemoryOptions would only give a warning and read as not set.
const QString NoSystemMemory = QStringLiteral("no-system-memory");
const QString MemoryPath = QStringLiteral("memory");
const QString Learn = QStringLiteral("learn");
const QString ExportMemoryFile = QStringLiteral("export-memory");
const QString NearMatch = QStringLiteral("near-match");
const QString MemoryOnly = QStringLiteral("memory-only");
const QString MemoryDatabase = QStringLiteral("memory-database");

} // namespace

// An entry with a value name as its third part (PATH, PERCENT, URL) takes a value; the others are
// plain switches. The list must be added before the command line is parsed.
QList<QCommandLineOption> MemoryCommandLineOptions()
{
    return {
        {NoSystemMemory,
         QCoreApplication::translate(
             "BatchMemory",
             "Leave this machine's installed translations (the destination language's "
             ".mo catalogues under /usr/share/locale) out of the translation memory.")},
        {MemoryPath,
         QCoreApplication::translate(
             "BatchMemory",
             "Fill from the translations of PATH too before the engine is asked: a PO, "
             "MO or TMX 1.4 file, or a folder that holds them. May be given more than "
             "once. A file that cannot be read is reported and left out."),
         QStringLiteral("PATH")},
        {Learn,
         QCoreApplication::translate(
             "BatchMemory", "Teach the translation memory DEST's translated entries that are not "
                            "fuzzy once it is written, as the window's destination Save does.")},
        {ExportMemoryFile,
         QCoreApplication::translate(
             "BatchMemory", "Write the whole translation memory to FILE as TMX 1.4 after the run; "
                            "without SOURCE and DEST, only that (the --memory files imported "
                            "first, with --to naming their language)."),
         QStringLiteral("FILE.tmx")},
        {NearMatch,
         QCoreApplication::translate(
             "BatchMemory",
             "Fill from a similar message of the memory at PERCENT similarity or more "
             "(0 to 100, default 80), marked fuzzy; 100 takes exact matches only."),
         QStringLiteral("PERCENT")},
        {MemoryOnly,
         QCoreApplication::translate(
             "BatchMemory", "Fill from the translation memory alone: nothing is sent, and what the "
                            "memory does not hold stays untranslated.")},
        {MemoryDatabase,
         QCoreApplication::translate("BatchMemory",
                                     "Use the team's translation memory, a PostgreSQL database "
                                     "(postgresql://USER@HOST:PORT/DB): all it holds serves "
                                     "the run, the files of --memory and what --learn teaches "
                                     "go there, this machine's installed translations stay in "
                                     "its own memory. The "
                                     "password comes from PGPASSFILE, ~/.pgpass or PGPASSWORD, "
                                     "never from the URL. Any other value is the memory file "
                                     "to use in place of the default."),
         QStringLiteral("URL")},
    };
}

// Needs a parser that has parsed already. The values are checked in the order below and the first
// bad one throws, so a command line with a wrong --near-match and a wrong --memory-database hears
// of the first alone.
TBatchMemoryOptions ReadMemoryOptions(const QCommandLineParser& parser)
{
    TBatchMemoryOptions options;
    TMemoryOptions& memory = options.Memory;
    // The switch is a negative one: the installed catalogues are in unless it is given.
    memory.System = !parser.isSet(NoSystemMemory);
    // The memory keeps a file under the name it was imported by, and the window lists it: a name
    // relative to the batch's folder would mean another file there.
    QStringList files;
    // Holds one value for each --memory, in the order given. An empty one is passed on as it is,
    // since QFileInfo leaves absoluteFilePath undefined for an empty name.
    for (const QString& path : parser.values(MemoryPath))
        files << (path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
    // Set even when the list is empty: main dereferences Files without asking whether it holds a
    // list.
    memory.Files = files;
    memory.LearnOnSave = parser.isSet(Learn);
    memory.MemoryOnly = parser.isSet(MemoryOnly);
    if (parser.isSet(NearMatch)) {
        bool ok = false;
        const int percent = parser.value(NearMatch).toInt(&ok);
        // The flag has to be tested along with the range: toInt answers 0 for text that is no
        // number, and 0 is a percentage allowed here. "80%" and "0.8" are both refused.
        if (!ok || percent < 0 || percent > 100)
            throw EQuillbridgeError(
                QCoreApplication::translate(
                    "BatchMemory", "--near-match needs a whole number from 0 to 100, not \"%1\"")
                    .arg(parser.value(NearMatch)));
        // Without the option the threshold keeps the value that TMemoryOptions starts with.
        memory.NearThreshold = percent;
    }
    if (parser.isSet(MemoryDatabase)) {
        const QString database = parser.value(MemoryDatabase);
        // The parser lets an empty value through, as in "--memory-database=", and it would
        // otherwise be taken for a file name.
        if (database.isEmpty())
            throw EQuillbridgeError(QCoreApplication::translate(
                "BatchMemory", "--memory-database needs a URL or a file name"));
        // One option, two fields: a URL fills TeamDatabase, anything else fills Database, never
        // both. The URL must not go through QFileInfo, which would make a path under the current
        // folder of it.
        if (TTeamMemory::IsDatabaseUrl(database)) {
            // Refused without repeating it: the usage error goes to a terminal, a log or a CI
            // page that others read.
            if (TeamMemoryUrlHoldsPassword(database))
                throw EQuillbridgeError(TeamMemoryPasswordRefusedText());
            memory.TeamDatabase = database;
        } else {
            memory.Database = QFileInfo(database).absoluteFilePath();
        }
    }
    // Whether ExportFile holds a value is what main goes by, both for the export after a run and
    // for an export without SOURCE and DEST.
    if (parser.isSet(ExportMemoryFile))
        options.ExportFile = parser.value(ExportMemoryFile);
    return options;
}

QString ExportMemory(const TTranslationMemory& memory, const QString& file)
{
    // Nothing is caught here: a failed export reaches the caller as an exception, before any
    // sentence claims that the file was written.
    const int units = memory.ExportTmx(file);
    // The file name goes in last, so a "%1" or "%2" within it is left as it stands.
    return QCoreApplication::translate("BatchMemory", "%1 translation unit(s) written to \"%2\"")
        .arg(units)
        .arg(file);
}
