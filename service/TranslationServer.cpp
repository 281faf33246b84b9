// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/TranslationServer.h"

#include "base/PageProtocol.h"
#include "service/ConnectionWatch.h"
#include "service/PairsList.h"
#include "service/ServiceError.h"
#include "service/ServiceLog.h"
#include "service/TranslateRequest.h"
#include "service/TranslationPage.h"

#include <httplib.h>

namespace {
const char EngineHeader[] = "X-Translation-Engine";
const char PairHeader[] = "X-Translation-Pair";

// What a client gets for a path that the service does not answer.
QString NotFoundReason()
{
    return QStringLiteral("not found: this service answers GET /translate_t and GET %1 only")
        .arg(QLatin1StringView(PagePairsPath));
}

void SetReason(httplib::Response& response, int status, const QString& reason)
{
    response.status = status;
    response.set_content(reason.toStdString() + '\n', "text/plain; charset=utf-8");
}
} // namespace

void ConfigureTranslationServer(httplib::Server& server, TEngine& engine, qsizetype maxTextBytes,
                                TConnectionWatch& watch)
{
    server.new_task_queue = [] { return new httplib::ThreadPool(ServerWorkers); };
    server.set_read_timeout(5, 0);
    server.set_keep_alive_timeout(3);
    server.set_pre_routing_handler([&watch](const httplib::Request& request, httplib::Response&) {
        watch.RequestStarted(request.remote_addr, request.remote_port);
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Get("/translate_t", [&engine, maxTextBytes](const httplib::Request& request,
                                                       httplib::Response& response) {
        try {
            const TTranslateRequest parsed = ParseTranslateRequest(request, maxTextBytes);
            response.set_header(PairHeader,
                                (parsed.Source + u'|' + parsed.Destination).toStdString());
            if (!engine.Offers(parsed.Source, parsed.Destination))
                throw EServiceError(400,
                                    QStringLiteral("language pair %1|%2 is not offered by %3")
                                        .arg(parsed.Source, parsed.Destination, engine.Name()));
            const QString translation =
                engine.Translate(parsed.Text, parsed.Source, parsed.Destination);
            const TEngine::TChoice choice = engine.ChoiceFor(parsed.Source, parsed.Destination);
            response.set_header(EngineHeader, choice.Engine.toStdString());
            response.set_content(
                WriteTranslationPage(translation, choice.Engine, choice.Reason).toStdString(),
                "text/html; charset=utf-8");
        } catch (const EServiceError& error) {
            SetReason(response, error.Status(), error.Message());
        } catch (const std::exception& error) {
            SetReason(response, 500,
                      QStringLiteral("internal error: %1").arg(QString::fromUtf8(error.what())));
        }
    });

    // The pairs and their engines, so that a client can tell before a run which languages get
    // a real translation. The list is fixed once the engine has started.
    server.Get(PagePairsPath, [&engine](const httplib::Request&, httplib::Response& response) {
        const QByteArray list = WritePairsList(engine.Pairs());
        response.set_content(list.constData(), static_cast<std::size_t>(list.size()),
                             "text/plain; charset=utf-8");
    });

    // Answers that no handler wrote (unknown path, a request line over the library's limit)
    // still get their short reason.
    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            if (!response.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            QString reason;
            switch (response.status) {
            case 404:
                reason = NotFoundReason();
                break;
            case 414:
                reason = QStringLiteral("request line too long: the limit is 8192 bytes");
                break;
            default:
                reason = QStringLiteral("request refused");
            }
            SetReason(response, response.status, reason);
            return httplib::Server::HandlerResponse::Handled;
        }));

    // The text of a request is the user's catalogue: only its size goes into the log. The path
    // comes percent-decoded from the library and goes back encoded, so that no client can
    // write a line break or a terminal control into the log.
    server.set_logger([&watch](const httplib::Request& request, const httplib::Response& response) {
        watch.RequestEnded(request.remote_addr, request.remote_port);
        // A request that never came whole (cut off, or closed for its slowness) has no fields.
        QString line =
            QStringLiteral("%1 %2 %3")
                .arg(request.remote_addr.empty() ? QStringLiteral("-")
                                                 : QString::fromStdString(request.remote_addr),
                     request.method.empty() ? QStringLiteral("-")
                                            : QString::fromStdString(request.method),
                     QString::fromLatin1(
                         QByteArray::fromStdString(request.path).left(100).toPercentEncoding("/")));
        if (response.has_header(PairHeader))
            line += u' ' + QString::fromStdString(response.get_header_value(PairHeader));
        line += QStringLiteral(" -> %1").arg(response.status);
        if (response.status >= 400)
            line += u' ' + QString::fromStdString(response.body).trimmed();
        else if (response.has_header(EngineHeader))
            line += QStringLiteral(" (%1, %2 bytes)")
                        .arg(QString::fromStdString(response.get_header_value(EngineHeader)))
                        .arg(response.body.size());
        LogLine(line);
    });
}
