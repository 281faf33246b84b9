// SPDX-License-Identifier: GPL-3.0-or-later
// The translation memory's own figures, for bench/memory: indexing a folder of installed
// catalogues into a database, importing files into a memory, and the lookups of every message
// of a catalogue. MEMORY is an SQLite file or a team memory's postgresql:// URL.
//
//   qb-memory-probe index DATABASE ROOT LANGUAGE
//   qb-memory-probe import MEMORY LANGUAGE PATH...
//   qb-memory-probe fill MEMORY LANGUAGE CATALOGUE.mo THRESHOLD
//   qb-memory-probe count MEMORY
//
// Each prints key=value pairs on one line.
#include "base/Errors.h"
#include "memory/MemoryStore.h"
#include "memory/MoReader.h"
#include "memory/TeamMemory.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

// Runs one translation memory command per process and prints its timings and counts to stdout,
// while notices and problems go to stderr. main picks the command by name and argument count and
// passes on the arguments after it. A team memory's URL or a file name decides which store is
// opened here, and callers then work through the common base class. Each timed command starts one
// timer and takes readings from it as it goes, so a phase's duration is the difference of two
// readings. Errors of type EQuillbridgeError end in main with exit code 1.
std::unique_ptr<TTranslationMemory> OpenMemory(const QString& name)
{
    std::unique_ptr<TTranslationMemory> memory;
    if (TTeamMemory::IsDatabaseUrl(name))
        memory = std::make_unique<TTeamMemory>(name);
    else
        memory = std::make_unique<TMemoryStore>(name);
    for (const QString& notice : memory->Notices())
        std::fprintf(stderr, "%s\n", qPrintable(notice));
    return memory;
}

// Adds up the results of all paths, from the third argument on, with English as the fixed source
// language. A file's problems are collected and reported, but do not change the exit code.
int Import(const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    const auto memory = OpenMemory(arguments[0]);
    const qint64 opened = timer.nsecsElapsed();
    TMemoryImport total;
    for (const QString& path : arguments.mid(2)) {
        const TMemoryImport read = memory->ImportFile(path, QStringLiteral("en"), arguments[1]);
        total.Files += read.Files;
        total.Records += read.Records;
        total.Problems += read.Problems;
    }
    // Read before the figures are printed, so the RecordCount query below is not part of the
    // import time.
    const qint64 imported = timer.nsecsElapsed();
    std::printf("open_ms=%.3f import_ms=%.3f files=%d records=%d problems=%d total_records=%d\n",
                opened / 1e6, (imported - opened) / 1e6, total.Files, total.Records,
                int(total.Problems.size()), memory->RecordCount());
    for (const QString& problem : total.Problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    return 0;
}

int Count(const QStringList& arguments)
{
    // The temporary memory lives until the end of this statement, long enough for the count.
    std::printf("records=%d\n", OpenMemory(arguments[0])->RecordCount());
    return 0;
}

// Opens the SQLite store directly, not through OpenMemory, because indexing is called on that
// class; a team memory's URL is not recognised here.
int Index(const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    TMemoryStore store(arguments[0]);
    const qint64 opened = timer.nsecsElapsed();
    const TMemoryImport read = store.IndexSystemCatalogues(arguments[1], arguments[2]);
    const qint64 indexed = timer.nsecsElapsed();
    std::printf("open_ms=%.3f index_ms=%.3f files=%d records=%d problems=%d total_records=%d\n",
                opened / 1e6, (indexed - opened) / 1e6, read.Files, read.Records,
                int(read.Problems.size()), store.RecordCount());
    for (const QString& problem : read.Problems)
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    return 0;
}

int Fill(const QStringList& arguments)
{
    // Read before the timer starts, so parsing the catalogue is in none of the figures.
    const TSourceRecords catalogue = ReadMoFile(arguments[2]);
    const int threshold = arguments[3].toInt();
    QElapsedTimer timer;
    timer.start();
    const auto memory = OpenMemory(arguments[0]);
    const qint64 opened = timer.nsecsElapsed();
    TMemorySelection selection;
    selection.TargetLanguage = arguments[1];
    const auto lookup = memory->Lookup(selection);
    // A run prepares its view with every msgid first, as FillFromMemory does.
    QStringList msgids;
    for (const TSourceRecord& record : catalogue.Records)
        msgids.append(record.Entry.Msgid);
    lookup->Prepare(msgids, threshold);
    // load_ms thus covers creating the lookup, collecting the msgids and Prepare; the lookups
    // themselves are timed from here on.
    const qint64 loaded = timer.nsecsElapsed();
    for (const QString& problem : lookup->Problems())
        std::fprintf(stderr, "%s\n", qPrintable(problem));
    int exact = 0;
    int near = 0;
    for (const TSourceRecord& record : catalogue.Records) {
        const TMemoryEntry& entry = record.Entry;
        const int forms = int(entry.Forms.size());
        // Near is tried only after Exact has failed, so a message counts once at most. A threshold
        // of 100 or more turns near matches off.
        if (lookup->Exact(entry.Context, entry.Msgid, entry.MsgidPlural, forms))
            ++exact;
        else if (threshold < 100 && lookup->Near(entry.Msgid, entry.MsgidPlural, forms, threshold))
            ++near;
    }
    const qint64 done = timer.nsecsElapsed();
    std::printf("open_ms=%.3f load_ms=%.3f lookup_ms=%.3f messages=%d exact=%d near=%d "
                "records=%d\n",
                opened / 1e6, (loaded - opened) / 1e6, (done - loaded) / 1e6,
                int(catalogue.Records.size()), exact, near, lookup->Count());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    const QString command = arguments.value(0);
    arguments.removeFirst();
    try {
        // The size tests are all that guards the indexing inside the commands. A known command
        // with the wrong number of arguments falls through to the usage text and exit code 2.
        if (command == u"index" && arguments.size() == 3)
            return Index(arguments);
        if (command == u"import" && arguments.size() >= 3)
            return Import(arguments);
        if (command == u"fill" && arguments.size() == 4)
            return Fill(arguments);
        if (command == u"count" && arguments.size() == 1)
            return Count(arguments);
    } catch (const EQuillbridgeError& error) {
        std::fprintf(stderr, "qb-memory-probe: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: qb-memory-probe index DATABASE ROOT LANGUAGE\n"
                         "       qb-memory-probe import MEMORY LANGUAGE PATH...\n"
                         "       qb-memory-probe fill MEMORY LANGUAGE CATALOGUE.mo THRESHOLD\n"
                         "       qb-memory-probe count MEMORY\n");
    return 2;
}
