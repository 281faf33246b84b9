// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/HttpClient.h"

#include "translation/CookieJar.h"
#include "translation/ExchangeError.h"
#include "translation/HttpTransfer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <curl/curl.h>
#include <deque>
#include <limits>
#include <map>
#include <optional>
#include <QObject>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <unistd.h>
#include <vector>

using namespace HttpTransfer;

namespace {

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

// The notifiers of one socket that curl wants watched; either may be missing.
struct TWatch
{
    QSocketNotifier* Read = nullptr;
    QSocketNotifier* Write = nullptr;
};

// One GET in flight with its read time-out. curl's own time-outs count the connection and the
// deadline in milliseconds, but for the pause between two pieces of an answer it has only
// CURLOPT_LOW_SPEED_TIME, in whole seconds: this single-shot timer is the read time-out. It is
// not restarted by every piece (which would cost a timer registration for each header line);
// when it fires it measures the quiet since the last piece and waits out the rest.
struct TGet : TTransfer
{
    template <typename... TArguments>
    TGet(QTimer* readTimer, std::vector<QTimer*>& spareTimers, TArguments&&... arguments)
        : TTransfer(std::forward<TArguments>(arguments)...), ReadTimer(readTimer),
          SpareTimers(spareTimers)
    {
    }
    ~TGet()
    {
        ReadTimer->stop();
        SpareTimers.push_back(ReadTimer);
    }
    TGet(const TGet&) = delete;
    TGet& operator=(const TGet&) = delete;

    QTimer* const ReadTimer;
    std::vector<QTimer*>& SpareTimers;
};

} // namespace

// curl's multi interface driven by the event loop, as curl describes it for event-based
// programs: curl says through CURLMOPT_SOCKETFUNCTION which sockets to watch and through
// CURLMOPT_TIMERFUNCTION when it next wants to be called; a socket's activity or the timer calls
// curl_multi_socket_action, after which the transfers that ended are collected. The ends are
// reported from the event loop in a call of their own, so that no done function runs inside
// curl's calls or inside StartGet.
struct THttpClient::TImpl
{
    explicit TImpl(TExchangeLimits limits);
    ~TImpl();
    TImpl(const TImpl&) = delete;
    TImpl& operator=(const TImpl&) = delete;

    static int OnSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int OnTimer(CURLM* multi, long milliseconds, void* self);
    static int OnCloseSocket(void* self, curl_socket_t socket);

    void Watch(curl_socket_t socket, int what);
    QSocketNotifier* TakeNotifier(QSocketNotifier::Type type, curl_socket_t socket);
    void Retire(QSocketNotifier* notifier);
    QTimer* TakeTimer();
    void ReadTimedOut(QTimer* timer);
    void Act(curl_socket_t socket, int events);
    void Drive(curl_socket_t socket, int events);
    void Deliver();
    void CollectHops();
    void Finish(TTransfer& transfer, std::optional<TExchangeFault> failure);
    void FinishAll(const TExchangeFault& failure);
    void Report(int ticket);

    // Before any handle is made.
    const bool FCurlReady = InitialiseCurl();
    const TExchangeLimits FLimits;
    // The parent of every notifier and timer, and the context of their connections and of the
    // queued reports: freed last, with all of them.
    QObject FContext;
    QTimer* const FCurlTimer = new QTimer(&FContext);
    std::map<curl_socket_t, TWatch> FWatches;
    // Notifiers and read timers are kept for the next sockets and GETs, not freed: they may be
    // given up inside their own signal (curl lets go of a socket while it acts on it), where
    // only deleteLater could free them, and each such deletion is one more event that wakes the
    // loop, a cost an exchange with a page on the same machine feels.
    std::vector<QSocketNotifier*> FSpareReaders;
    std::vector<QSocketNotifier*> FSpareWriters;
    std::vector<QTimer*> FSpareTimers;
    TMultiHandle FMulti;
    TCookieJar FCookies;
    int FLastTicket = 0;
    // Declared before the transfers, which give their handles back when they are freed.
    TEasyPool FEasyPool;
    std::deque<std::unique_ptr<TGet>> FTransfers;
    // GETs that ended and whose done function has not been called yet.
    struct TReport
    {
        TFinishedGet Finished;
        TDone Done;
    };
    std::deque<TReport> FReports;
    // curl asked to be called again at once: done in the same activation, not one more pass of
    // the event loop.
    bool FCallSoon = false;
    // Sockets curl has just begun to wait to write on: a connection to a page on the same
    // machine stands by the time the connect call has returned, and curl checks that itself, so
    // it is tried once at once rather than after one more pass of the loop.
    std::vector<curl_socket_t> FTryWrite;
    // Inside curl's calls of an activation, which delivers the ends they bring itself.
    bool FDriving = false;
};

THttpClient::TImpl::TImpl(TExchangeLimits limits) : FLimits(limits)
{
    FMulti.reset(curl_multi_init());
    if (!FMulti)
        FailOutOfMemory();
    CURLM* multi = FMulti.get();
    // Per cache: each GET's share keeps at most the one idle connection its next hop may use.
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 1L);
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &TImpl::OnSocket);
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &TImpl::OnTimer);
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    FCurlTimer->setSingleShot(true);
    QObject::connect(FCurlTimer, &QTimer::timeout, &FContext,
                     [this] { Act(CURL_SOCKET_TIMEOUT, 0); });
}

