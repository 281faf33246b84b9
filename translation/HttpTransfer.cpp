// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/HttpTransfer.h"

#include "translation/HttpClient.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <QDateTime>

namespace HttpTransfer {

[[noreturn]] void Fail(TExchangeFailure kind, const QString& message, int status, int retryAfter)
{
    throw EExchangeError(kind, message, status, retryAfter);
}

[[noreturn]] void FailOutOfMemory()
{
    Fail(TExchangeFailure::Other, QStringLiteral("Out of memory"));
}

[[noreturn]] void FailMulti(CURLMcode code)
{
    Fail(TExchangeFailure::Other, QString::fromUtf8(curl_multi_strerror(code)));
}

namespace {

// Which failure a transfer's result code stands for.
TExchangeFailure FailureOf(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return TExchangeFailure::HostNotFound;
    case CURLE_COULDNT_CONNECT:
        return TExchangeFailure::Refused;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return TExchangeFailure::Connection;
    case CURLE_PARTIAL_FILE:
        return TExchangeFailure::TruncatedAnswer;
    case CURLE_FILESIZE_EXCEEDED:
        return TExchangeFailure::AnswerTooLarge;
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

QString DeadlineMessage(const TTransfer& transfer)
{
    return QStringLiteral("The exchange took longer than %1 ms.")
        .arg(transfer.Limits.ExchangeDeadline);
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

size_t OnBody(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<TTransfer*>(self);
    // curl hands the body over in pieces of at most CURL_MAX_WRITE_SIZE bytes, so a piece's length
    // fits a qsizetype.
    const size_t bytes = size * count;
    // An endless body ends the attempt before it can fill the memory.
    if (transfer->Answer.size() + qsizetype(bytes) > transfer->Limits.AnswerLimit) {
        transfer->TooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    transfer->Answer.append(data, qsizetype(bytes));
    transfer->LastPiece = TClock::now();
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<TTransfer*>(self);
    // One header line at a time, at most CURL_MAX_HTTP_HEADER bytes.
    const size_t bytes = size * count;
    const QByteArray line = QByteArray(data, qsizetype(bytes)).trimmed();
    transfer->LastPiece = TClock::now();
    if (line.startsWith("HTTP/")) {
        transfer->StatusLine = line;
        transfer->RetryAfter.clear();
    } else {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed();
        if (colon > 0 && name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            transfer->Cookies.Store(line.mid(colon + 1).trimmed(), transfer->Address,
                                    std::time(nullptr));
        else if (colon > 0 && name.compare("Retry-After", Qt::CaseInsensitive) == 0)
            transfer->RetryAfter = line.mid(colon + 1).trimmed();
    }
    return bytes;
}

// The connection stands (a kept one at once) and the request is about to go: from now on the
// answer's pieces are timed.
int OnConnected(void* self, char*, char*, int, int)
{
    auto* transfer = static_cast<TTransfer*>(self);
    transfer->Connected = true;
    transfer->LastPiece = TClock::now();
    return CURL_PREREQFUNC_OK;
}

void Configure(TTransfer& transfer)
{
    CURL* easy = transfer.Easy.get();
    curl_easy_setopt(easy, CURLOPT_SHARE, transfer.Share.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.Error);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, transfer.CloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, transfer.CloseSocketData);
    // SIGPIPE is ignored once for the process (InitialiseCurl), so curl need not install and
    // restore a handler around every transfer step; its resolver runs on a thread and sets no
    // alarm.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, not by curl: the 15th in a row fails the GET
    // (TooManyRedirects) without being followed, and a 304 fails even when it carries a
    // Location.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy also keeps curl from taking one from the environment.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    // The handle serves GET after GET: no TLS session is resumed on a later connection.
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &OnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
    // A body announced larger than the limit is refused before it comes.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer.Limits.AnswerLimit));
}

} // namespace

void StartHop(TTransfer& transfer, const QByteArray& url, CURLM* multi)
{
    transfer.Address = ParseAddress(url);
    // Every hop gets what is left of its GET's deadline, so that a chain of redirects cannot
    // stretch it.
    const auto left = std::chrono::duration_cast<TMilliseconds>(transfer.Deadline - TClock::now());
    if (left.count() <= 0)
        Fail(TExchangeFailure::Timeout, DeadlineMessage(transfer));
    transfer.RenewEasy();
    Configure(transfer);
    curl_easy_setopt(transfer.Easy.get(), CURLOPT_CONNECTTIMEOUT_MS,
                     long(transfer.Limits.ConnectTimeout));
    curl_easy_setopt(transfer.Easy.get(), CURLOPT_TIMEOUT_MS, long(left.count()));
    transfer.ConnectEndsFirst = transfer.Limits.ConnectTimeout < left.count();
    QList<QByteArray> headers = {"Accept: text/html, */*", "Accept-Charset: UTF-8",
                                 "Accept-Encoding: identity", "User-Agent: Mozilla/5.0"};
    if (const QByteArray cookies = transfer.Cookies.Header(transfer.Address, std::time(nullptr));
        !cookies.isEmpty())
        headers.append("Cookie: " + cookies);
    transfer.SetHeaders(headers);
    curl_easy_setopt(transfer.Easy.get(), CURLOPT_URL, url.constData());
    transfer.StatusLine.clear();
    transfer.RetryAfter.clear();
    transfer.Connected = false;
    transfer.Attach(multi);
}

bool EndHop(TTransfer& transfer, CURLcode result, CURLM* multi)
{
    transfer.Detach();
    if (transfer.TooLarge)
        Fail(TExchangeFailure::AnswerTooLarge,
             QStringLiteral("The answer is larger than %1 bytes").arg(transfer.Limits.AnswerLimit));
    // Both of curl's time-outs end a hop alike; which one it was decides the words.
    if (result == CURLE_OPERATION_TIMEDOUT)
        Fail(TExchangeFailure::Timeout, !transfer.Connected && transfer.ConnectEndsFirst
                                            ? QStringLiteral("Connect timed out.")
                                            : DeadlineMessage(transfer));
    if (result != CURLE_OK) {
        const char* detail = transfer.Error[0] ? transfer.Error : curl_easy_strerror(result);
        Fail(FailureOf(result), QString::fromUtf8(detail));
    }
    CURL* easy = transfer.Easy.get();
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status < 300) {
        if (status == 204)
            transfer.Answer.clear();
        return true;
    }
    // curl resolves a relative Location against the current address.
    const char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (status >= 300 && status < 400 && status != 304 && location) {
        transfer.Answer.clear();
        if (++transfer.Redirects == THttpClient::RedirectLimit)
            Fail(TExchangeFailure::TooManyRedirects,
                 QStringLiteral("%1 redirects in a row").arg(THttpClient::RedirectLimit));
        // Copied: the easy handle that holds it is replaced for the next hop.
        StartHop(transfer, QByteArray(location), multi);
        return false;
    }
    if (transfer.StatusLine.isEmpty())
        Fail(TExchangeFailure::BadAnswer, QStringLiteral("No HTTP answer"));
    // The precise clock, as the page's own: time() reads a coarse one that may still be in
    // the second before, which would make the pause a second longer than the page asked.
    const int retryAfter =
        status == 429 || status == 503
            ? RetryAfterMilliseconds(transfer.RetryAfter,
                                     std::time_t(QDateTime::currentSecsSinceEpoch()))
            : 0;
    Fail(TExchangeFailure::HttpStatus, QString::fromLatin1(transfer.StatusLine), int(status),
         retryAfter);
}

} // namespace HttpTransfer

int RetryAfterMilliseconds(const QByteArray& value, std::time_t now)
{
    constexpr qint64 Longest = THttpClient::LongestRetryAfter / 1000;
    if (value.isEmpty())
        return 0;
    qint64 seconds = 0;
    bool number = false;
    const qint64 given = value.toLongLong(&number);
    if (number) {
        seconds = given;
    } else {
        // curl reads the three date forms HTTP allows.
        const std::time_t date = curl_getdate(value.constData(), nullptr);
        if (date == -1)
            return 0;
        seconds = qint64(date) - qint64(now);
    }
    return int(std::clamp<qint64>(seconds, 0, Longest) * 1000);
}
