// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the figures of one bench/run into its table and its target lines:
//
//   qb-bench-report BENCH.json EXCHANGE.json[,EXCHANGE.json...] PROCESS.tsv
//
// BENCH.json and EXCHANGE.json are Google Benchmark's JSON output (medians of repetitions);
// with several EXCHANGE.json files, one a process, the exchange against the bare libcurl loop
// is the pair of the process whose ratio is the median, as the ratio moves from one process to
// the next more than within one;
// PROCESS.tsv holds "name<TAB>lines<TAB>value" lines written by bench/run (whole-process
// timings, msgcat's, file sizes and peak memory). Exits 0 when every figure a target needs was
// measured, met or not; 2 when one is missing.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// figure -> lines -> value (milliseconds for times, items per second for rates)
using TFigures = QMap<QString, QMap<int, double>>;

// 2500000 ns become 2.5. A unit not listed, "ms" among them, leaves the value as it is.
double ToMilliseconds(double value, const QString& unit)
{
    if (unit == u"ns")
        return value / 1e6;
    if (unit == u"us")
        return value / 1e3;
    if (unit == u"s")
        return value * 1e3;
    return value;
}

// Fails only when the file cannot be opened. Content that is not valid JSON yields an empty array
// and still returns true; the gap shows later, when a target finds its figure absent.
bool ReadBenchmarks(const QString& path, TFigures& figures)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonArray runs = QJsonDocument::fromJson(file.readAll())[u"benchmarks"].toArray();
    for (const QJsonValue& run : runs) {
        const QJsonObject object = run.toObject();
        const bool aggregate = object[u"run_type"].toString() == u"aggregate";
        // With repetitions only the median counts; a single run is its own median.
        if (aggregate && object[u"aggregate_name"].toString() != u"median")
            continue;
        // A run that ended in an error has no usable time, so it is left out and its figure stays
        // absent.
        if (object.contains(u"error_occurred") && object[u"error_occurred"].toBool())
            continue;
        // run_name is preferred because it lacks the "_median" ending that name carries for an
        // aggregate.
        QString name = object[u"run_name"].toString();
        if (name.isEmpty())
            name = object[u"name"].toString();
        const qsizetype slash = name.indexOf(u'/');
        const QString figure = slash < 0 ? name : name.left(slash);
        // The part after the first slash is the size, and further parts are dropped:
        // "WindowOpen/100000/min_time:0.300/real_time" gives 100000. If that part is not a number,
        // as in "Exchange/real_time", toInt gives 0, the key under which figures without a size
        // are looked up.
        const int lines = slash < 0 ? 0 : name.mid(slash + 1).section(u'/', 0, 0).toInt();
        // Of several plain runs the first one stays, and none replaces a median. A median always
        // overwrites what is there.
        if (!aggregate && figures[figure].contains(lines))
            continue;
        // The rate gets a key of its own beside the time, for instance "Exchange_rate" next to
        // "Exchange".
        if (object.contains(u"items_per_second"))
            figures[figure + u"_rate"_s][lines] = object[u"items_per_second"].toDouble();
        figures[figure][lines] =
            ToMilliseconds(object[u"real_time"].toDouble(), object[u"time_unit"].toString());
    }
    return true;
}

// Adds to the same map as the benchmarks. Lines without exactly three fields are skipped, and a
// later line for the same name and size replaces an earlier one.
bool ReadProcess(const QString& path, TFigures& figures)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd()) {
        // Trimming removes the line break, but also a trailing tab, so a line whose value is empty
        // has two fields and is dropped.
        const QList<QByteArray> fields = file.readLine().trimmed().split('\t');
        if (fields.size() == 3)
            figures[QString::fromUtf8(fields[0])][fields[1].toInt()] = fields[2].toDouble();
    }
    return true;
}

// The one way the report reads a figure: absent and non-finite values both come back as nullopt,
// so callers have a single case to handle. constFind is used because it adds no empty entry to the
// map.
std::optional<double> Get(const TFigures& figures, const QString& figure, int lines)
{
    const auto byFigure = figures.constFind(figure);
    if (byFigure == figures.cend())
        return std::nullopt;
    const auto value = byFigure->constFind(lines);
    if (value == byFigure->cend() || !std::isfinite(*value))
        return std::nullopt;
    return *value;
}

