// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"
#include "window/TfrmMain.h"
#include "window/TPoEditor.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <QApplication>
#include <QFile>
#include <Qsci/qsciscintilla.h>

namespace {

// Times opening a catalogue into the main window, and appending the same bytes to a bare Scintilla
// editor for comparison. The two registering functions only hand the library a body that runs
// later, so each body captures its own copies of what it needs. Window benchmarks share this one
// window, built when the first of them runs and kept until ReleaseBenchWindow, which has to be
// called while the application object still exists.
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
                                     // The repaint paints at once and the event loop then handles
                                     // what the open has queued, so both fall inside the timed
                                     // iteration.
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

void RegisterEditorFloorBenchmarks(const TBenchCatalogue& catalogue)
{
    QFile file(catalogue.Path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(catalogue.Path));
    // Read at registration, so no disk access enters the timed loop; the lambda captures the array
    // by value because this local is gone when it runs.
    const QByteArray bytes = file.readAll();
    const std::string name = "EditorAppend/" + std::to_string(catalogue.Lines);
    // The editor's own floor: the file's bytes, already in memory and already UTF-8 with LF
    // breaks, handed to a plain editor of the same size in one append.
    benchmark::RegisterBenchmark(
        name.c_str(),
        [bytes](benchmark::State& state) {
            QsciScintilla editor;
            editor.setUtf8(true);
            editor.resize(500, 700);
            editor.show();
            auto append = [&] {
                // Emptied first, or each iteration would append to the text of the one before and
                // the document would grow with the iteration count.
                editor.SendScintilla(QsciScintilla::SCI_CLEARALL);
                editor.SendScintilla(QsciScintilla::SCI_APPENDTEXT,
                                     static_cast<unsigned long>(bytes.size()), bytes.constData());
                editor.repaint();
                QApplication::processEvents();
            };
            append();
            for (auto _ : state)
                append();
            state.SetBytesProcessed(state.iterations() * bytes.size());
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.3);
}

void ReleaseBenchWindow()
{
    BenchWindow.reset();
}
