#include "BenchSupport.h"
#include "po/DestinationAssembly.h"
#include "po/DocumentFile.h"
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
        for (auto _ : state)
            benchmark::DoNotOptimize(DetectEncoding(path));
        state.SetBytesProcessed(state.iterations() * size);
    });
    Register("Decode", catalogue, [bytes](benchmark::State& state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(DecodeText(bytes, TextEncoding::UTF8));
        state.SetBytesProcessed(state.iterations() * bytes.size());
    });
    Register("Split", catalogue, [bytes](benchmark::State& state) {
        const QString text = DecodeText(bytes, TextEncoding::UTF8);
        for (auto _ : state) {
            TLineList lines;
            lines.SetText(text);
            benchmark::DoNotOptimize(lines.Count());
            state.PauseTiming(); // freeing the lines belongs to whoever drops the text
            lines.Clear();
            state.ResumeTiming();
        }
        state.SetBytesProcessed(state.iterations() * bytes.size());
    });
    Register("Load", catalogue, [path, size](benchmark::State& state) {
        for (auto _ : state) {
            TLineList lines;
            LoadDocument(lines, path, DetectEncoding(path).Encoding);
            benchmark::DoNotOptimize(lines.Count());
            state.PauseTiming();
            lines.Clear();
            state.ResumeTiming();
        }
        state.SetBytesProcessed(state.iterations() * size);
    });

    Register("BuildWorkList", catalogue, [path](benchmark::State& state) {
        const TLineList source = LoadLines(path);
        for (auto _ : state) {
            TWorkList workList;
            BuildWorkList(workList, source, false, true);
            benchmark::DoNotOptimize(workList.Count());
            state.PauseTiming();
            ClearWorkList(workList);
            state.ResumeTiming();
        }
    });
    Register("Assemble", catalogue, [path](benchmark::State& state) {
        const TLineList source = LoadLines(path);
        for (auto _ : state) {
            state.PauseTiming();
            TWorkList workList;
            BuildWorkList(workList, source, false, true);
            TranslateEveryItem(workList);
            TLineList destination;
            state.ResumeTiming();
            benchmark::DoNotOptimize(AssembleDestination(workList, destination));
            state.PauseTiming();
            ClearWorkList(workList);
            destination.Clear();
            state.ResumeTiming();
        }
    });
    // The two together, as a run without its exchanges costs the user.
    Register("BuildAndAssemble", catalogue, [path](benchmark::State& state) {
        const TLineList source = LoadLines(path);
        for (auto _ : state) {
            TWorkList workList;
            BuildWorkList(workList, source, false, true);
            state.PauseTiming();
            TranslateEveryItem(workList);
            TLineList destination;
            state.ResumeTiming();
            benchmark::DoNotOptimize(AssembleDestination(workList, destination));
            state.PauseTiming();
            ClearWorkList(workList);
            destination.Clear();
            state.ResumeTiming();
        }
    });

    const QString target =
        QDir(scratchDir).filePath(QStringLiteral("saved-%1.po").arg(catalogue.Lines));
    Register("SaveSource", catalogue, [path, target, size](benchmark::State& state) {
        const TLineList source = LoadLines(path);
        for (auto _ : state)
            SaveDocument(source, target, TextEncoding::UTF8, false);
        state.SetBytesProcessed(state.iterations() * size);
        QFile::remove(target);
    });
    // The destination is written as the window's save does: joined with CR LF, UTF-8, and
    // well-formed.
    Register("SaveDestination", catalogue, [path, target](benchmark::State& state) {
        const TLineList source = LoadLines(path);
        TWorkList workList;
        BuildWorkList(workList, source, false, true);
        TranslateEveryItem(workList);
        TLineList destination;
        AssembleDestination(workList, destination);
        for (auto _ : state)
            SaveDocumentText(destination.GetText(), target, TextEncoding::UTF8, false,
                             TEscapedBytes::Replace);
        QFile::remove(target);
    });
}