THttpClient::TImpl::~TImpl()
{
    FReports.clear();
    // While the multi handle and the watches are there for what curl says as they go.
    FTransfers.clear();
    FMulti.reset();
}

int THttpClient::TImpl::OnSocket(CURL*, curl_socket_t socket, int what, void* self, void*)
{
    static_cast<TImpl*>(self)->Watch(socket, what);
    return 0;
}

// Only sets the timer: curl must not be called back from inside its own call.
int THttpClient::TImpl::OnTimer(CURLM*, long milliseconds, void* self)
{
    auto* impl = static_cast<TImpl*>(self);
    QTimer* timer = impl->FCurlTimer;
    impl->FCallSoon = milliseconds == 0;
    if (milliseconds < 0)
        timer->stop();
    else
        timer->start(int(std::min<long>(milliseconds, std::numeric_limits<int>::max())));
    return 0;
}

// Every socket of the GETs' connections is closed here, also those a share closes when it is
// freed, which curl does not report through the socket function: a notifier left on a closed
// descriptor would be woken for ever, or by the next socket that gets its number.
int THttpClient::TImpl::OnCloseSocket(void* self, curl_socket_t socket)
{
    static_cast<TImpl*>(self)->Watch(socket, CURL_POLL_REMOVE);
    return ::close(socket);
}

void THttpClient::TImpl::Watch(curl_socket_t socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        std::erase(FTryWrite, socket);
        if (const auto found = FWatches.find(socket); found != FWatches.end()) {
            Retire(found->second.Read);
            Retire(found->second.Write);
            FWatches.erase(found);
        }
        return;
    }
    TWatch& watch = FWatches[socket];
    auto want = [&](QSocketNotifier*& notifier, QSocketNotifier::Type type, bool wanted) {
        if (!wanted) {
            if (notifier)
                notifier->setEnabled(false);
            return;
        }
        if (!notifier)
            notifier = TakeNotifier(type, socket);
        else if (notifier->isEnabled())
            return;
        if (type == QSocketNotifier::Write && FDriving)
            FTryWrite.push_back(socket);
        notifier->setEnabled(true);
    };
    want(watch.Read, QSocketNotifier::Read, what & CURL_POLL_IN);
    want(watch.Write, QSocketNotifier::Write, what & CURL_POLL_OUT);
}

QSocketNotifier* THttpClient::TImpl::TakeNotifier(QSocketNotifier::Type type, curl_socket_t socket)
{
    std::vector<QSocketNotifier*>& spare =
        type == QSocketNotifier::Read ? FSpareReaders : FSpareWriters;
    QSocketNotifier* notifier = nullptr;
    if (spare.empty()) {
        notifier = new QSocketNotifier(type, &FContext);
        const int events = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
        QObject::connect(notifier, &QSocketNotifier::activated, &FContext,
                         [this, events](QSocketDescriptor socket) {
                             Act(curl_socket_t(QSocketDescriptor::DescriptorType(socket)), events);
                         });
    } else {
        notifier = spare.back();
        spare.pop_back();
    }
    notifier->setSocket(qintptr(socket));
    return notifier;
}

// Silenced at once, also inside its own signal, and kept for the next socket.
void THttpClient::TImpl::Retire(QSocketNotifier* notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    (notifier->type() == QSocketNotifier::Read ? FSpareReaders : FSpareWriters).push_back(notifier);
}

QTimer* THttpClient::TImpl::TakeTimer()
{
    if (!FSpareTimers.empty()) {
        QTimer* timer = FSpareTimers.back();
        FSpareTimers.pop_back();
        return timer;
    }
    auto* timer = new QTimer(&FContext);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &FContext, [this, timer] { ReadTimedOut(timer); });
    return timer;
}

void THttpClient::TImpl::ReadTimedOut(QTimer* timer)
{
    const auto found = std::find_if(FTransfers.begin(), FTransfers.end(),
                                    [timer](const auto& get) { return get->ReadTimer == timer; });
    if (found == FTransfers.end())
        return;
    TGet& get = **found;
    const int limit = FLimits.ReadTimeout;
    // Until the connection stands, the time is curl's connection time-out.
    if (!get.Connected) {
        timer->start(limit);
        return;
    }
    const auto quiet = std::chrono::duration_cast<TMilliseconds>(TClock::now() - get.LastPiece);
    if (quiet.count() < limit) {
        timer->start(int(limit - quiet.count()));
        return;
    }
    Finish(get, TExchangeFault{TExchangeFailure::Timeout, 0, QStringLiteral("Read timed out."), 0});
}

// One activation of the event loop for curl: its call, the calls it asks for at once, and the
// ends they bring, each done function called here, after curl's calls have returned. An exchange
// with a page on the same machine then costs a few passes of the loop, not one for each step.
void THttpClient::TImpl::Act(curl_socket_t socket, int events)
{
    Drive(socket, events);
    Deliver();
}

