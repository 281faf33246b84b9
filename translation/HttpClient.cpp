#include "translation/HttpClient.h"

#include "translation/ExchangeError.h"

#include <algorithm>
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

[[noreturn]] void Fail(const QString& message)
{
    throw EExchangeError(message);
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
        Fail(QString::fromUtf8(curl_easy_strerror(result)));
    return true;
}

// The parts of an address that cookies are matched against.
struct TAddress
{
    QByteArray scheme;
    QByteArray host;
    QByteArray path;
};

// Splits url with curl's own parser, the one that will send it, and refuses every scheme but
// http and https, so that a redirect can never lead to a local file or another protocol.
TAddress ParseAddress(const QByteArray& url)
{
    CURLU* handle = curl_url();
    if (!handle)
        Fail(QStringLiteral("Out of memory"));
    TAddress address;
    auto part = [handle](CURLUPart which, QByteArray& to) {
        char* text = nullptr;
        if (curl_url_get(handle, which, &text, 0) != CURLUE_OK)
            return false;
        to = QByteArray(text).toLower();
        curl_free(text);
        return true;
    };
    const bool parsed = curl_url_set(handle, CURLUPART_URL, url.constData(), 0) == CURLUE_OK &&
                        part(CURLUPART_SCHEME, address.scheme) &&
                        part(CURLUPART_HOST, address.host);
    char* path = nullptr;
    if (parsed && curl_url_get(handle, CURLUPART_PATH, &path, 0) == CURLUE_OK) {
        address.path = path;
        curl_free(path);
    }
    curl_url_cleanup(handle);
    if (!parsed || (address.scheme != "http" && address.scheme != "https"))
        Fail(QStringLiteral("Address not allowed: %1").arg(QString::fromUtf8(url)));
    if (address.path.isEmpty())
        address.path = "/";
    return address;
}

// The cookie store of RFC 6265 (sections 5.2 to 5.4) for one client, in memory only. curl has
// a cookie engine of its own, but it puts the Cookie header right after Host, and the
// translation page's requests carry it last.
class TCookieJar
{
public:
    void Store(const QByteArray& setCookie, const TAddress& address)
    {
        const QList<QByteArray> fields = setCookie.split(';');
        const qsizetype equals = fields[0].indexOf('=');
        if (equals < 0)
            return;
        TCookie cookie;
        cookie.name = fields[0].left(equals).trimmed();
        cookie.value = fields[0].mid(equals + 1).trimmed();
        if (cookie.name.isEmpty())
            return;
        cookie.domain = address.host;
        cookie.path = DefaultPath(address.path);
        bool maxAgeSeen = false;
        const std::time_t now = std::time(nullptr);
        for (qsizetype i = 1; i < fields.size(); ++i) {
            const qsizetype split = fields[i].indexOf('=');
            const QByteArray key = fields[i].left(split).trimmed().toLower();
            const QByteArray value = split < 0 ? QByteArray() : fields[i].mid(split + 1).trimmed();
            if (key == "max-age") {
                bool ok = false;
                const qlonglong seconds = value.toLongLong(&ok);
                if (ok) {
                    maxAgeSeen = true;
                    cookie.expires =
                        seconds <= 0 ? 0 : now + std::min<qlonglong>(seconds, 1LL << 40);
                }
            } else if (key == "expires" && !maxAgeSeen) {
                const std::time_t when = curl_getdate(value.constData(), nullptr);
                if (when != -1)
                    cookie.expires = when;
            } else if (key == "domain" && !value.isEmpty()) {
                cookie.domain = (value.startsWith('.') ? value.mid(1) : value).toLower();
                cookie.hostOnly = false;
            } else if (key == "path" && value.startsWith('/')) {
                cookie.path = value;
            } else if (key == "secure") {
                cookie.secure = true;
            }
        }
        // A Domain that does not cover the answering host, or a bare top-level name, would
        // let one site set cookies for others.
        if (!cookie.hostOnly && (!DomainMatches(address.host, cookie.domain) ||
                                 (!cookie.domain.contains('.') && cookie.domain != address.host)))
            return;
        const auto same = std::find_if(FCookies.begin(), FCookies.end(), [&](const TCookie& c) {
            return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
        });
        if (same != FCookies.end())
            FCookies.erase(same);
        if (!cookie.expires || *cookie.expires > now)
            FCookies.append(cookie);
    }

    // "name=value; ..." of the cookies to send to address, longer paths first; empty when none.
    QByteArray Header(const TAddress& address)
    {
        const std::time_t now = std::time(nullptr);
        FCookies.removeIf([now](const TCookie& c) { return c.expires && *c.expires <= now; });
        QList<const TCookie*> matching;
        for (const TCookie& cookie : FCookies) {
            const bool domain = cookie.hostOnly ? address.host == cookie.domain
                                                : DomainMatches(address.host, cookie.domain);
            if (domain && PathMatches(address.path, cookie.path) &&
                (!cookie.secure || address.scheme == "https"))
                matching.append(&cookie);
        }
        std::stable_sort(matching.begin(), matching.end(), [](const TCookie* a, const TCookie* b) {
            return a->path.size() > b->path.size();
        });
        QByteArray header;
        for (const TCookie* cookie : matching)
            header += (header.isEmpty() ? "" : "; ") + cookie->name + '=' + cookie->value;
        return header;
    }

private:
    struct TCookie
    {
        QByteArray name;
        QByteArray value;
        QByteArray domain;
        QByteArray path;
        std::optional<std::time_t> expires; // none: lives as long as the client
        bool hostOnly = true;
        bool secure = false;
    };

