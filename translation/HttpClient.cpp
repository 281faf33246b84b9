#include "translation/HttpClient.h"

#include "translation/CookieJar.h"
#include "translation/ExchangeError.h"
#include "translation/HttpTransfer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <curl/curl.h>
#include <deque>
#include <optional>
#include <QString>

using namespace HttpTransfer;

namespace {

// Poll steps of the waits: the window's events are processed after each.
constexpr TMilliseconds ConnectStep{125};
constexpr TMilliseconds DataStep{250};
// The shortest gap between two runs of the wait hook. Exchanges with a page on the same machine
// end within a millisecond, and a pass over the window's events for each of them would cost
// more than their own work; a hundred passes a second keep the window fluid.
constexpr TMilliseconds HookGap{10};

bool InitialiseCurl()
{
    // curl_global_init is not thread-safe in every build; a function-local static is.
    static const CURLcode result = [] {
        // A peer that closes while a request is written must fail the exchange, not end the
        // program: the write then reports EPIPE to curl.
        std::signal(SIGPIPE, SIG_IGN);
        return curl_global_init(CURL_GLOBAL_DEFAULT);
    }();
    if (result != CURLE_OK)
        Fail(TExchangeFailure::Other, QString::fromUtf8(curl_easy_strerror(result)));
    return true;
}

} // namespace

struct THttpClient::TImpl
{
    TImpl();

    void Drive(std::optional<TClock::time_point> deadline);
    void CollectHops();
    void Finish(TTransfer& transfer, std::exception_ptr failure);
    void FinishAll(std::exception_ptr failure);
    void CheckNotWaiting() const;

    // Before any handle is made.
    const bool FCurlReady = InitialiseCurl();
    TMultiHandle FMulti;
    TCookieJar FCookies;
    TMilliseconds FConnectTimeout{DefaultTimeout};
    TMilliseconds FReadTimeout{DefaultTimeout};
    TMilliseconds FDeadline{DefaultExchangeDeadline};
    qint64 FAnswerLimit = DefaultAnswerLimit;
    std::function<void()> FWaitHook;
    std::function<bool()> FStopCheck;
    bool FBusy = false;
    // The last run of the wait hook, over every wait.
    TClock::time_point FLastHook{};
    int FLastTicket = 0;
    // Declared before the transfers, which give their handles back when they are freed.
    TEasyPool FEasyPool;
    // Declared after the multi handle, so freed (and detached from it) before it.
    std::deque<std::unique_ptr<TTransfer>> FTransfers;
    std::deque<TFinishedGet> FFinished;
};

THttpClient::TImpl::TImpl()
{
    FMulti.reset(curl_multi_init());
    if (!FMulti)
        FailOutOfMemory();
    // Per cache: each GET's share keeps at most the one idle connection its next hop may use.
    curl_multi_setopt(FMulti.get(), CURLMOPT_MAXCONNECTS, 1L);
}

void THttpClient::TImpl::CheckNotWaiting() const
{
    if (FBusy)
        Fail(TExchangeFailure::Other,
             QStringLiteral("The HTTP client is already waiting for an answer."));
}

// Ends transfer: its connections close with its handles, and WaitForGet reports it.
void THttpClient::TImpl::Finish(TTransfer& transfer, std::exception_ptr failure)
{
    const auto found = std::find_if(
        FTransfers.begin(), FTransfers.end(),
        [&transfer](const std::unique_ptr<TTransfer>& t) { return t.get() == &transfer; });
    FFinished.push_back({transfer.Ticket, std::move(transfer.Answer), std::move(failure)});
    FTransfers.erase(found);
}

void THttpClient::TImpl::FinishAll(std::exception_ptr failure)
{
    while (!FTransfers.empty())
        Finish(*FTransfers.front(), failure);
}

void THttpClient::TImpl::CollectHops()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(FMulti.get(), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        const auto found = std::find_if(FTransfers.begin(), FTransfers.end(),
                                        [message](const std::unique_ptr<TTransfer>& t) {
                                            return t->Easy.get() == message->easy_handle;
                                        });
        if (found == FTransfers.end())
            continue;
        TTransfer& transfer = **found;
        try {
            if (EndHop(transfer, message->data.result, FMulti.get()))
                Finish(transfer, nullptr);
        } catch (...) {
            Finish(transfer, std::current_exception());
        }
    }
}

