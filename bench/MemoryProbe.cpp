// SPDX-License-Identifier: GPL-3.0-or-later
// The translation memory's own figures, for bench/memory: indexing a folder of installed
// catalogues into a database, and the lookups of every message of a catalogue.
//
//   qb-memory-probe index DATABASE ROOT LANGUAGE
//   qb-memory-probe fill DATABASE LANGUAGE CATALOGUE.mo THRESHOLD
//
// Each prints key=value pairs on one line.
#include "base/Errors.h"
#include "memory/MemoryStore.h"
#include "memory/MoReader.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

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
    const TSourceRecords catalogue = ReadMoFile(arguments[2]);
    const int threshold = arguments[3].toInt();
    QElapsedTimer timer;
    timer.start();
    TMemoryStore store(arguments[0]);
    TMemorySelection selection;
    selection.TargetLanguage = arguments[1];
    const auto lookup = store.Lookup(selection);
    const qint64 loaded = timer.nsecsElapsed();
    int exact = 0;
    int near = 0;
    for (const TSourceRecord& record : catalogue.Records) {
        const TMemoryEntry& entry = record.Entry;
        const int forms = int(entry.Forms.size());
        if (lookup->Exact(entry.Context, entry.Msgid, entry.MsgidPlural, forms))
            ++exact;
        else if (threshold < 100 && lookup->Near(entry.Msgid, entry.MsgidPlural, forms, threshold))
            ++near;
    }
    const qint64 done = timer.nsecsElapsed();
    std::printf("load_ms=%.3f lookup_ms=%.3f messages=%d exact=%d near=%d records=%d\n",
                loaded / 1e6, (done - loaded) / 1e6, int(catalogue.Records.size()), exact, near,
                lookup->Count());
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
        if (command == u"index" && arguments.size() == 3)
            return Index(arguments);
        if (command == u"fill" && arguments.size() == 4)
            return Fill(arguments);
    } catch (const EQuillbridgeError& error) {
        std::fprintf(stderr, "qb-memory-probe: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "usage: qb-memory-probe index DATABASE ROOT LANGUAGE\n"
                         "       qb-memory-probe fill DATABASE LANGUAGE CATALOGUE.mo THRESHOLD\n");
    return 2;
}
