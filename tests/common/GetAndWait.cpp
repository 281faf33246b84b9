// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/GetAndWait.h"

#include "translation/WebExchange.h"

#include <QEventLoop>

namespace {

// Runs a nested loop until ended is set; done functions call quit.
void RunUntil(QEventLoop& loop, const bool& ended)
{
    // The done function may already have run inside the call that started the GET. A quit before
    // exec has no effect, so entering the loop then would wait for a second quit that never comes.
    if (!ended)
        loop.exec();
}

} // namespace

THttpClient::TFinishedGet GetAndWait(THttpClient& client, const QByteArray& url)
{
    QEventLoop loop;
    bool ended = false;
    THttpClient::TFinishedGet result;
    // The lambda holds references to this frame's locals, so the frame must outlive the GET;
    // RunUntil below keeps it waiting.
    client.StartGet(url, [&](THttpClient::TFinishedGet finished) {
        result = std::move(finished);
        ended = true;
        loop.quit();
    });
    RunUntil(loop, ended);
    return result;
}

std::optional<TExchangeFault> TranslateAndWait(THttpClient& client, const QString& host,
                                               TTranslatableItem& item,
                                               const QByteArray& sourceCode,
                                               const QByteArray& destinationCode,
                                               QByteArray* answer)
{
    QEventLoop loop;
    bool ended = false;
    THttpClient::TFinishedGet result;
    StartTranslation(client, host, item, sourceCode, destinationCode,
                     [&](THttpClient::TFinishedGet finished) {
                         result = std::move(finished);
                         // Set as well as quitting, for an exchange that ends before RunUntil is
                         // reached.
                         ended = true;
                         loop.quit();
                     });
    RunUntil(loop, ended);
    // Filled before the result is judged, so a test can read the body even when a fault is
    // returned.
    if (answer)
        *answer = result.Answer;
    return FinishTranslation(item, result);
}
