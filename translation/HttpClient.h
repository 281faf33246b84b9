#pragma once

#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>

// The HTTP/1.1 client of the translation page and the one owner of the libcurl handles (no
// other file calls curl but its own HttpClient.cpp and HttpTransfer.*, the steps of one GET). Get
// blocks the calling thread, but while it waits it calls the wait hook often (at least every 125 ms
// while connecting and every 250 ms while waiting for data, and at most every 10 ms over GETs
// that end at once), so that the window can process its pending events; commands may therefore
// run nested inside Get. Cookies are kept in memory for the client's lifetime and never saved.
// Every Get starts on a new connection of its own, which no other Get uses, and keeps it for its
// redirects. No proxy, no credentials. Failures raise EExchangeError with the kind of failure
// (and the status code for a failing HTTP status).
//
// Several GETs can be on the wire at once on the same thread: StartGet puts one on its way and
// WaitForGet drives all of them, calling the wait hook as Get does, until one of them has ended.
class THttpClient
{
public:
    static constexpr int DefaultTimeout = 10000;
    // The longest one GET may take as a whole, redirects included, and the largest answer.
    static constexpr int DefaultExchangeDeadline = 60000;
    static constexpr qint64 DefaultAnswerLimit = 8 * 1024 * 1024;
    // The longest pause a Retry-After may ask for.
    static constexpr int LongestRetryAfter = 10 * 60 * 1000;

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    // The longest wait for a connection, and for each further piece of an answer, in
    // milliseconds. Only the time spent waiting counts, not the time spent in the wait hook.
    void SetConnectTimeout(int milliseconds);
    void SetReadTimeout(int milliseconds);
    int ConnectTimeout() const;
    int ReadTimeout() const;
    // The longest wait for one GET as a whole, redirects included, counted as the time-outs
    // are (an answer that trickles in byte by byte ends there: Timeout), and the largest body
    // kept (a larger one ends the GET: AnswerTooLarge).
    void SetExchangeDeadline(int milliseconds);
    void SetAnswerLimit(qint64 bytes);
    int ExchangeDeadline() const;
    // Read while a GET waits, after each call of the wait hook and inside curl's reads; when it
    // gives true, every GET in flight ends at once with the failure Stopped. May be empty.
    void SetStopCheck(std::function<bool()> check);
    // Called on the calling thread while Get waits; may be empty. A hook that runs commands
    // must not let them free anything the caller of Get still uses, nor call Get again (a
    // nested Get fails at once).
    void SetWaitHook(std::function<void()> hook);

    // Sends GET url (an absolute http or https address; path and query go into the request
    // line byte for byte) and leaves the final answer's body in answer, which is emptied first.
    // 2xx: the body (204: empty). 3xx except 304 with a Location: followed, relative addresses
    // resolved, to http or https only; the 15th redirect fails (TooManyRedirects). A 429 or
    // 503 carries its Retry-After in the failure. Every other status, a 3xx without Location, a
    // time-out, a refused connection or a TLS failure (https is verified against the system's
    // trusted roots and the host name) raises EExchangeError. Fails at once while GETs started with
    // StartGet are still in flight.
    void Get(const QByteArray& url, QByteArray& answer);

    // One GET that ended: its answer as Get leaves it, or the failure Get would raise.
    struct TFinishedGet
    {
        int Ticket = 0;
        QByteArray Answer;
        std::exception_ptr Failure;
    };
    // Puts a GET on its way beside the others in flight and returns its ticket (never 0). A GET
    // that cannot start (an address not allowed) ends at once and is reported by WaitForGet like
    // any other failure. Fails only when called from the wait hook.
    int StartGet(const QByteArray& url);
    // Waits for the next GET to end, driving all that are in flight, and returns it; GETs that
    // ended together are returned one call after the other. nullopt when none is in flight, or
    // when milliseconds (-1: no limit) have passed first. Fails when called from the wait hook.
    std::optional<TFinishedGet> WaitForGet(int milliseconds = -1);
    // Started and not yet returned by WaitForGet.
    int GetsInFlight() const;
    // Drops every GET in flight and every ended one not yet returned, closing their connections.
    void CancelGets();

    // The redirect of one Get that is no longer followed but fails it.
    static constexpr int RedirectLimit = 15;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// A Retry-After value (seconds, or an HTTP date measured from now) in milliseconds, at most
// THttpClient::LongestRetryAfter; 0 for a value that is missing, past or unreadable.
int RetryAfterMilliseconds(const QByteArray& value, std::time_t now);
