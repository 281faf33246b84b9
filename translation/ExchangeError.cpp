#include "translation/ExchangeError.h"

QString ExchangeFailureText(TExchangeFailure kind, int status)
{
    switch (kind) {
    case TExchangeFailure::Connection:
        return QStringLiteral("connection refused or failed");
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
    case TExchangeFailure::Other:
        break;
    }
    return QStringLiteral("exchange failed");
}
