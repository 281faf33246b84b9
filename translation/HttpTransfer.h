// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One GET of THttpClient and its redirects: the curl handles it owns and the steps of its hops.
// Private to the client (translation/HttpClient.cpp drives the transfers through its multi
// handle from the event loop); these two files and HttpClient.cpp are the only ones that call
// curl.

#include "translation/CookieJar.h"
#include "translation/ExchangeError.h"
#include "translation/HttpClient.h"

#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace HttpTransfer {

using TClock = std::chrono::steady_clock;
using TMilliseconds = std::chrono::milliseconds;

[[noreturn]] void Fail(TExchangeFailure kind, const QString& message, int status = 0,
                       int retryAfter = 0);
[[noreturn]] void FailOutOfMemory();
[[noreturn]] void FailMulti(CURLMcode code);

// Owners of what curl hands out, each freed by curl's own routine for it.
template <auto Free> struct TFreeWith
{
    template <typename T> void operator()(T* pointer) const { Free(pointer); }
};
using TEasyHandle = std::unique_ptr<CURL, TFreeWith<&curl_easy_cleanup>>;
using TMultiHandle = std::unique_ptr<CURLM, TFreeWith<&curl_multi_cleanup>>;
using TUrlHandle = std::unique_ptr<CURLU, TFreeWith<&curl_url_cleanup>>;
using TShareHandle = std::unique_ptr<CURLSH, TFreeWith<&curl_share_cleanup>>;
using THeaderList = std::unique_ptr<curl_slist, TFreeWith<&curl_slist_free_all>>;
using TCurlText = std::unique_ptr<char, TFreeWith<&curl_free>>;

// Easy handles of GETs that have ended, reset and kept for the next ones: making a handle costs
// as much as a twentieth of an exchange with a page on the same machine. A kept handle holds no
// connection and no share, and every option is set again before it is used. Each GET holds one
// handle at a time, so the store never keeps more than the most GETs that were in flight at once.
class TEasyPool
{
public:
    TEasyHandle Take()
    {
        if (FSpare.empty()) {
            TEasyHandle easy(curl_easy_init());
            if (!easy)
                FailOutOfMemory();
            return easy;
        }
        TEasyHandle easy = std::move(FSpare.back());
        FSpare.pop_back();
        return easy;
    }

    // Takes back a handle that is in no multi handle.
    void Give(TEasyHandle easy)
    {
        // Without its share, so that the share can be freed and close its connections.
        curl_easy_setopt(easy.get(), CURLOPT_SHARE, nullptr);
        curl_easy_reset(easy.get());
        FSpare.push_back(std::move(easy));
    }

private:
    std::vector<TEasyHandle> FSpare;
};

// One GET and its redirects, with the curl handles it owns. Its share object holds a connection
// cache of its own: a redirect may go on over the connection its GET opened, but never over one
// that another GET opened or left behind, and its connections close when the share is freed,
// so every GET starts on a new connection. Each hop starts from a reset easy handle: curl counts
// the retries of a request on a connection that died under it per easy handle, and a count left
// over from the hops before would end a long redirect chain early.
struct TTransfer
{
    // closeSocket(closeSocketData, socket) closes every socket of the GET's connections,
    // also those its share closes when it is freed; it must outlive the transfer.
    TTransfer(int ticket, THttpClient::TDone done, TCookieJar& cookies,
              const TExchangeLimits& limits, TEasyPool& pool, curl_closesocket_callback closeSocket,
              void* closeSocketData)
        : Ticket(ticket), Done(std::move(done)), Cookies(cookies), Limits(limits),
          Deadline(TClock::now() + TMilliseconds{limits.ExchangeDeadline}), Pool(pool),
          CloseSocket(closeSocket), CloseSocketData(closeSocketData)
    {
        Share.reset(curl_share_init());
        if (!Share ||
            curl_share_setopt(Share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK)
            FailOutOfMemory();
    }
    ~TTransfer()
    {
        Detach();
        if (Easy)
            Pool.Give(std::move(Easy));
    }
    TTransfer(const TTransfer&) = delete;
    TTransfer& operator=(const TTransfer&) = delete;

    void RenewEasy()
    {
        Detach();
        if (Easy)
            curl_easy_reset(Easy.get());
        else
            Easy = Pool.Take();
        Error[0] = '\0';
    }

    // Hands the request's header lines to curl; the list lives until the next call.
    void SetHeaders(const QList<QByteArray>& lines)
    {
        THeaderList list;
        for (const QByteArray& line : lines) {
            curl_slist* grown = curl_slist_append(list.get(), line.constData());
            if (!grown)
                FailOutOfMemory();
            // curl appends in place and returns the head it was given, or a new one for an
            // empty list.
            if (!list)
                list.reset(grown);
        }
        curl_easy_setopt(Easy.get(), CURLOPT_HTTPHEADER, list.get());
        Headers = std::move(list);
    }

    void Attach(CURLM* multi)
    {
        if (const CURLMcode code = curl_multi_add_handle(multi, Easy.get()); code != CURLM_OK)
            FailMulti(code);
        Multi = multi;
    }

    void Detach()
    {
        if (Multi)
            curl_multi_remove_handle(Multi, Easy.get());
        Multi = nullptr;
    }

    const int Ticket;
    THttpClient::TDone Done;
    TCookieJar& Cookies;
    QByteArray Answer;
    int Redirects = 0;
    // The time-outs and the answer's size limit (reached in TooLarge), and the end of the
    // exchange's deadline, which all its hops share.
    const TExchangeLimits& Limits;
    const TClock::time_point Deadline;
    bool TooLarge = false;
    TEasyPool& Pool;
    const curl_closesocket_callback CloseSocket;
    void* const CloseSocketData;

    // State of the hop in progress. ConnectEndsFirst: its connection time-out is shorter than
    // what is left of the deadline, so that a time-out before the connection is the former.
    // LastPiece: when the connection stood or the last piece of the answer came, for the read
    // time-out, which the client keeps.
    TCookieAddress Address;
    QByteArray StatusLine;
    QByteArray RetryAfter;
    bool Connected = false;
    bool ConnectEndsFirst = false;
    TClock::time_point LastPiece;

    // Freed in reverse: the easy handle before its share and its header list.
    THeaderList Headers;
    TShareHandle Share;
    TEasyHandle Easy;
    CURLM* Multi = nullptr;
    char Error[CURL_ERROR_SIZE] = {};
};

// Sends one request of transfer to url (an http or https address; any other raises
// EExchangeError, as does a deadline that has passed) and attaches it to multi beside the
// others.
void StartHop(TTransfer& transfer, const QByteArray& url, CURLM* multi);
// What the end of a hop means for its GET: true when the GET has ended (with its answer in
// transfer.Answer), false when it goes on with the next hop, which is then on its way. Raises
// the GET's failure.
bool EndHop(TTransfer& transfer, CURLcode result, CURLM* multi);

} // namespace HttpTransfer
