// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/ExchangeError.h"

QString ExchangeFailureText(TExchangeFailure kind, int status)
{
    switch (kind) {
    case TExchangeFailure::Connection:
        return QStringLiteral("connection failed");
    case TExchangeFailure::Timeout:
        return QStringLiteral("time-out");
    case TExchangeFailure::Tls:
        return QStringLiteral("secure connection failed");
    case TExchangeFailure::HttpStatus:
        return QStringLiteral("HTTP status %1").arg(status);
    case TExchangeFailure::TooManyRedirects:
        return QStringLiteral("too many redirects");
    case TExchangeFailure::BadAddress:
        return QStringLiteral("address not allowed");
    case TExchangeFailure::BadAnswer:
        return QStringLiteral("not an HTTP answer");
    case TExchangeFailure::NoTranslation:
        return QStringLiteral("no translation in the page");
    case TExchangeFailure::BadEscape:
        return QStringLiteral("bad escape in the translation");
    case TExchangeFailure::BadEntity:
        return QStringLiteral("bad character reference in the translation");
    case TExchangeFailure::BadEncoding:
        return QStringLiteral("translation is not UTF-8");
    case TExchangeFailure::NulCharacter:
        return QStringLiteral("translation holds a NUL character");
    case TExchangeFailure::Refused:
        return QStringLiteral("connection refused");
    case TExchangeFailure::HostNotFound:
        return QStringLiteral("host not found");
    case TExchangeFailure::EmptyAnswer:
        return QStringLiteral("empty answer");
    case TExchangeFailure::UnclosedTranslation:
        return QStringLiteral("translation not closed in the page");
    case TExchangeFailure::TruncatedAnswer:
        return QStringLiteral("answer cut short");
    case TExchangeFailure::EmptyTranslation:
        return QStringLiteral("empty translation");
    case TExchangeFailure::AnswerTooLarge:
        return QStringLiteral("answer too large");
    case TExchangeFailure::Stopped:
        return QStringLiteral("stopped");
    case TExchangeFailure::Other:
        break;
    }
    return QStringLiteral("exchange failed");
}
