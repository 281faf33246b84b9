// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchMemory.h"

#include "base/Errors.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

const QString NoSystemMemory = QStringLiteral("no-system-memory");
const QString MemoryPath = QStringLiteral("memory");
const QString Learn = QStringLiteral("learn");
const QString ExportMemoryFile = QStringLiteral("export-memory");
const QString NearMatch = QStringLiteral("near-match");
const QString MemoryOnly = QStringLiteral("memory-only");

} // namespace

QList<QCommandLineOption> MemoryCommandLineOptions()
{
    return {
        {NoSystemMemory,
         QStringLiteral("Leave this machine's installed translations (the destination language's "
                        ".mo catalogues under /usr/share/locale) out of the translation memory.")},
        {MemoryPath,
         QStringLiteral("Fill from the translations of PATH too before the engine is asked: a PO, "
                        "MO or TMX 1.4 file, or a folder that holds them. May be given more than "
                        "once. A file that cannot be read is reported and left out."),
         QStringLiteral("PATH")},
        {Learn,
         QStringLiteral("Teach the translation memory DEST's translated entries that are not "
                        "fuzzy once it is written, as the window's destination Save does.")},
        {ExportMemoryFile,
         QStringLiteral("Write the whole translation memory to FILE as TMX 1.4 after the run; "
                        "without SOURCE and DEST, only that (the --memory files imported "
                        "first, with --to naming their language)."),
         QStringLiteral("FILE.tmx")},
        {NearMatch,
         QStringLiteral("Fill from a similar message of the memory at PERCENT similarity or more "
                        "(0 to 100, default 80), marked fuzzy; 100 takes exact matches only."),
         QStringLiteral("PERCENT")},
        {MemoryOnly,
         QStringLiteral("Fill from the translation memory alone: nothing is sent, and what the "
                        "memory does not hold stays untranslated.")},
    };
}

TBatchMemoryOptions ReadMemoryOptions(const QCommandLineParser& parser)
{
    TBatchMemoryOptions options;
    TMemoryOptions& memory = options.Memory;
    memory.System = !parser.isSet(NoSystemMemory);
    // The memory keeps a file under the name it was imported by, and the window lists it: a name
    // relative to the batch's folder would mean another file there.
    QStringList files;
    for (const QString& path : parser.values(MemoryPath))
        files << (path.isEmpty() ? path : QFileInfo(path).absoluteFilePath());
    memory.Files = files;
    memory.LearnOnSave = parser.isSet(Learn);
    memory.MemoryOnly = parser.isSet(MemoryOnly);
    if (parser.isSet(NearMatch)) {
        bool ok = false;
        const int percent = parser.value(NearMatch).toInt(&ok);
        if (!ok || percent < 0 || percent > 100)
            throw EQuillbridgeError(
                QStringLiteral("--near-match needs a whole number from 0 to 100, not \"%1\"")
                    .arg(parser.value(NearMatch)));
        memory.NearThreshold = percent;
    }
    if (parser.isSet(ExportMemoryFile))
        options.ExportFile = parser.value(ExportMemoryFile);
    return options;
}

QString ExportMemory(const TMemoryStore& store, const QString& file)
{
    const int units = store.ExportTmx(file);
    return QStringLiteral("%1 translation unit(s) written to \"%2\"").arg(units).arg(file);
}
