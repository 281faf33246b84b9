// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServiceClient.h"

#include "common/GetAndWait.h"
#include "po/TranslatableItem.h"
#include "translation/ExchangeError.h"
#include "translation/HttpClient.h"
#include "translation/WebExchange.h"

bool DecodeTranslationPage(const QByteArray& page, QString& translation)
{
    try {
        translation = TranslationOfAnswer(page);
        return true;
    } catch (const EExchangeError&) {
        return false;
    }
}

bool ClientTranslate(const QString& host, const QString& text, const char* source,
                     const char* destination, QString& translation, QString& why)
{
    THttpClient client;
    TTranslatableItem item(text, false);
    if (const std::optional<TExchangeFault> failure =
            TranslateAndWait(client, host, item, source, destination)) {
        why = failure->Message;
        return false;
    }
    translation = item.Translation();
    return true;
}
