// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One generated catalogue the benchmarks run on.
struct TBenchCatalogue
{
    QString Path;
    int Lines = 0;
    qint64 Bytes = 0;
};

// Counts the lines of a catalogue as the line list will (a final line break adds none here,
// since the generator writes one after every line).
TBenchCatalogue DescribeCatalogue(const QString& path);

// Detection, decoding, splitting, loading, building the work list, assembling the destination
// and saving, each as "<Figure>/<lines>". Temporary files go into scratchDir.
void RegisterDocumentBenchmarks(const TBenchCatalogue& catalogue, const QString& scratchDir);

// The whole open into the main window, offscreen: "WindowOpen/<lines>".
void RegisterWindowBenchmarks(const TBenchCatalogue& catalogue);
// The editor's floor: the file's bytes appended to a plain QsciScintilla, "EditorAppend/<lines>".
void RegisterEditorFloorBenchmarks(const TBenchCatalogue& catalogue);
// Frees the window before the application object goes.
void ReleaseBenchWindow();

// "Exchange": one web exchange per iteration, as the run makes them, against the page at host
// ("127.0.0.1:port"); "BareCurl": a plain libcurl loop making the same requests, each on a new
// connection. The texts are the messages of sample.
void RegisterExchangeBenchmarks(const TBenchCatalogue& sample, const QString& host);
// "InFlight/<N>": exchanges with N of them on the wire at once (1 and 8), as the run keeps them
// with that many requests at once, against the page at host, which should answer late.
void RegisterInFlightBenchmarks(const TBenchCatalogue& sample, const QString& host);
