#include "translation/HttpClient.h"

#include "translation/CookieJar.h"
#include "translation/ExchangeError.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <curl/curl.h>
#include <optional>
#include <QList>
#include <QString>

namespace {

using TClock = std::chrono::steady_clock;
using TMilliseconds = std::chrono::milliseconds;

// Poll steps of the waits: the window's events are processed after each.
constexpr TMilliseconds ConnectStep{125};
constexpr TMilliseconds DataStep{250};

[[noreturn]] void Fail(TExchangeFailure kind, const QString& message, int status = 0)
{
    throw EExchangeError(kind, message, status);
}

[[noreturn]] void FailOutOfMemory()
{
    Fail(TExchangeFailure::Other, QStringLiteral("Out of memory"));
}

// Owners of what curl hands out, each freed by curl's own routine for it.
template <auto Free> struct TFreeWith
{
    template <typename T> void operator()(T* pointer) const { Free(pointer); }
};
using TEasyHandle = std::unique_ptr<CURL, TFreeWith<&curl_easy_cleanup>>;
using TMultiHandle = std::unique_ptr<CURLM, TFreeWith<&curl_multi_cleanup>>;
using TUrlHandle = std::unique_ptr<CURLU, TFreeWith<&curl_url_cleanup>>;
using THeaderList = std::unique_ptr<curl_slist, TFreeWith<&curl_slist_free_all>>;
using TCurlText = std::unique_ptr<char, TFreeWith<&curl_free>>;

// Which failure a transfer's result code stands for.
TExchangeFailure FailureOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return TExchangeFailure::Connection;
    case CURLE_OPERATION_TIMEDOUT:
        return TExchangeFailure::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
        return TExchangeFailure::Tls;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return TExchangeFailure::BadAnswer;
    case CURLE_URL_MALFORMAT:
        return TExchangeFailure::BadAddress;
    default:
        return TExchangeFailure::Other;
    }
}

[[noreturn]] void FailMulti(CURLMcode code)
{
    Fail(TExchangeFailure::Other, QString::fromUtf8(curl_multi_strerror(code)));
}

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

// Splits url with curl's own parser, the one that will send it, and refuses every scheme but
// http and https, so that a redirect can never lead to a local file or another protocol.
TCookieAddress ParseAddress(const QByteArray& url)
{
    const TUrlHandle handle(curl_url());
    if (!handle)
        FailOutOfMemory();
    auto part = [&handle](CURLUPart which) -> std::optional<QByteArray> {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, 0) != CURLUE_OK)
            return std::nullopt;
        const TCurlText owned(text);
        return QByteArray(owned.get());
    };
    TCookieAddress address;
    bool parsed = curl_url_set(handle.get(), CURLUPART_URL, url.constData(), 0) == CURLUE_OK;
    if (parsed) {
        const std::optional<QByteArray> scheme = part(CURLUPART_SCHEME);
        const std::optional<QByteArray> host = part(CURLUPART_HOST);
        parsed = scheme && host;
        if (parsed) {
            address.scheme = scheme->toLower();
            address.host = host->toLower();
            address.path = part(CURLUPART_PATH).value_or(QByteArray());
        }
    }
    if (!parsed || (address.scheme != "http" && address.scheme != "https"))
        Fail(TExchangeFailure::BadAddress,
             QStringLiteral("Address not allowed: %1").arg(QString::fromUtf8(url)));
    if (address.path.isEmpty())
        address.path = "/";
    return address;
}

// Owns the curl handles of one client and frees them in one place. The multi handle holds the
// connection cache, kept to one connection: the first request of every exchange asks for a
// fresh connection, and the one the previous exchange left open is closed as the new one takes
// its place (renewing the whole multi handle per exchange cost a socket pair and a cold name
// cache each time). Each request gets an easy handle of its own: curl counts the
// retries of a request on a connection that died under it per easy handle, and a count left
// over from the hops before would end a long redirect chain early.
class TCurlHolder
{
public:
    TCurlHolder()
    {
        FMulti.reset(curl_multi_init());
        if (!FMulti)
            FailOutOfMemory();
        curl_multi_setopt(FMulti.get(), CURLMOPT_MAXCONNECTS, 1L);
        RenewEasy();
    }

