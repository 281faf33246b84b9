// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchSupport.h"
#include "files/DocumentFile.h"
#include "po/WorkList.h"
#include "translation/WebExchange.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <QEventLoop>
#include <vector>

namespace {

// Items and Urls run in parallel: Urls[i] is the request for the text of Items[i]. The pointers in
// Items come from WorkList, so the three are kept together and the list must not be cleared or
// rebuilt while a benchmark still uses them.
struct TExchangeSample
{
    TWorkList WorkList;
    std::vector<TTranslatableItem*> Items;
    std::vector<QByteArray> Urls;
};

// Loads the catalogue, builds its work list once and notes each translatable item with its URL, so
// that none of this preparation falls into a timed loop.
std::shared_ptr<TExchangeSample> MakeSample(const TBenchCatalogue& catalogue, const QString& host)
{
    auto sample = std::make_shared<TExchangeSample>();
    TLineList lines;
    LoadDocument(lines, catalogue.Path, DetectEncoding(catalogue.Path).Encoding);
    BuildWorkList(sample->WorkList, ToUtf8Lines(lines), TWorkListOptions{});
    for (int i = 0; i < sample->WorkList.Count(); ++i) {
        // Entries for which Item gives null are skipped, so an index into Items is not an index
        // into WorkList.
        if (TTranslatableItem* item = sample->WorkList.Item(i)) {
            sample->Items.push_back(item);
            sample->Urls.push_back(TranslationUrl(host, item->GetSourceText(), "en", "de"));
        }
    }
    // The benchmarks read element 0 first and then step with a modulo by the number of items, so
    // an empty sample must end the program here.
    if (sample->Items.empty())
        qFatal("no message to translate in %s", qPrintable(catalogue.Path));
    return sample;
}

// One exchange for item, with a nested event loop until it has ended: the run's exchange one at
// a time, without the window.
bool TranslateAndWait(THttpClient& client, const QString& host, TTranslatableItem& item)
{
    QEventLoop loop;
    std::optional<THttpClient::TFinishedGet> ended;
    StartTranslation(client, host, item, "en", "de", [&](THttpClient::TFinishedGet finished) {
        ended = std::move(finished);
        loop.quit();
    });
    // The callback may already have run inside StartTranslation. Its quit() would then have come
    // before exec() and had no effect, and the loop would wait for an end that is already past.
    if (!ended)
        loop.exec();
    // FinishTranslation's result is negated: true here means that the exchange succeeded.
    return !FinishTranslation(item, *ended);
}

// libcurl's write callback. A return value other than the number of bytes received makes libcurl
// abort the transfer as a write error.
size_t AppendBody(char* data, size_t size, size_t count, void* answer)
{
    static_cast<std::string*>(answer)->append(data, size * count);
    return size * count;
}

} // namespace

