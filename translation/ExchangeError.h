// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Errors.h"

// Why a web exchange failed, so that a front end can say it in plain words and the batch can
// count the failures by cause.
enum class TExchangeFailure
{
    // Reset or closed before an answer.
    Connection,
    // No connection, or no further piece of the answer, within the time allowed; or the whole
    // exchange took longer than its deadline.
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
    // The decoded translation holds a NUL character, which no PO string can carry.
    NulCharacter,
    // Anything else: out of memory, a library that cannot start, a nested exchange.
    Other,
    // Nothing listens at the address.
    Refused,
    // The host name does not resolve.
    HostNotFound,
    // A success without a body (204, or an empty one).
    EmptyAnswer,
    // The marker's script string never closes: the page was cut or is not the translation page.
    UnclosedTranslation,
    // The connection closed before the body its framing announced had come.
    TruncatedAnswer,
    // The page's translation is empty.
    EmptyTranslation,
    // The answer grew beyond the size allowed.
    AnswerTooLarge,
    // The run was stopped while the exchange waited.
    Stopped,
};

// One failed exchange as it reaches the front ends: its kind, the status code for HttpStatus
// (0 otherwise), the message of curl or of the page, and how long the server asked to be left
// alone (a 429 or 503 with Retry-After, ms; 0 when it did not say).
struct TExchangeFault
{
    TExchangeFailure Kind = TExchangeFailure::Other;
    int Status = 0;
    QString Message;
    int RetryAfter = 0;
};

// A failed web exchange with its kind and, for HttpStatus, the status code (0 otherwise). The
// run swallows it and tries the same item again. retryAfter: how long the server asked to be
// left alone (a 429 or 503 with Retry-After), in milliseconds, 0 when it did not say.
class EExchangeError : public EQuillbridgeError
{
public:
    EExchangeError(TExchangeFailure kind, QString message, int status = 0, int retryAfter = 0)
        : EQuillbridgeError(std::move(message)), FKind(kind), FStatus(status),
          FRetryAfter(retryAfter)
    {
    }
    explicit EExchangeError(const TExchangeFault& fault)
        : EExchangeError(fault.Kind, fault.Message, fault.Status, fault.RetryAfter)
    {
    }
    TExchangeFailure Kind() const noexcept { return FKind; }
    int Status() const noexcept { return FStatus; }
    int RetryAfter() const noexcept { return FRetryAfter; }
    TExchangeFault Fault() const { return {FKind, FStatus, Message(), FRetryAfter}; }

private:
    TExchangeFailure FKind;
    int FStatus;
    int FRetryAfter;
};

// A short text for the user that says why an exchange failed ("HTTP status 503", "time-out"),
// lower case so that it fits into a sentence or a summary line. status counts only for
// HttpStatus.
QString ExchangeFailureText(TExchangeFailure kind, int status = 0);