    CURL* Easy() const { return FEasy.get(); }
    CURLM* Multi() const { return FMulti.get(); }
    char* ErrorBuffer() { return FError; }

    void RenewEasy()
    {
        FEasy.reset(curl_easy_init());
        if (!FEasy)
            FailOutOfMemory();
        FError[0] = '\0';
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
        curl_easy_setopt(FEasy.get(), CURLOPT_HTTPHEADER, list.get());
        FHeaders = std::move(list);
    }

private:
    // Freed in reverse: the easy handle before the multi handle, the header list last.
    THeaderList FHeaders;
    TMultiHandle FMulti;
    TEasyHandle FEasy;
    char FError[CURL_ERROR_SIZE] = {};
};

} // namespace

struct THttpClient::TImpl
{
    void Configure();
    void Hop(const QByteArray& url, const TCookieAddress& address, bool freshConnection,
             QByteArray& answer);
    void Wait();

    static size_t OnBody(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static int OnConnected(void* self, char*, char*, int, int);

    // Before any handle is made.
    const bool FCurlReady = InitialiseCurl();
    TCurlHolder FCurl;
    TCookieJar FCookies;
    TMilliseconds FConnectTimeout{DefaultTimeout};
    TMilliseconds FReadTimeout{DefaultTimeout};
    std::function<void()> FWaitHook;
    bool FBusy = false;

    // State of the hop in progress.
    QByteArray* FAnswer = nullptr;
    const TCookieAddress* FAddress = nullptr;
    QByteArray FStatusLine;
    qint64 FReceived = 0;
    bool FConnected = false;
};

void THttpClient::TImpl::Configure()
{
    CURL* easy = FCurl.Easy();
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, FCurl.ErrorBuffer());
    // SIGPIPE is ignored once for the process (InitialiseCurl), so curl need not install and
    // restore a handler around every transfer step; its resolver runs on a thread and sets no
    // alarm.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, not by curl: the 15th ends the exchange without failing and
    // a 304 fails even when it carries a Location.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy also keeps curl from taking one from the environment.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &TImpl::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &TImpl::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &TImpl::OnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
}

size_t THttpClient::TImpl::OnBody(char* data, size_t size, size_t count, void* self)
{
    auto* impl = static_cast<TImpl*>(self);
    impl->FAnswer->append(data, qsizetype(size * count));
    impl->FReceived += qint64(size * count);
    return size * count;
}

size_t THttpClient::TImpl::OnHeader(char* data, size_t size, size_t count, void* self)
{
    auto* impl = static_cast<TImpl*>(self);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    impl->FReceived += qint64(size * count);
    if (line.startsWith("HTTP/")) {
        impl->FStatusLine = line;
    } else {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            impl->FCookies.Store(line.mid(colon + 1).trimmed(), *impl->FAddress,
                                 std::time(nullptr));
    }
    return size * count;
}

int THttpClient::TImpl::OnConnected(void* self, char*, char*, int, int)
{
    static_cast<TImpl*>(self)->FConnected = true;
    return CURL_PREREQFUNC_OK;
}