void THttpClient::TImpl::Drive(curl_socket_t socket, int events)
{
    FDriving = true;
    const auto driven = qScopeGuard([this] { FDriving = false; });
    for (;;) {
        FCallSoon = false;
        int running = 0;
        if (const CURLMcode code = curl_multi_socket_action(FMulti.get(), socket, events, &running);
            code != CURLM_OK) {
            FinishAll({TExchangeFailure::Other, 0, QString::fromUtf8(curl_multi_strerror(code))});
            return;
        }
        CollectHops();
        if (FCallSoon) {
            FCurlTimer->stop();
            socket = CURL_SOCKET_TIMEOUT;
            events = 0;
        } else if (!FTryWrite.empty()) {
            socket = FTryWrite.back();
            FTryWrite.pop_back();
            events = CURL_CSELECT_OUT;
        } else {
            return;
        }
    }
}

void THttpClient::TImpl::Deliver()
{
    while (!FReports.empty()) {
        TReport report = std::move(FReports.front());
        FReports.pop_front();
        // done may start, cancel or end GETs; a GET it starts is on its way before the loop
        // runs again.
        if (report.Done)
            report.Done(std::move(report.Finished));
        if (FCallSoon)
            Drive(CURL_SOCKET_TIMEOUT, 0);
    }
}

void THttpClient::TImpl::CollectHops()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(FMulti.get(), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        TTransfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (!transfer)
            continue;
        const CURLcode result = message->data.result;
        // message belongs to curl and goes with the hop's handle.
        try {
            if (EndHop(*transfer, result, FMulti.get()))
                Finish(*transfer, std::nullopt);
        } catch (const EExchangeError& error) {
            Finish(*transfer, error.Fault());
        }
    }
}

// Ends transfer: its connections close with its handles, and its end is reported from the
// event loop.
void THttpClient::TImpl::Finish(TTransfer& transfer, std::optional<TExchangeFault> failure)
{
    const auto found = std::find_if(
        FTransfers.begin(), FTransfers.end(),
        [&transfer](const std::unique_ptr<TGet>& get) { return get.get() == &transfer; });
    if (found == FTransfers.end())
        return;
    const int ticket = transfer.Ticket;
    FReports.push_back(
        {{ticket, std::move(transfer.Answer), std::move(failure)}, std::move(transfer.Done)});
    FTransfers.erase(found);
    if (!FDriving)
        QMetaObject::invokeMethod(
            &FContext, [this, ticket] { Report(ticket); }, Qt::QueuedConnection);
}

void THttpClient::TImpl::FinishAll(const TExchangeFault& failure)
{
    while (!FTransfers.empty())
        Finish(*FTransfers.front(), failure);
}

void THttpClient::TImpl::Report(int ticket)
{
    const auto found = std::find_if(FReports.begin(), FReports.end(), [ticket](const TReport& r) {
        return r.Finished.Ticket == ticket;
    });
    // Dropped by CancelGets after it was queued.
    if (found == FReports.end())
        return;
    TReport report = std::move(*found);
    FReports.erase(found);
    // The last use of the client here: done may start, cancel or end GETs.
    if (report.Done)
        report.Done(std::move(report.Finished));
}

THttpClient::THttpClient(TExchangeLimits limits) : FImpl(std::make_unique<TImpl>(limits)) {}

THttpClient::~THttpClient() = default;

const TExchangeLimits& THttpClient::Limits() const
{
    return FImpl->FLimits;
}

int THttpClient::StartGet(const QByteArray& url, TDone done)
{
    TImpl& impl = *FImpl;
    const int ticket = ++impl.FLastTicket;
    impl.FTransfers.push_back(std::make_unique<TGet>(impl.TakeTimer(), impl.FSpareTimers, ticket,
                                                     std::move(done), impl.FCookies, impl.FLimits,
                                                     impl.FEasyPool, &TImpl::OnCloseSocket, &impl));
    TGet& transfer = *impl.FTransfers.back();
    transfer.ReadTimer->start(impl.FLimits.ReadTimeout);
    try {
        StartHop(transfer, url, impl.FMulti.get());
    } catch (const EExchangeError& error) {
        impl.Finish(transfer, error.Fault());
        return ticket;
    }
    // Attached to the multi handle, curl asks to be called at once: it connects and, on a page
    // on the same machine, sends the request now rather than after one more pass of the loop.
    // What ends meanwhile (a refused connection) is reported from the loop, never from here.
    if (impl.FCallSoon) {
        impl.Drive(CURL_SOCKET_TIMEOUT, 0);
        if (!impl.FReports.empty())
            QMetaObject::invokeMethod(
                &impl.FContext, [&impl] { impl.Deliver(); }, Qt::QueuedConnection);
    }
    return ticket;
}

int THttpClient::GetsInFlight() const
{
    return int(FImpl->FTransfers.size() + FImpl->FReports.size());
}

void THttpClient::CancelGets()
{
    // Freed outside the list, which stays consistent for what curl says meanwhile.
    std::deque<std::unique_ptr<TGet>> dropped;
    dropped.swap(FImpl->FTransfers);
    dropped.clear();
    FImpl->FReports.clear();
}
