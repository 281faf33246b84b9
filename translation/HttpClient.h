// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "translation/ExchangeError.h"

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>

// How long a GET may wait and how much it may bring; fixed for a client's lifetime.
struct TExchangeLimits
{
    // The longest wait for a connection, and for each further piece of an answer (ms).
    int ConnectTimeout = 10000;
    int ReadTimeout = 10000;
    // The longest one GET may take as a whole, redirects included (an answer that trickles in
    // byte by byte ends there: Timeout), and the largest body kept (AnswerTooLarge).
    int ExchangeDeadline = 60000;
    qint64 AnswerLimit = qint64(8) * 1024 * 1024;
};

// The HTTP/1.1 client of the translation page and the one owner of the libcurl handles (no
// other file calls curl but HttpClient.cpp and HttpTransfer.*). It never blocks: curl's multi
// interface is driven from the thread's Qt event loop (a QSocketNotifier per socket through
// CURLMOPT_SOCKETFUNCTION, a single-shot QTimer through CURLMOPT_TIMERFUNCTION), so the thread
// that starts a GET must run an event loop, and the GET ends by a call of its done function from
// that loop: never from inside StartGet or CancelGets, so done may start or cancel GETs itself.
// One code path serves one GET and many at once.
//
// Cookies are kept in memory for the client's lifetime and never saved. Every GET starts on a
// new connection of its own, which no other GET uses, and keeps it for its redirects. No proxy,
// no credentials.
class THttpClient
{
public:
    // The longest pause a Retry-After may ask for.
    static constexpr int LongestRetryAfter = 10 * 60 * 1000;
    // The redirect that is no longer followed: the 15th fails the GET (TooManyRedirects).
    static constexpr int RedirectLimit = 15;

    explicit THttpClient(TExchangeLimits limits = {});
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    const TExchangeLimits& Limits() const;

    // One GET that ended: the final answer's body (2xx; 204: empty), or its failure.
    struct TFinishedGet
    {
        int Ticket = 0;
        QByteArray Answer;
        std::optional<TExchangeFault> Failure;
    };
    using TDone = std::function<void(TFinishedGet finished)>;

    // Puts GET url on its way beside the others in flight (an absolute http or https address;
    // path and query go into the request line byte for byte) and returns its ticket (never 0).
    // 3xx except 304 with a Location: followed, relative addresses resolved, to http or https
    // only; the RedirectLimit-th redirect fails (TooManyRedirects). A 429 or 503 carries its
    // Retry-After in the failure. Every other status, a 3xx without Location, a time-out, a
    // refused connection or a TLS failure (https is verified against the system's trusted roots
    // and the host name) is a failure with its kind, status and curl's message. A GET that
    // cannot start (an address not allowed) ends like any other, from the event loop.
    int StartGet(const QByteArray& url, TDone done);
    // Started and not yet reported: a GET counts until its done function is called.
    int GetsInFlight() const;
    // Drops every GET in flight, closing its connections; their done functions are not called.
    void CancelGets();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// A Retry-After value (seconds, or an HTTP date measured from now) in milliseconds, at most
// THttpClient::LongestRetryAfter; 0 for a value that is missing, past or unreadable.
int RetryAfterMilliseconds(const QByteArray& value, std::time_t now);
