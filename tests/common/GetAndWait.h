// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/TranslatableItem.h"
#include "translation/HttpClient.h"

#include <optional>
#include <QByteArray>
#include <QString>

// The event-driven client used one GET at a time, as a test wants it: each call starts its GET
// and runs a nested event loop until the GET has ended.

THttpClient::TFinishedGet GetAndWait(THttpClient& client, const QByteArray& url);

// One exchange for item through the translation page at host (StartTranslation, then
// FinishTranslation): its failure, or nullopt with the translation stored in item. answer, when
// given, receives the final answer's body.
std::optional<TExchangeFault> TranslateAndWait(THttpClient& client, const QString& host,
                                               TTranslatableItem& item,
                                               const QByteArray& sourceCode = "en",
                                               const QByteArray& destinationCode = "de",
                                               QByteArray* answer = nullptr);
