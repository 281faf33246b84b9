// SPDX-License-Identifier: GPL-3.0-or-later
// Google Benchmark figures on generated catalogues:
//
//   qb-bench [benchmark flags] [--catalogue=FILE]... [--scratch=DIR] [--page=HOST:PORT]
//            [--window] [--exchange-sample=FILE]
//
// --catalogue adds the document figures for FILE (and the window's open with --window);
// --page adds the exchange figures against the translation page at HOST:PORT, with the
// messages of --exchange-sample (default: the first catalogue) as the texts.

#include "BenchSupport.h"
#include "window/TApplication.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <limits>
#include <malloc.h>
#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    // The window's open is measured offscreen: the figure is the program's cost, not the
    // display server's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Freed memory stays in the process, so that every round of a figure runs on pages already
    // mapped, whatever the catalogue's size: without this, buffers above glibc's mmap threshold
    // (32 MB at most) are mapped afresh in every round and only the largest catalogue pays for
    // first touches, which would show as growth that is not the code's.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    QApplication application(argc, argv);
    SetUpApplication();

    QStringList catalogues;
    QString scratch = QDir::tempPath();
    QString page;
    QString slowPage;
    QString exchangeSample;
    bool window = false;
    for (const QString& argument : QCoreApplication::arguments().mid(1)) {
        if (argument.startsWith(u"--catalogue="))
            catalogues << argument.mid(12);
        else if (argument.startsWith(u"--scratch="))
            scratch = argument.mid(10);
        else if (argument.startsWith(u"--page="))
            page = argument.mid(7);
        else if (argument.startsWith(u"--slow-page="))
            slowPage = argument.mid(12);
        else if (argument.startsWith(u"--exchange-sample="))
            exchangeSample = argument.mid(18);
        else if (argument == u"--window")
            window = true;
        else {
            fprintf(stderr, "qb-bench: unknown argument %s\n", qPrintable(argument));
            return 2;
        }
    }

    for (const QString& path : catalogues) {
        const TBenchCatalogue catalogue = DescribeCatalogue(path);
        RegisterDocumentBenchmarks(catalogue, scratch);
        if (window) {
            RegisterWindowBenchmarks(catalogue);
            RegisterEditorFloorBenchmarks(catalogue);
        }
    }
    if (!page.isEmpty()) {
        if (exchangeSample.isEmpty() && !catalogues.isEmpty())
            exchangeSample = catalogues.constFirst();
        if (exchangeSample.isEmpty()) {
            fprintf(stderr, "qb-bench: --page needs --exchange-sample or a --catalogue\n");
            return 2;
        }
        RegisterExchangeBenchmarks(DescribeCatalogue(exchangeSample), page);
        if (!slowPage.isEmpty())
            RegisterInFlightBenchmarks(DescribeCatalogue(exchangeSample), slowPage);
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ReleaseBenchWindow();
    curl_global_cleanup();
    return 0;
}