// One request and its answer, driven through the multi handle so that the thread comes back
// here between short polls to run the wait hook. The time-outs count the time spent polling,
// not the time spent in the hook, so a long nested command does not use them up.
void THttpClient::TImpl::Wait()
{
    CURLM* multi = FCurl.Multi();
    TMilliseconds connectWaited{0};
    TMilliseconds readWaited{0};
    auto lastHook = TClock::now();
    for (;;) {
        const qint64 receivedBefore = FReceived;
        const auto start = TClock::now();
        int running = 0;
        if (const CURLMcode code = curl_multi_perform(multi, &running); code != CURLM_OK)
            FailMulti(code);
        if (running == 0)
            return;
        const bool connected = FConnected;
        if (const CURLMcode code = curl_multi_poll(
                multi, nullptr, 0, int((connected ? DataStep : ConnectStep).count()), nullptr);
            code != CURLM_OK)
            FailMulti(code);
        const auto waited = std::chrono::duration_cast<TMilliseconds>(TClock::now() - start);
        const bool progress = FReceived != receivedBefore;
        if (!connected) {
            connectWaited += waited;
            if (connectWaited >= FConnectTimeout)
                Fail(TExchangeFailure::Timeout, QStringLiteral("Connect timed out."));
        } else {
            readWaited = progress ? TMilliseconds{0} : readWaited + waited;
            if (readWaited >= FReadTimeout)
                Fail(TExchangeFailure::Timeout, QStringLiteral("Read timed out."));
        }
        // Also while data keeps trickling in, so that a slow answer cannot freeze the window.
        if (FWaitHook &&
            (!progress || TClock::now() - lastHook >= (connected ? DataStep : ConnectStep))) {
            FWaitHook();
            lastHook = TClock::now();
        }
    }
}

void THttpClient::TImpl::Hop(const QByteArray& url, const TCookieAddress& address,
                             bool freshConnection, QByteArray& answer)
{
    FCurl.RenewEasy();
    Configure();
    CURL* easy = FCurl.Easy();
    QList<QByteArray> headers = {"Accept: text/html, */*", "Accept-Charset: UTF-8",
                                 "Accept-Encoding: identity", "User-Agent: Mozilla/5.0"};
    if (const QByteArray cookies = FCookies.Header(address, std::time(nullptr)); !cookies.isEmpty())
        headers.append("Cookie: " + cookies);
    FCurl.SetHeaders(headers);
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
    FAnswer = &answer;
    FAddress = &address;
    FStatusLine.clear();
    FConnected = false;

    if (const CURLMcode code = curl_multi_add_handle(FCurl.Multi(), easy); code != CURLM_OK)
        FailMulti(code);
    struct TDetach
    {
        CURLM* multi;
        CURL* easy;
        ~TDetach() { curl_multi_remove_handle(multi, easy); }
    } detach{FCurl.Multi(), easy};

    Wait();
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(FCurl.Multi(), &left)) {
        if (message->msg != CURLMSG_DONE || message->data.result == CURLE_OK)
            continue;
        const char* detail =
            FCurl.ErrorBuffer()[0] ? FCurl.ErrorBuffer() : curl_easy_strerror(message->data.result);
        Fail(FailureOf(message->data.result), QString::fromUtf8(detail));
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

void THttpClient::SetWaitHook(std::function<void()> hook)
{
    FImpl->FWaitHook = std::move(hook);
}

void THttpClient::Get(const QByteArray& url, QByteArray& answer)
{
    TImpl& impl = *FImpl;
    if (impl.FBusy)
        Fail(TExchangeFailure::Other,
             QStringLiteral("The HTTP client is already waiting for an answer."));
    impl.FBusy = true;
    struct TIdle
    {
        bool& busy;
        ~TIdle() { busy = false; }
    } idle{impl.FBusy};

    answer.clear();
    QByteArray current = url;
    for (int redirects = 0;;) {
        const TCookieAddress address = ParseAddress(current);
        impl.Hop(current, address, redirects == 0, answer);
        long status = 0;
        curl_easy_getinfo(impl.FCurl.Easy(), CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 && status < 300) {
            if (status == 204)
                answer.clear();
            return;
        }
        // curl resolves a relative Location against the current address.
        const char* location = nullptr;
        curl_easy_getinfo(impl.FCurl.Easy(), CURLINFO_REDIRECT_URL, &location);
        if (status >= 300 && status < 400 && status != 304 && location) {
            answer.clear();
            if (++redirects == RedirectLimit)
                return;
            current = location;
            continue;
        }
        if (impl.FStatusLine.isEmpty())
            Fail(TExchangeFailure::BadAnswer, QStringLiteral("No HTTP answer"));
        Fail(TExchangeFailure::HttpStatus, QString::fromLatin1(impl.FStatusLine), int(status));
    }
}
