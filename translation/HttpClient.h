#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

// The one owner of the libcurl handles (no other file calls curl). Blocking GET on the calling
// thread; while it waits it calls the wait hook often (at least every 125 ms while connecting
// and every 250 ms while waiting for data), so the window can process its events. Cookies are
// kept in memory for the client's lifetime and never saved. Every Get starts on a new
// connection. Failures raise EExchangeError.
class THttpClient
{
public:
    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    void SetConnectTimeout(int milliseconds);
    void SetReadTimeout(int milliseconds);
    int ConnectTimeout() const;
    int ReadTimeout() const;
    void SetWaitHook(std::function<void()> hook);

    // Sends GET url (absolute http address, path and query byte for byte), follows redirects
    // as the exchange requires and leaves the final answer's body in answer (emptied first).
    void Get(const QByteArray& url, QByteArray& answer);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
