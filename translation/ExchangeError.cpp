// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/ExchangeError.h"

#include <QCoreApplication>

// Turns the kind of a failed exchange into a short text for the user, looked up in the
// "ExchangeError" translation context at the time of the call. The status matters for HttpStatus
// alone and is ignored for the other kinds. Each text is a literal inside its translate call,
// which lets Qt's lupdate tool collect it for the catalogues; a text passed in through a variable
// would not be found.
QString ExchangeFailureText(TExchangeFailure kind, int status)
{
    // There is no default label, so a compiler that checks switches over enumerations can warn
    // when a new kind has no case here.
    switch (kind) {
    case TExchangeFailure::Connection:
        return QCoreApplication::translate("ExchangeError", "connection failed");
    case TExchangeFailure::Timeout:
        return QCoreApplication::translate("ExchangeError", "time-out");
    case TExchangeFailure::Tls:
        return QCoreApplication::translate("ExchangeError", "secure connection failed");
    case TExchangeFailure::HttpStatus:
        // The number goes in after the lookup, so a translation can place %1 where its language
        // needs it. Untranslated, status 404 gives "HTTP status 404".
        return QCoreApplication::translate("ExchangeError", "HTTP status %1").arg(status);
    case TExchangeFailure::TooManyRedirects:
        return QCoreApplication::translate("ExchangeError", "too many redirects");
    case TExchangeFailure::BadAddress:
        return QCoreApplication::translate("ExchangeError", "address not allowed");
    case TExchangeFailure::BadAnswer:
        return QCoreApplication::translate("ExchangeError", "not an HTTP answer");
    case TExchangeFailure::NoTranslation:
        return QCoreApplication::translate("ExchangeError", "no translation in the page");
    case TExchangeFailure::BadEscape:
        return QCoreApplication::translate("ExchangeError", "bad escape in the translation");
    case TExchangeFailure::BadEntity:
        return QCoreApplication::translate("ExchangeError",
                                           "bad character reference in the translation");
    case TExchangeFailure::BadEncoding:
        return QCoreApplication::translate("ExchangeError", "translation is not UTF-8");
    case TExchangeFailure::NulCharacter:
        return QCoreApplication::translate("ExchangeError", "translation holds a NUL character");
    case TExchangeFailure::Refused:
        return QCoreApplication::translate("ExchangeError", "connection refused");
    case TExchangeFailure::HostNotFound:
        return QCoreApplication::translate("ExchangeError", "host not found");
    case TExchangeFailure::EmptyAnswer:
        return QCoreApplication::translate("ExchangeError", "empty answer");
    case TExchangeFailure::UnclosedTranslation:
        return QCoreApplication::translate("ExchangeError", "translation not closed in the page");
    case TExchangeFailure::TruncatedAnswer:
        return QCoreApplication::translate("ExchangeError", "answer cut short");
    case TExchangeFailure::EmptyTranslation:
        return QCoreApplication::translate("ExchangeError", "empty translation");
    case TExchangeFailure::AnswerTooLarge:
        return QCoreApplication::translate("ExchangeError", "answer too large");
    case TExchangeFailure::Stopped:
        return QCoreApplication::translate("ExchangeError", "stopped");
    case TExchangeFailure::Other:
        // Leaves the switch for the general text below, which also serves a value that matches no
        // case, so every path returns a text.
        break;
    }
    return QCoreApplication::translate("ExchangeError", "exchange failed");
}