// Precision counts significant digits, not decimals. With 3 digits 1234.5 prints as 1.23e+03,
// hence the 4 or 5 that callers pass for larger values. An absent value prints as a dash.
QString Number(std::optional<double> value, int precision = 3)
{
    if (!value)
        return QStringLiteral("-");
    return QString::number(*value, 'g', precision);
}

// The exchange's rate beside the bare loop's, measured in one process.
struct TExchangePair
{
    double Ours = 0;
    double Bare = 0;
    // Needs Bare above 0, which ReadExchangePair makes sure of before it builds a pair.
    double Ratio() const { return Ours / Bare; }
};

// Reads into a map of its own, so both rates come from the same process and cannot mix with those
// of another file. A file without both rates, or with a bare rate of 0, gives no pair.
std::optional<TExchangePair> ReadExchangePair(const QString& path)
{
    TFigures figures;
    if (!ReadBenchmarks(path, figures))
        return std::nullopt;
    const std::optional<double> ours = Get(figures, QStringLiteral("Exchange_rate"), 0);
    const std::optional<double> bare = Get(figures, QStringLiteral("BareCurl_rate"), 0);
    if (!ours || !bare || *bare <= 0)
        return std::nullopt;
    return TExchangePair{*ours, *bare};
}

// Label is the text printed; Figure is the key into TFigures and has to match the benchmark's name
// before its slash, or the name in PROCESS.tsv.
struct TRow
{
    QString Label;
    QString Figure;
    QString Unit;
};

// Printed in this order in the first table and used again for the growth table. A row added here
// also becomes a required figure: unless the growth loop skips it, a missing measurement makes the
// exit code 2.
const QList<TRow> CatalogueRows = {
    {QStringLiteral("detect encoding"), QStringLiteral("Detect"), QStringLiteral("ms")},
    {QStringLiteral("decode UTF-8"), QStringLiteral("Decode"), QStringLiteral("ms")},
    {QStringLiteral("split into lines"), QStringLiteral("Split"), QStringLiteral("ms")},
    {QStringLiteral("load (read+decode+split)"), QStringLiteral("Load"), QStringLiteral("ms")},
    {QStringLiteral("open into window"), QStringLiteral("WindowOpen"), QStringLiteral("ms")},
    {QStringLiteral("plain editor append (floor)"), QStringLiteral("EditorAppend"),
     QStringLiteral("ms")},
    {QStringLiteral("open into window, whole process"), QStringLiteral("open_process_ms"),
     QStringLiteral("ms")},
    {QStringLiteral("build work list"), QStringLiteral("BuildWorkList"), QStringLiteral("ms")},
    {QStringLiteral("assemble destination"), QStringLiteral("Assemble"), QStringLiteral("ms")},
    {QStringLiteral("build + assemble"), QStringLiteral("BuildAndAssemble"), QStringLiteral("ms")},
    {QStringLiteral("save source"), QStringLiteral("SaveSource"), QStringLiteral("ms")},
    {QStringLiteral("save destination"), QStringLiteral("SaveDestination"), QStringLiteral("ms")},
};

} // namespace

