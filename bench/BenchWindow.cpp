#include "BenchSupport.h"
#include "window/TfrmMain.h"
#include "window/TPoEditor.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <QApplication>

namespace {

std::unique_ptr<TfrmMain> BenchWindow;

TfrmMain& Window()
{
    if (!BenchWindow) {
        BenchWindow = std::make_unique<TfrmMain>();
        BenchWindow->resize(1024, 768);
        BenchWindow->show();
        QApplication::processEvents();
    }
    return *BenchWindow;
}

} // namespace

void RegisterWindowBenchmarks(const TBenchCatalogue& catalogue)
{
    const QString path = catalogue.Path;
    const std::string name = "WindowOpen/" + std::to_string(catalogue.Lines);
    // The open command as the user gives it, up to the window having painted the new text.
    benchmark::RegisterBenchmark(name.c_str(),
                                 [path, size = catalogue.Bytes](benchmark::State& state) {
                                     TfrmMain& window = Window();
                                     auto open = [&] {
                                         window.FileOpen1Accept(path);
                                         window.seSource->repaint();
                                         QApplication::processEvents();
                                     };
                                     open(); // warm, as the other figures
                                     for (auto _ : state)
                                         open();
                                     state.SetBytesProcessed(state.iterations() * size);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.3);
}

void ReleaseBenchWindow()
{
    BenchWindow.reset();
}