void RegisterExchangeBenchmarks(const TBenchCatalogue& sample, const QString& host)
{
    // The benchmark body runs only after this function has returned, so it captures the shared
    // pointer by value to keep the sample alive.
    const std::shared_ptr<TExchangeSample> texts = MakeSample(sample, host);

    // As the run makes them: a new connection each time, driven by the event loop.
    benchmark::RegisterBenchmark("Exchange",
                                 [texts, host](benchmark::State& state) {
                                     THttpClient client;
                                     std::size_t next = 0;
                                     for (auto _ : state) {
                                         if (!TranslateAndWait(client, host, *texts->Items[next])) {
                                             state.SkipWithError("the page did not answer");
                                             break;
                                         }
                                         // Wraps around the sample: with 3 items the order is 0,
                                         // 1, 2, 0.
                                         next = (next + 1) % texts->Items.size();
                                     }
                                     state.SetItemsProcessed(state.iterations());
                                 })
        ->UseRealTime()
        ->MinTime(0.5);

    // The client's limit: the same requests with the same headers from one curl handle, each
    // on a new connection that is closed after its answer, and nothing done with the answer.
    benchmark::RegisterBenchmark(
        "BareCurl",
        [texts](benchmark::State& state) {
            CURL* easy = curl_easy_init();
            curl_slist* headers = nullptr;
            for (const char* header : {"Accept: text/html, */*", "Accept-Charset: UTF-8",
                                       "Accept-Encoding: identity", "User-Agent: Mozilla/5.0"})
                headers = curl_slist_append(headers, header);
            // Outlives every transfer, since libcurl is given its address; the header list too is
            // used by pointer and freed only after the loop.
            std::string answer;
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
            curl_easy_setopt(easy, CURLOPT_PROXY, "");
            curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
            std::size_t next = 0;
            for (auto _ : state) {
                // AppendBody only appends, so without this the bodies of all rounds would pile up.
                answer.clear();
                curl_easy_setopt(easy, CURLOPT_URL, texts->Urls[next].constData());
                long status = 0;
                // curl_easy_perform also returns CURLE_OK for an HTTP error answer such as 404, so
                // the status is checked separately.
                if (curl_easy_perform(easy) != CURLE_OK ||
                    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
                    status != 200) {
                    state.SkipWithError("the page did not answer");
                    break;
                }
                next = (next + 1) % texts->Urls.size();
            }
            state.SetItemsProcessed(state.iterations());
            curl_slist_free_all(headers);
            curl_easy_cleanup(easy);
        })
        ->UseRealTime()
        ->MinTime(0.5);
}

void RegisterInFlightBenchmarks(const TBenchCatalogue& sample, const QString& host)
{
    const std::shared_ptr<TExchangeSample> texts = MakeSample(sample, host);

    // One iteration per finished exchange; a new one is started for every one that ends.
    benchmark::RegisterBenchmark(
        "InFlight",
        [texts, host](benchmark::State& state) {
            // The number of exchanges kept open at once, from the Arg values below: 1 or 8.
            const auto atOnce = static_cast<std::size_t>(state.range(0));
            THttpClient client;
            // Keyed by the ticket StartTranslation returns. When the sample has fewer items than
            // atOnce, one item is in flight several times and only the ticket tells those
            // exchanges apart.
            std::map<int, TTranslatableItem*> inFlight;
            // Several exchanges can end during one pass of the event loop, while an iteration
            // takes just one, so the others wait here.
            std::deque<THttpClient::TFinishedGet> ends;
            QEventLoop loop;
            std::size_t next = 0;
            for (auto _ : state) {
                // With atOnce 8, the first iteration starts eight exchanges and each later one
                // starts one, replacing the exchange that the previous iteration removed.
                while (inFlight.size() < atOnce) {
                    TTranslatableItem* item = texts->Items[next];
                    next = (next + 1) % texts->Items.size();
                    inFlight[StartTranslation(client, host, *item, "en", "de",
                                              [&](THttpClient::TFinishedGet finished) {
                                                  ends.push_back(std::move(finished));
                                                  loop.quit();
                                              })] = item;
                }
                // Waits only when no end is queued; a queued one has already used up its quit().
                if (ends.empty())
                    loop.exec();
                const THttpClient::TFinishedGet finished = std::move(ends.front());
                ends.pop_front();
                const auto ended = inFlight.find(finished.Ticket);
                if (finished.Failure) {
                    state.SkipWithError("the page did not answer");
                    break;
                }
                FinishTranslation(*ended->second, finished);
                inFlight.erase(ended);
            }
            // Up to atOnce - 1 exchanges are still open after the loop, and more can be after a
            // failure. They are cancelled while the queue and event loop that their callbacks hold
            // by reference still exist.
            client.CancelGets();
            // One item per iteration, so the exchanges cancelled above are not counted.
            state.SetItemsProcessed(state.iterations());
        })
        ->Arg(1)
        ->Arg(8)
        ->UseRealTime()
        ->MinTime(0.5);
}