    static bool IsIpAddress(const QByteArray& host)
    {
        return host.contains(':') || std::all_of(host.begin(), host.end(), [](char c) {
                   return c == '.' || (c >= '0' && c <= '9');
               });
    }

    static bool DomainMatches(const QByteArray& host, const QByteArray& domain)
    {
        return host == domain || (!IsIpAddress(host) && host.endsWith('.' + domain));
    }

    static bool PathMatches(const QByteArray& path, const QByteArray& cookiePath)
    {
        return path == cookiePath ||
               (path.startsWith(cookiePath) &&
                (cookiePath.endsWith('/') || path.at(cookiePath.size()) == '/'));
    }

    static QByteArray DefaultPath(const QByteArray& path)
    {
        const qsizetype slash = path.lastIndexOf('/');
        return slash <= 0 ? QByteArray("/") : path.left(slash);
    }

    QList<TCookie> FCookies;
};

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
        RenewMulti();
        RenewEasy();
    }
    ~TCurlHolder()
    {
        curl_easy_cleanup(FEasy);
        curl_multi_cleanup(FMulti);
        curl_slist_free_all(FHeaders);
    }
    TCurlHolder(const TCurlHolder&) = delete;
    TCurlHolder& operator=(const TCurlHolder&) = delete;

    CURL* Easy() const { return FEasy; }
    CURLM* Multi() const { return FMulti; }
    char* ErrorBuffer() { return FError; }

    void RenewMulti()
    {
        curl_multi_cleanup(FMulti);
        FMulti = curl_multi_init();
        if (!FMulti)
            Fail(QStringLiteral("Out of memory"));
        curl_multi_setopt(FMulti, CURLMOPT_MAXCONNECTS, 1L);
    }

    void RenewEasy()
    {
        curl_easy_cleanup(FEasy);
        FEasy = curl_easy_init();
        if (!FEasy)
            Fail(QStringLiteral("Out of memory"));
        FError[0] = '\0';
    }

    // Hands the request's header lines to curl; the list lives until the next call.
    void SetHeaders(const QList<QByteArray>& lines)
    {
        curl_slist* list = nullptr;
        for (const QByteArray& line : lines) {
            curl_slist* grown = curl_slist_append(list, line.constData());
            if (!grown) {
                curl_slist_free_all(list);
                Fail(QStringLiteral("Out of memory"));
            }
            list = grown;
        }
        curl_easy_setopt(FEasy, CURLOPT_HTTPHEADER, list);
        curl_slist_free_all(FHeaders);
        FHeaders = list;
    }

private:
    CURL* FEasy = nullptr;
    CURLM* FMulti = nullptr;
    curl_slist* FHeaders = nullptr;
    char FError[CURL_ERROR_SIZE] = {};
};

} // namespace

struct THttpClient::TImpl
{
    void Configure();
    void Hop(const QByteArray& url, const TAddress& address, bool freshConnection,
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
    const TAddress* FAddress = nullptr;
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
            impl->FCookies.Store(line.mid(colon + 1).trimmed(), *impl->FAddress);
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
            Fail(QString::fromUtf8(curl_multi_strerror(code)));
        if (running == 0)
            return;
        const bool connected = FConnected;
        if (const CURLMcode code = curl_multi_poll(
                multi, nullptr, 0, int((connected ? DataStep : ConnectStep).count()), nullptr);
            code != CURLM_OK)
            Fail(QString::fromUtf8(curl_multi_strerror(code)));
        const auto waited = std::chrono::duration_cast<TMilliseconds>(TClock::now() - start);
        const bool progress = FReceived != receivedBefore;
        if (!connected) {
            connectWaited += waited;
            if (connectWaited >= FConnectTimeout)
                Fail(QStringLiteral("Connect timed out."));
        } else {
            readWaited = progress ? TMilliseconds{0} : readWaited + waited;
            if (readWaited >= FReadTimeout)
                Fail(QStringLiteral("Read timed out."));
        }
        // Also while data keeps trickling in, so that a slow answer cannot freeze the window.
        if (FWaitHook &&
            (!progress || TClock::now() - lastHook >= (connected ? DataStep : ConnectStep))) {
            FWaitHook();
            lastHook = TClock::now();
        }
    }
}

void THttpClient::TImpl::Hop(const QByteArray& url, const TAddress& address, bool freshConnection,
                             QByteArray& answer)
{
    FCurl.RenewEasy();
    Configure();
    CURL* easy = FCurl.Easy();
    QList<QByteArray> headers = {"Accept: text/html, */*", "Accept-Charset: UTF-8",
                                 "Accept-Encoding: identity", "User-Agent: Mozilla/5.0"};
    if (const QByteArray cookies = FCookies.Header(address); !cookies.isEmpty())
        headers.append("Cookie: " + cookies);
    FCurl.SetHeaders(headers);
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, freshConnection ? 1L : 0L);
    FAnswer = &answer;
    FAddress = &address;
    FStatusLine.clear();
    FConnected = false;

    if (const CURLMcode code = curl_multi_add_handle(FCurl.Multi(), easy); code != CURLM_OK)
        Fail(QString::fromUtf8(curl_multi_strerror(code)));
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
        Fail(QString::fromUtf8(detail));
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
        Fail(QStringLiteral("The HTTP client is already waiting for an answer."));
    impl.FBusy = true;
    struct TIdle
    {
        bool& busy;
        ~TIdle() { busy = false; }
    } idle{impl.FBusy};

    answer.clear();
    QByteArray current = url;
    for (int redirects = 0;;) {
        const TAddress address = ParseAddress(current);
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
        Fail(impl.FStatusLine.isEmpty() ? QStringLiteral("No HTTP answer")
                                        : QString::fromLatin1(impl.FStatusLine));
    }
}
