// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"
#include "files/DocumentFile.h"
#include "po/DestinationAssembly.h"
#include "po/WorkList.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

TLineList LoadLines(const QString& path)
{
    TLineList lines;
    LoadDocument(lines, path, DetectEncoding(path).Encoding);
    return lines;
}

// The source text as the source editor holds it: UTF-8, lines joined with LF.
QByteArray EditorText(const QString& path)
{
    const TUtf8Lines lines = ToUtf8Lines(LoadLines(path));
    return lines.Count() == 0 ? QByteArray() : lines.Joined(0, lines.Count() - 1).toByteArray();
}

// What the Translate command does first: the source editor's text copied out and split.
TUtf8Lines SourceText(const QByteArray& editorText)
{
    TUtf8Lines lines;
    lines.SetText(QByteArray(editorText.constData(), editorText.size()));
    return lines;
}

// Each item gets its own text back, the answer an echoing page gives, so the destination has
// the size a translated catalogue has.
void TranslateEveryItem(TWorkList& workList)
{
    for (int i = 0; i < workList.Count(); ++i) {
        if (TTranslatableItem* item = workList.Item(i))
            item->SetTranslation(item->GetSourceText());
    }
}

std::string Name(const char* figure, const TBenchCatalogue& catalogue)
{
    return std::string(figure) + "/" + std::to_string(catalogue.Lines);
}

template <typename TBody>
void Register(const char* figure, const TBenchCatalogue& catalogue, TBody body)
{
    benchmark::RegisterBenchmark(Name(figure, catalogue).c_str(), body)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.3);
}

// Every figure is taken warm: one untimed round first, so that the pages the work needs are
// already mapped (main() keeps freed memory in the process). The first touch of fresh memory
// is a cost of its own, which the whole-process timings carry.
template <typename TRound> void Measure(benchmark::State& state, TRound round)
{
    round(nullptr);
    for (auto _ : state)
        round(&state);
}

// Stops the clock for its lifetime in a timed round; nothing in the warm-up round.
class TUntimed
{
public:
    explicit TUntimed(benchmark::State* state) : FState(state)
    {
        if (FState)
            FState->PauseTiming();
    }
    ~TUntimed()
    {
        if (FState)
            FState->ResumeTiming();
    }
    TUntimed(const TUntimed&) = delete;
    TUntimed& operator=(const TUntimed&) = delete;

private:
    benchmark::State* FState;
};

} // namespace

TBenchCatalogue DescribeCatalogue(const QString& path)
{
    const QByteArray bytes = ReadAll(path);
    TBenchCatalogue catalogue;
    catalogue.Path = path;
    catalogue.Bytes = bytes.size();
    catalogue.Lines = static_cast<int>(bytes.count('\n'));
    return catalogue;
}

void RegisterDocumentBenchmarks(const TBenchCatalogue& catalogue, const QString& scratchDir)
{
    const QString path = catalogue.Path;
    const QByteArray bytes = ReadAll(path);
    const qint64 size = catalogue.Bytes;

    Register("Detect", catalogue, [path, size](benchmark::State& state) {
        Measure(state, [&](benchmark::State*) { benchmark::DoNotOptimize(DetectEncoding(path)); });
        state.SetBytesProcessed(state.iterations() * size);
    });
    Register("Decode", catalogue, [bytes](benchmark::State& state) {
        Measure(state, [&](benchmark::State*) {
            benchmark::DoNotOptimize(DecodeText(bytes, TextEncoding::UTF8));
        });
        state.SetBytesProcessed(state.iterations() * bytes.size());
    });
    Register("Split", catalogue, [bytes](benchmark::State& state) {
        const QString text = DecodeText(bytes, TextEncoding::UTF8);
        Measure(state, [&](benchmark::State* timed) {
            TLineList lines;
            lines.SetText(text);
            benchmark::DoNotOptimize(lines.Count());
            TUntimed untimed(timed); // freeing the lines belongs to whoever drops the text
            lines.Clear();
        });
        state.SetBytesProcessed(state.iterations() * bytes.size());
    });
    Register("Load", catalogue, [path, size](benchmark::State& state) {
        Measure(state, [&](benchmark::State* timed) {
            TLineList lines;
            LoadDocument(lines, path, DetectEncoding(path).Encoding);
            benchmark::DoNotOptimize(lines.Count());
            TUntimed untimed(timed);
            lines.Clear();
        });
        state.SetBytesProcessed(state.iterations() * size);
    });

    Register("BuildWorkList", catalogue, [path](benchmark::State& state) {
        const QByteArray source = EditorText(path);
        Measure(state, [&](benchmark::State* timed) {
            TWorkList workList;
            BuildWorkList(workList, SourceText(source), TWorkListOptions{});
            benchmark::DoNotOptimize(workList.Count());
            TUntimed untimed(timed);
            ClearWorkList(workList);
        });
    });
    Register("Assemble", catalogue, [path](benchmark::State& state) {
        const QByteArray source = EditorText(path);
        Measure(state, [&](benchmark::State* timed) {
            TWorkList workList;
            TLineList destination;
            {
                TUntimed untimed(timed);
                BuildWorkList(workList, SourceText(source), TWorkListOptions{});
                TranslateEveryItem(workList);
            }
            benchmark::DoNotOptimize(AssembleDestination(workList, destination));
            TUntimed untimed(timed);
            ClearWorkList(workList);
            destination.Clear();
        });
    });
    // The two together, as a run without its exchanges costs the user.
    Register("BuildAndAssemble", catalogue, [path](benchmark::State& state) {
        const QByteArray source = EditorText(path);
        Measure(state, [&](benchmark::State* timed) {
            TWorkList workList;
            TLineList destination;
            BuildWorkList(workList, SourceText(source), TWorkListOptions{});
            {
                TUntimed untimed(timed);
                TranslateEveryItem(workList);
            }
            benchmark::DoNotOptimize(AssembleDestination(workList, destination));
            TUntimed untimed(timed);
            ClearWorkList(workList);
            destination.Clear();
        });
    });

    const QString target =
        QDir(scratchDir).filePath(QStringLiteral("saved-%1.po").arg(catalogue.Lines));
    Register("SaveSource", catalogue, [path, target, size](benchmark::State& state) {
        const TLineList source = LoadLines(path);
        Measure(state, [&](benchmark::State*) {
            SaveDocument(source, target, TextEncoding::UTF8, false);
        });
        state.SetBytesProcessed(state.iterations() * size);
        QFile::remove(target);
    });
    // The destination is written as the window's save does: joined with CR LF, UTF-8, and
    // well-formed.
    Register("SaveDestination", catalogue, [path, target](benchmark::State& state) {
        const TLineList source = LoadLines(path);
        TWorkList workList;
        BuildWorkList(workList, ToUtf8Lines(source), TWorkListOptions{});
        TranslateEveryItem(workList);
        TLineList destination;
        AssembleDestination(workList, destination);
        Measure(state, [&](benchmark::State*) {
            SaveDocumentText(destination.GetText(), target, TextEncoding::UTF8, false,
                             TEscapedBytes::Replace);
        });
        QFile::remove(target);
    });
}
