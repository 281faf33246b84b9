#pragma once

#include "base/Errors.h"

// Why a web exchange failed, so that a front end can say it in plain words and the batch can
// count the failures by cause.
enum class TExchangeFailure
{
    // Refused, reset or closed before an answer, or the host name did not resolve.
    Connection,
    // No connection, or no further piece of the answer, within the time allowed.
    Timeout,
    // The secure connection failed: an untrusted certificate, a wrong host name, a handshake.
    Tls,
    // A final answer whose status is not a success; the code is the failure's Status().
    HttpStatus,
    // A redirect chain that reached the limit.
    TooManyRedirects,
    // An address that is not http or https, or that does not parse.
    BadAddress,
    // The server answered with something that is not HTTP.
    BadAnswer,
    // The page carries no translation marker.
    NoTranslation,
    // An escape in the translation's script string that stands for no byte.
    BadEscape,
    // An ampersand in the translation that starts no known character reference.
    BadEntity,
    // The translation's bytes are not UTF-8.
    BadEncoding,
    // Anything else: out of memory, a library that cannot start, a nested exchange.
    Other,
};

// A failed web exchange with its kind and, for HttpStatus, the status code (0 otherwise). The
// run swallows it and tries the same item again.
class EExchangeError : public EQuillbridgeError
{
public:
    EExchangeError(TExchangeFailure kind, QString message, int status = 0)
        : EQuillbridgeError(std::move(message)), FKind(kind), FStatus(status)
    {
    }
    TExchangeFailure Kind() const noexcept { return FKind; }
    int Status() const noexcept { return FStatus; }

private:
    TExchangeFailure FKind;
    int FStatus;
};

// A short text for the user that says why an exchange failed ("HTTP status 503", "time-out"),
// lower case so that it fits into a sentence or a summary line. status counts only for
// HttpStatus.
QString ExchangeFailureText(TExchangeFailure kind, int status = 0);