// Drives every transfer through the multi handle until one has ended (or the deadline has
// passed), coming back here between short polls to run the wait hook. The time-outs count the
// time spent polling, not the time spent in the hook, so a long nested command does not use
// them up; each transfer has its own.
void THttpClient::TImpl::Drive(std::optional<TClock::time_point> deadline)
{
    CURLM* multi = FMulti.get();
    while (FFinished.empty() && !FTransfers.empty()) {
        for (const std::unique_ptr<TTransfer>& transfer : FTransfers)
            transfer->ReceivedBefore = transfer->Received;
        const auto start = TClock::now();
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(multi, &running); code != CURLM_OK) {
            FinishAll(std::make_exception_ptr(EExchangeError(
                TExchangeFailure::Other, QString::fromUtf8(curl_multi_strerror(code)))));
            return;
        }
        CollectHops();
        if (!FFinished.empty() || FTransfers.empty())
            return;
        const bool connecting = std::any_of(FTransfers.begin(), FTransfers.end(),
                                            [](const auto& t) { return !t->Connected; });
        const TMilliseconds step = connecting ? ConnectStep : DataStep;
        TMilliseconds timeout = step;
        if (deadline)
            timeout =
                std::clamp(std::chrono::duration_cast<TMilliseconds>(*deadline - TClock::now()),
                           TMilliseconds{0}, step);
        if (const CURLMcode code =
                curl_multi_poll(multi, nullptr, 0, int(timeout.count()), nullptr);
            code != CURLM_OK) {
            FinishAll(std::make_exception_ptr(EExchangeError(
                TExchangeFailure::Other, QString::fromUtf8(curl_multi_strerror(code)))));
            return;
        }
        const auto waited = std::chrono::duration_cast<TMilliseconds>(TClock::now() - start);
        bool progress = false;
        for (std::size_t index = 0; index < FTransfers.size();) {
            TTransfer& transfer = *FTransfers[index];
            const bool received = transfer.Received != transfer.ReceivedBefore;
            progress = progress || received;
            std::optional<QString> timedOut;
            transfer.Waited += waited;
            if (transfer.Waited >= FDeadline) {
                timedOut =
                    QStringLiteral("The exchange took longer than %1 ms.").arg(FDeadline.count());
            } else if (!transfer.Connected) {
                transfer.ConnectWaited += waited;
                if (transfer.ConnectWaited >= FConnectTimeout)
                    timedOut = QStringLiteral("Connect timed out.");
            } else {
                transfer.ReadWaited = received ? TMilliseconds{0} : transfer.ReadWaited + waited;
                if (transfer.ReadWaited >= FReadTimeout)
                    timedOut = QStringLiteral("Read timed out.");
            }
            if (timedOut)
                Finish(transfer, std::make_exception_ptr(
                                     EExchangeError(TExchangeFailure::Timeout, *timedOut)));
            else
                ++index;
        }
        // Also while data keeps trickling in, so that a slow answer cannot freeze the window.
        const auto sinceHook = TClock::now() - FLastHook;
        if (FWaitHook && ((!progress && sinceHook >= HookGap) || sinceHook >= step)) {
            FWaitHook();
            FLastHook = TClock::now();
        }
        // A stop ends the exchanges at once, also one whose answer trickles in.
        if (FStopCheck && FStopCheck()) {
            FinishAll(std::make_exception_ptr(
                EExchangeError(TExchangeFailure::Stopped, QStringLiteral("Stopped"))));
            return;
        }
        if (deadline && TClock::now() >= *deadline)
            return;
    }
}

THttpClient::THttpClient() : FImpl(std::make_unique<TImpl>()) {}

THttpClient::~THttpClient() = default;

void THttpClient::SetConnectTimeout(int milliseconds)
{
    FImpl->FConnectTimeout = TMilliseconds{milliseconds};
}

void THttpClient::SetReadTimeout(int milliseconds)
{
    FImpl->FReadTimeout = TMilliseconds{milliseconds};
}

int THttpClient::ConnectTimeout() const
{
    return int(FImpl->FConnectTimeout.count());
}

int THttpClient::ReadTimeout() const
{
    return int(FImpl->FReadTimeout.count());
}

void THttpClient::SetExchangeDeadline(int milliseconds)
{
    FImpl->FDeadline = TMilliseconds{milliseconds};
}

void THttpClient::SetAnswerLimit(qint64 bytes)
{
    FImpl->FAnswerLimit = bytes;
}

int THttpClient::ExchangeDeadline() const
{
    return int(FImpl->FDeadline.count());
}

void THttpClient::SetStopCheck(std::function<bool()> check)
{
    FImpl->FStopCheck = std::move(check);
}

void THttpClient::SetWaitHook(std::function<void()> hook)
{
    FImpl->FWaitHook = std::move(hook);
}

int THttpClient::StartGet(const QByteArray& url)
{
    TImpl& impl = *FImpl;
    impl.CheckNotWaiting();
    const int ticket = ++impl.FLastTicket;
    impl.FTransfers.push_back(std::make_unique<TTransfer>(ticket, impl.FCookies, impl.FAnswerLimit,
                                                          &impl.FStopCheck, impl.FEasyPool));
    TTransfer& transfer = *impl.FTransfers.back();
    try {
        StartHop(transfer, url, impl.FMulti.get());
    } catch (...) {
        impl.Finish(transfer, std::current_exception());
    }
    return ticket;
}

std::optional<THttpClient::TFinishedGet> THttpClient::WaitForGet(int milliseconds)
{
    TImpl& impl = *FImpl;
    impl.CheckNotWaiting();
    if (impl.FFinished.empty()) {
        impl.FBusy = true;
        struct TIdle
        {
            bool& busy;
            ~TIdle() { busy = false; }
        } idle{impl.FBusy};
        std::optional<TClock::time_point> deadline;
        if (milliseconds >= 0)
            deadline = TClock::now() + TMilliseconds{milliseconds};
        impl.Drive(deadline);
    }
    if (impl.FFinished.empty())
        return std::nullopt;
    TFinishedGet finished = std::move(impl.FFinished.front());
    impl.FFinished.pop_front();
    return finished;
}

int THttpClient::GetsInFlight() const
{
    return int(FImpl->FTransfers.size() + FImpl->FFinished.size());
}

void THttpClient::CancelGets()
{
    FImpl->CheckNotWaiting();
    FImpl->FTransfers.clear();
    FImpl->FFinished.clear();
}

void THttpClient::Get(const QByteArray& url, QByteArray& answer)
{
    FImpl->CheckNotWaiting();
    if (GetsInFlight() > 0)
        Fail(TExchangeFailure::Other,
             QStringLiteral("The HTTP client has other requests in flight."));
    answer.clear();
    StartGet(url);
    std::optional<TFinishedGet> finished = WaitForGet();
    answer = std::move(finished->Answer);
    if (finished->Failure)
        std::rethrow_exception(finished->Failure);
}
