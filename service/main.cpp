// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Errors.h"
#include "base/InterfaceTranslation.h"
#include "base/Version.h"
#include "service/ApertiumEngine.h"
#include "service/AutoEngine.h"
#include "service/ConnectionWatch.h"
#include "service/LibreTranslateEngine.h"
#include "service/PseudoEngine.h"
#include "service/ServiceHttpServer.h"
#include "service/ServiceListener.h"
#include "service/ServiceLog.h"
#include "service/ServiceOptions.h"
#include "service/TranslationServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <QCoreApplication>
#include <QHostAddress>
#include <signal.h>
#include <thread>

namespace {
// How long a client may take to send a request's headers, from its connection or its last
// answer.
constexpr int HeaderTimeoutMs = 5000;
// What a request under way gets beyond --timeout to be answered when the service stops.
constexpr int StopMarginMs = 5000;

std::unique_ptr<TEngine> CreateEngine(const TServiceOptions& options, QString& problem)
{
    const int pipelines = options.Pipelines > 0
                              ? options.Pipelines
                              : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    switch (options.Engine) {
    case TServiceOptions::TEngineKind::Pseudo:
        return std::make_unique<TPseudoEngine>();
    case TServiceOptions::TEngineKind::Apertium:
        return TApertiumEngine::Discover(options.EngineTimeoutMs, pipelines, problem);
    case TServiceOptions::TEngineKind::Auto: {
        QString apertiumProblem;
        auto apertium =
            TApertiumEngine::Discover(options.EngineTimeoutMs, pipelines, apertiumProblem);
        if (!apertium)
            LogLine(QStringLiteral("apertium not used: %1").arg(apertiumProblem));
        return std::make_unique<TAutoEngine>(std::move(apertium));
    }
    case TServiceOptions::TEngineKind::LibreTranslate: {
        // Read once and taken out of the environment, so no child process inherits it.
        const QString key = qEnvironmentVariable(LibreTranslateKeyVariable);
        qunsetenv(LibreTranslateKeyVariable);
        return std::make_unique<TLibreTranslateEngine>(options.LibreTranslateBase, key,
                                                       options.EngineTimeoutMs);
    }
    }
    return nullptr;
}

void Print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// --list-pairs: what each engine offers, whichever --engine says. Starts no pipeline.
int ListPairs(const TServiceOptions& options)
{
    QString problem;
    const auto apertium = TApertiumEngine::Discover(options.EngineTimeoutMs, 1, problem);
    QString text;
    if (apertium)
        for (const QString& pair : apertium->OfferedPairs())
            text += QStringLiteral("apertium %1 %2\n")
                        .arg(pair,
                             apertium->ModeFor(pair.section(u'|', 0, 0), pair.section(u'|', 1, 1)));
    else
        text += QStringLiteral("# apertium offers none: %1\n").arg(problem);
    text += QStringLiteral("pseudo *|* every pair of the language table\n"
                           "libretranslate *|* what its server offers (not asked here)\n");
    Print(stdout, text);
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    // SIGINT and SIGTERM are taken by one watcher thread with sigwait, which may call the
    // server's stop(); a signal handler could not. Blocked before any thread starts, so every
    // thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that closes its connection early must not end the service.
    signal(SIGPIPE, SIG_IGN);

    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillbridge-service"));
    QCoreApplication::setApplicationVersion(QuillbridgePackageVersion());
    // The help and the errors on the terminal; what the service sends to a client stays English.
    InstallInterfaceTranslation();

    const TOptionsResult parsed = ParseServiceOptions(QCoreApplication::arguments());
    if (parsed.Exit) {
        Print(parsed.ExitCode == 0 ? stdout : stderr, parsed.Message);
        return parsed.ExitCode;
    }
    const TServiceOptions& options = parsed.Options;
    if (options.ListPairs)
        return ListPairs(options);

    // Bound before the engine starts (Apertium's discovery may take a while), so that a taken
    // port is told at once.
    TServiceHttpServer server;
    int port = 0;
    try {
        port = BindListener(server, options.ListenHost, options.ListenPort);
    } catch (const EQuillbridgeError& error) {
        Print(stderr, QStringLiteral("quillbridge-service: %1\n").arg(error.Message()));
        return 1;
    }
    QString problem;
    const std::unique_ptr<TEngine> engine = CreateEngine(options, problem);
    if (!engine) {
        Print(stderr, QStringLiteral("quillbridge-service: %1\n").arg(problem));
        return 1;
    }
    LogLine(QStringLiteral("engine %1: %2").arg(engine->Name(), engine->Describe()));

    // The longest an engine may take, and time to write the answer.
    const std::chrono::milliseconds stopTime(options.EngineTimeoutMs + StopMarginMs);
    TConnectionWatch watch(port, std::chrono::milliseconds(HeaderTimeoutMs), stopTime);
    ConfigureTranslationServer(server, *engine, options.MaxTextBytes, watch);
    const QHostAddress address(options.ListenHost);
    if (!address.isLoopback() && options.ListenHost != u"localhost")
        LogLine(QStringLiteral("warning: listening on %1, which is not loopback; the service has "
                               "no authentication")
                    .arg(options.ListenHost));
    const QString shownAddress = ShownAddress(options.ListenHost, port);
    Print(stdout, QStringLiteral("listening on %1\n").arg(shownAddress));
    LogLine(QStringLiteral("listening on %1").arg(shownAddress));

    // The watcher stops the server once it runs: httplib's stop() does nothing before, and the
    // server makes its task queue right after it has begun to run, which tells the moment.
    std::mutex stateMutex;
    std::condition_variable stateChanged;
    bool running = false;
    bool listenEnded = false;
    std::atomic<bool> signalled = false;
    server.new_task_queue = [makeQueue = server.new_task_queue, &stateMutex, &stateChanged,
                             &running] {
        {
            const std::lock_guard lock(stateMutex);
            running = true;
        }
        stateChanged.notify_all();
        return makeQueue();
    };
    std::thread watcher([&server, &watch, &stopSignals, &stateMutex, &stateChanged, &running,
                         &listenEnded, &signalled, stopTime] {
        int signalNumber = 0;
        sigwait(&stopSignals, &signalNumber);
        signalled = true;
        // Requests under way are answered; idle and half-sent connections end now.
        watch.StopAll();
        std::unique_lock lock(stateMutex);
        if (!listenEnded)
            LogLine(QStringLiteral("stopping on %1: requests under way are answered within %2 ms")
                        .arg(signalNumber == SIGINT ? u"SIGINT" : u"SIGTERM")
                        .arg(stopTime.count()));
        // A signal that comes right after the bind waits for the server to run rather than being
        // lost.
        stateChanged.wait(lock, [&] { return running || listenEnded; });
        if (!listenEnded) {
            lock.unlock();
            server.stop();
        }
    });
    const bool listened = server.listen_after_bind();
    {
        const std::lock_guard lock(stateMutex);
        listenEnded = true;
    }
    stateChanged.notify_all();
    // When listening ended for another reason, the watcher still waits: wake it. SIGTERM is
    // blocked in every thread and taken by the watcher's sigwait, so it ends nothing.
    if (!signalled)
        // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
        pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    LogLine(QStringLiteral("stopped"));
    return listened ? 0 : 1;
}