// Collects all figures into one map, prints the tables and then the targets. The missing flag
// gathers every gap on the way and alone decides between exit codes 0 and 2 at the end; a target
// that was measured but not met does not touch it.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qb-bench-report BENCH.json EXCHANGE.json[,EXCHANGE.json...] "
                             "PROCESS.tsv\n");
        return 2;
    }
    TFigures figures;
    QTextStream out(stdout);
    const QStringList exchangeFiles = QString::fromLocal8Bit(argv[2]).split(u',');
    bool missing = !ReadBenchmarks(QString::fromLocal8Bit(argv[1]), figures);
    // Figures outside the exchange pair, such as the InFlight rates, are taken from the first
    // exchange file only. The |= form still reads each file after an earlier one has failed, so
    // the report shows as much as it can.
    missing |= !ReadBenchmarks(exchangeFiles.constFirst(), figures);
    missing |= !ReadProcess(QString::fromLocal8Bit(argv[3]), figures);
    QList<TExchangePair> exchangePairs;
    // A file that yields no pair is just left out; the median is then taken over the rest.
    for (const QString& path : exchangeFiles)
        if (const std::optional<TExchangePair> pair = ReadExchangePair(path))
            exchangePairs.append(*pair);
    std::sort(exchangePairs.begin(), exchangePairs.end(),
              [](const TExchangePair& a, const TExchangePair& b) { return a.Ratio() < b.Ratio(); });

    // The sizes come from the file_bytes lines of PROCESS.tsv. A size that appears only in the
    // benchmark JSON is not reported.
    QList<int> sizes = figures.value(QStringLiteral("file_bytes")).keys();
    std::sort(sizes.begin(), sizes.end());
    if (sizes.isEmpty()) {
        out << "no catalogue was measured\n";
        return 2;
    }
    const int smallest = sizes.constFirst();
    const int largest = sizes.constLast();
    // Without a catalogue of 100000 lines, the middle entry serves: index 1 of three sizes. With
    // two sizes that is the largest itself, and the second growth column shows dashes.
    const int middle = sizes.contains(100000) ? 100000 : sizes[sizes.size() / 2];

    // Every catalogue figure beside GNU msgcat reading and writing the same file.
    out << "Catalogue figures (median), beside GNU msgcat reading and writing the same file "
           "(whole process)\n";
    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(u"figure"_s, -32)
               .arg(u"lines"_s, 8)
               .arg(u"ours ms"_s, 11)
               .arg(u"msgcat ms"_s, 11)
               .arg(u"ratio"_s, 9);
    for (const TRow& row : CatalogueRows) {
        for (const int lines : sizes) {
            const std::optional<double> ours = Get(figures, row.Figure, lines);
            const std::optional<double> msgcat = Get(figures, QStringLiteral("msgcat_ms"), lines);
            std::optional<double> ratio;
            // Without a msgcat time above 0 the ratio stays empty and prints as a dash, which
            // avoids a division by zero.
            if (ours && msgcat && *msgcat > 0)
                ratio = *ours / *msgcat;
            out << QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(row.Label, -32)
                       .arg(lines, 8)
                       .arg(Number(ours, 4), 11)
                       .arg(Number(msgcat, 4), 11)
                       .arg(Number(ratio, 3), 9);
        }
    }

    // Growth: the cost per line at the largest size over the cost per line at a smaller one;
    // 1 is linear, below 1 means fixed costs dominate the small file.
    out << "\nGrowth of the cost per line (1.0 = linear)\n";
    out << QStringLiteral("%1 %2 %3\n")
               .arg(u"figure"_s, -32)
               .arg(QStringLiteral("%1->%2").arg(smallest).arg(largest), 18)
               .arg(QStringLiteral("%1->%2").arg(middle).arg(largest), 18);
    double worstGrowth = 0;
    QString worstFigure;
    // Compares cost per line: 10 ms for 10000 lines and 120 ms for 100000 give 0.0012 / 0.001, a
    // growth of 1.2.
    auto growth = [&](const QString& figure, int from) -> std::optional<double> {
        const std::optional<double> small = Get(figures, figure, from);
        const std::optional<double> large = Get(figures, figure, largest);
        // A size compared with itself would always give 1 and prove nothing. With a single
        // catalogue there is therefore no growth at all, and the report ends with exit code 2.
        if (!small || !large || *small <= 0 || from == largest)
            return std::nullopt;
        return (*large / largest) / (*small / from);
    };
    QList<TRow> growthRows = CatalogueRows;
    // Added to a copy of the rows, for the growth table alone; in the first table msgcat already
    // has its own column.
    growthRows.append({QStringLiteral("GNU msgcat (peer)"), QStringLiteral("msgcat_ms"), {}});
    for (const TRow& row : growthRows) {
        const std::optional<double> full = growth(row.Figure, smallest);
        const std::optional<double> upper = growth(row.Figure, middle);
        out << QStringLiteral("%1 %2 %3\n")
                   .arg(row.Label, -32)
                   .arg(Number(full), 18)
                   .arg(Number(upper), 18);
        // The peer's, the editor's floor (not ours), and a cost that reads a fixed window.
        if (row.Figure == u"msgcat_ms" || row.Figure == u"EditorAppend" || row.Figure == u"Detect")
            continue;
        // Only growth from the smallest size counts towards the target; the column from the middle
        // size is for the reader.
        if (!full)
            missing = true;
        else if (*full > worstGrowth) {
            worstGrowth = *full;
            worstFigure = row.Label;
        }
    }

    std::optional<double> exchange;
    std::optional<double> bare;
    if (!exchangePairs.isEmpty()) {
        // The list is sorted by ratio, so this is the median, or the lower of the two middle ones
        // for an even count: index 2 of 5, index 1 of 4. Taking a whole pair instead of averaging
        // keeps the printed rates and their ratio consistent.
        const TExchangePair& median = exchangePairs[(exchangePairs.size() - 1) / 2];
        exchange = median.Ours;
        bare = median.Bare;
    }
    out << "\nExchange against an instant loopback page, a new connection per exchange";
    if (exchangePairs.size() > 1) {
        out << " (the process of the median ratio; ratio in each process:";
        for (const TExchangePair& pair : exchangePairs)
            out << ' ' << Number(pair.Ratio());
        out << ')';
    }
    out << '\n';
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(u"figure"_s, -32)
               .arg(u"ours /s"_s, 11)
               .arg(u"libcurl /s"_s, 11)
               .arg(u"ratio"_s, 9);
    std::optional<double> exchangeRatio;
    if (exchange && bare && *bare > 0)
        exchangeRatio = *exchange / *bare;
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(u"exchanges per second"_s, -32)
               .arg(Number(exchange, 5), 11)
               .arg(Number(bare, 5), 11)
               .arg(Number(exchangeRatio), 9);

    // For this figure the number after the slash is not a line count but how many requests are on
    // the wire at once.
    const std::optional<double> oneAtOnce = Get(figures, QStringLiteral("InFlight_rate"), 1);
    const std::optional<double> eightAtOnce = Get(figures, QStringLiteral("InFlight_rate"), 8);
    out << "\nExchanges against a page that answers after 20 ms, several on the wire at once\n";
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(u"figure"_s, -32)
               .arg(u"8 at once /s"_s, 11)
               .arg(u"1 at once /s"_s, 11)
               .arg(u"ratio"_s, 9);
    std::optional<double> inFlightRatio;
    // 45 per second one at a time and 340 with eight give 7.6; a perfect gain would be 8.
    if (oneAtOnce && eightAtOnce && *oneAtOnce > 0)
        inFlightRatio = *eightAtOnce / *oneAtOnce;
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(u"exchanges per second"_s, -32)
               .arg(Number(eightAtOnce, 5), 11)
               .arg(Number(oneAtOnce, 5), 11)
               .arg(Number(inFlightRatio), 9);

    const std::optional<double> fileBytes = Get(figures, QStringLiteral("file_bytes"), largest);
    // Looked up under 0 because the empty window has no catalogue and so no line count.
    const std::optional<double> emptyKb = Get(figures, QStringLiteral("hwm_empty_kb"), 0);
    const std::optional<double> openKb = Get(figures, QStringLiteral("hwm_open_kb"), largest);
    const std::optional<double> fullKb = Get(figures, QStringLiteral("hwm_translated_kb"), largest);
    out << "\nPeak memory of the window (VmHWM), " << largest << " lines\n";
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(u"figure"_s, -32)
               .arg(u"MB"_s, 11)
               .arg(u"file MB"_s, 11)
               .arg(u"ratio"_s, 9);
    auto megabytes = [](std::optional<double> kilobytes) -> std::optional<double> {
        if (!kilobytes)
            return std::nullopt;
        return *kilobytes / 1024;
    };
    std::optional<double> fileMb;
    if (fileBytes)
        fileMb = *fileBytes / 1048576;
    std::optional<double> memoryRatio;
    // Subtracts the empty window's peak, so the ratio shows what the document itself costs. With
    // 90112 kB empty, 131072 kB opened and a file of 8 MB, that is 40 MB and a ratio of 5. The row
    // called with target set leaves its ratio in memoryRatio for the target line further down.
    auto memoryRow = [&](const QString& label, std::optional<double> kilobytes, bool target) {
        std::optional<double> above;
        if (kilobytes && emptyKb)
            above = (*kilobytes - *emptyKb) / 1024;
        std::optional<double> ratio;
        if (above && fileMb && *fileMb > 0)
            ratio = *above / *fileMb;
        if (target)
            memoryRatio = ratio;
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(label, -32)
                   .arg(Number(above, 4), 11)
                   .arg(Number(fileMb, 4), 11)
                   .arg(Number(ratio), 9);
    };
    out << QStringLiteral("%1 %2\n")
               .arg(u"empty window"_s, -32)
               .arg(Number(megabytes(emptyKb), 4), 11);
    memoryRow(QStringLiteral("opened, above empty window"), openKb, false);
    memoryRow(QStringLiteral("translated, above empty window"), fullKb, true);
    // An extra for the reader: without the item count the line is left out, and the exit code is
    // not affected.
    if (const std::optional<double> items = Get(figures, QStringLiteral("items"), largest)) {
        const std::optional<double> seconds = Get(figures, QStringLiteral("translate_s"), largest);
        out << QStringLiteral("(the run translated %1 items in %2 s)\n")
                   .arg(*items, 0, 'f', 0)
                   .arg(Number(seconds, 4));
    }

    // The run's own work beside the open as a user waits for it when starting the program on a
    // file; the target below holds it against msgcat.
    {
        const std::optional<double> work = Get(figures, QStringLiteral("BuildAndAssemble"), middle);
        const std::optional<double> open = Get(figures, QStringLiteral("open_process_ms"), middle);
        // Informative only, so a missing figure drops the sentence without marking the report
        // incomplete.
        if (work && open && *open > 0)
            out << QStringLiteral("\nBuild work list + assemble, %1 lines: %2 ms, %3 of the "
                                  "whole-process open (%4 ms)\n")
                       .arg(middle)
                       .arg(Number(work, 4), Number(*work / *open, 3), Number(open, 4));
    }

    // The targets, one line each.
    out << "\nTargets\n";
    // Prints one target line and separates two kinds of MISS: an absent ratio also sets the
    // missing flag and so the exit code, while a measured ratio beyond its limit is only printed.
    // Callers work out met themselves, testing the ratio before they dereference it.
    auto target = [&](const QString& what, std::optional<double> ratio, const QString& limit,
                      bool met) {
        if (!ratio)
            missing = true;
        out << QStringLiteral("%1: ratio %2, target %3, %4\n")
                   .arg(what, Number(ratio, 3), limit,
                        !ratio ? QStringLiteral("MISS (not measured)")
                        : met  ? QStringLiteral("ok")
                               : QStringLiteral("MISS"));
    };
    {
        const std::optional<double> ours = Get(figures, QStringLiteral("open_process_ms"), largest);
        const std::optional<double> msgcat = Get(figures, QStringLiteral("msgcat_ms"), largest);
        std::optional<double> ratio;
        if (ours && msgcat && *msgcat > 0)
            ratio = *ours / *msgcat;
        target(
            QStringLiteral("open into the window / msgcat, %1 lines, whole process").arg(largest),
            ratio, QStringLiteral("<= 0.2"), ratio && *ratio <= 0.2);
    }
    target(QStringLiteral("exchange rate / bare libcurl loop rate"), exchangeRatio,
           QStringLiteral(">= 0.9"), exchangeRatio && *exchangeRatio >= 0.9);
    target(QStringLiteral("8 requests at once / 1 at a time, page answering after 20 ms"),
           inFlightRatio, QStringLiteral(">= 6"), inFlightRatio && *inFlightRatio >= 6);
    {
        // The run's own work against msgcat reading and writing the same file, at the size where
        // it comes closest: the form that the open into the window, mostly Scintilla's own copy,
        // could not give.
        std::optional<double> ratio;
        // Stays 0 in the printed line when no size has both figures.
        int worstAt = 0;
        for (const int lines : sizes) {
            const std::optional<double> work =
                Get(figures, QStringLiteral("BuildAndAssemble"), lines);
            const std::optional<double> msgcat = Get(figures, QStringLiteral("msgcat_ms"), lines);
            if (!work || !msgcat || *msgcat <= 0)
                continue;
            // Keeps the highest ratio of all sizes, the one hardest to meet: 0.04, 0.07 and 0.05
            // would report 0.07 with its size. Sizes lacking either figure were skipped above.
            if (!ratio || *work / *msgcat > *ratio) {
                ratio = *work / *msgcat;
                worstAt = lines;
            }
        }
        target(QStringLiteral("build work list + assemble / msgcat, worst size (%1 lines)")
                   .arg(worstAt),
               ratio, QStringLiteral("<= 0.1"), ratio && *ratio <= 0.1);
    }
    {
        std::optional<double> ratio;
        // worstGrowth starts at 0, which would pass the limit. An empty name shows that no growth
        // was measured, and the target is then reported as not measured.
        if (!worstFigure.isEmpty())
            ratio = worstGrowth;
        target(QStringLiteral("worst growth of the cost per line %1->%2 (%3)")
                   .arg(smallest)
                   .arg(largest)
                   .arg(worstFigure),
               ratio, QStringLiteral("<= 1.5 (linear)"), ratio && *ratio <= 1.5);
    }
    target(QStringLiteral("peak memory above the empty window / file size, %1 lines").arg(largest),
           memoryRatio, QStringLiteral("< 10"), memoryRatio && *memoryRatio < 10);
    out.flush();
    return missing ? 2 : 0;
}
