// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The session's front end with plain values in place of widgets, and the helpers that the run
// tests share.

#include "base/Languages.h"
#include "common/LineLists.h"
#include "common/ScriptedHttpServer.h"
#include "common/TranslationRequests.h"
#include "session/Session.h"

#include <functional>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// The front end of a session with plain values in place of widgets.
class TTestHost : public TSessionHost
{
public:
    TLineList Source;
    bool UntranslatedOnlyOption = false;
    bool IntelligentOption = true;
    int SourceOrdinal = DefaultSourceLanguage;
    int DestinationOrdinal = DefaultDestinationLanguage;
    int RequestsAtOnceOption = 1;
    bool MarkFuzzyOption = false;
    // The translation memory is left out unless a test wants it (and names its database).
    TMemoryOptions MemoryOption = [] {
        TMemoryOptions memory;
        memory.Use = false;
        memory.LearnOnSave = false;
        return memory;
    }();
    QStringList MemoryProblems;
    bool TranslateState = true;
    bool StopState = false;

    // The progress as a bar would show it: its maximum in entries, set once per run, the position,
    // a step for every entry finished, and the estimate after each report (empty at the end).
    int Maximum = -1;
    int MaximumCalls = 0;
    int Position = 0;
    int Steps = 0;
    QStringList Estimates;
    TRunProgress LastProgress;
    // Called every few milliseconds while a run goes on (TranslateToEnd), as the user's clicks
    // would come: the events of the thread are handled meanwhile.
    std::function<void()> DuringRun;

    QStringList Destination;
    bool SaveEnabled = false;
    int DestinationCalls = 0;
    int AbortedNotices = 0;
    QStringList Engines;
    // Every text of the run's failure line, the empty one after a success too.
    QStringList Failures;
    QList<TAttemptFailure> AttemptFailures;
    QStringList RunEnds;
    // Every list of pairs the host was shown.
    QList<TEnginePairs> EnginePairsShown;

    void LoadSourceLines(TLineList lines) override { Source = std::move(lines); }
    TLineList SourceLines() override { return Source; }
    TUtf8Lines SourceText() override { return ToUtf8Lines(Source); }
    TLineList DestinationLines() override { return Lines(Destination); }
    void ClearDestination() override { Destination.clear(); }
    void RefillDestination(const std::function<void(TLineSink&)>& assemble) override
    {
        TLineList lines;
        assemble(lines);
        Destination = LinesOf(lines);
        ++DestinationCalls;
    }
    std::optional<QString> AskSaveFileName(const QString&) override { return std::nullopt; }
    TRunOptions Options() override
    {
        TRunOptions options{UntranslatedOnlyOption, IntelligentOption,    SourceOrdinal,
                            DestinationOrdinal,     RequestsAtOnceOption, MarkFuzzyOption};
        options.Memory = MemoryOption;
        return options;
    }
    void ShowCommands(const TCommandStates& commands) override
    {
        TranslateState = commands.Translate;
        StopState = commands.Stop;
        SaveEnabled = commands.SaveDestination;
    }
    void ShowProgress(const TRunProgress& progress) override
    {
        if (!FInRun) {
            FInRun = true;
            Maximum = progress.Entries;
            ++MaximumCalls;
            Position = progress.EntriesDone;
        } else if (progress.Entries == 0 && progress.EntriesDone == 0 &&
                   progress.Estimate.isEmpty()) {
            FInRun = false;
            Position = 0;
            Estimates.append(QString());
        } else {
            Steps += progress.EntriesDone - Position;
            Position = progress.EntriesDone;
            Estimates.append(progress.Estimate);
            LastProgress = progress;
        }
    }
    void ShowNotice(const QString& text) override
    {
        QCOMPARE(text, u"Operation aborted"_s);
        ++AbortedNotices;
    }
    void ShowEngine(const QString& text) override { Engines << text; }
    void ShowAttemptFailure(const std::optional<TAttemptFailure>& failure) override
    {
        if (failure)
            AttemptFailures.append(*failure);
        Failures << (failure ? NextAttemptText(FServiceHost, failure->Fault, failure->Pause)
                             : QString());
    }
    void ShowRunEnd(const QString& summary) override { RunEnds << summary; }
    void ShowMemoryProblems(const QStringList& problems) override { MemoryProblems << problems; }
    void ShowEnginePairs(const TEnginePairs& pairs) override { EnginePairsShown << pairs; }

    // The address the failure line names.
    void SetServiceHost(const QString& host) { FServiceHost = host; }

private:
    bool FInRun = false;
    QString FServiceHost;
};

// Short time-outs, so that a test that goes wrong ends soon.
inline TExchangeLimits ShortLimits(int milliseconds = 2000)
{
    TExchangeLimits limits;
    limits.ConnectTimeout = milliseconds;
    limits.ReadTimeout = milliseconds;
    return limits;
}

// Handles the thread's events until the session's run has ended, calling host.DuringRun every
// few milliseconds meanwhile. A run that has not ended within two minutes fails the test.
inline void WaitForRunEnd(TQuillbridgeSession& session, TTestHost& host)
{
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (session.Run().IsRunning() && host.DuringRun)
            host.DuringRun();
        if (!session.Run().IsRunning())
            loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    bool tooLong = false;
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        tooLong = true;
        loop.quit();
    });
    tick.start();
    guard.start(120000);
    if (session.Run().IsRunning())
        loop.exec();
    QVERIFY2(!tooLong, "the run did not end");
}

// How many the counts hold of the reason whose text is text, or of every reason.
inline int CountOf(const QMap<TRunReason, int>& counts, const QString& text = QString())
{
    int count = 0;
    for (auto reason = counts.cbegin(); reason != counts.cend(); ++reason)
        if (text.isEmpty() || reason.key().Text() == text)
            count += reason.value();
    return count;
}

// Translate, then the events until the run has ended; false when Translate did not start one.
inline bool TranslateToEnd(TQuillbridgeSession& session, TTestHost& host)
{
    if (!session.actTranslateExecute())
        return false;
    WaitForRunEnd(session, host);
    return !session.Run().IsRunning();
}

inline TScriptedReply Delayed(TScriptedReply reply, int milliseconds)
{
    reply.parts.first().delayMs = milliseconds;
    return reply;
}

inline QStringList RequestedTexts(const TScriptedHttpServer& server)
{
    QStringList texts;
    for (const QByteArray& request : server.Requests())
        texts.append(RequestedText(request));
    return texts;
}

// The time every test run says in its destination's PO-Revision-Date.
inline QDateTime RunTime()
{
    return QDateTime(QDate(2024, 5, 1), QTime(14, 3), Qt::OffsetFromUTC, 7200);
}

// The fixed time of the run, so that two destinations compare.
inline void UseFixedClock(TTranslationRun& run)
{
    run.SetClock(RunTime);
}

// The destination's header fields, at RunTime, made of a source header that has a Content-Type
// field alone, for Afrikaans (the test host's destination).
inline const QStringList AfrikaansHeaderFields = {
    u"\"PO-Revision-Date: 2024-05-01 14:03+0200\\n\""_s, u"\"Language: af\\n\""_s,
    u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s,
    u"\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\""_s};

inline const QStringList ThreeMessages = {
    u"msgid \"Alpha\""_s, u"msgstr \"\""_s, QString(),
    u"msgid \"Beta\""_s,  u"msgstr \"\""_s, QString(),
    u"msgid \"Gamma\""_s, u"msgstr \"\""_s,
};

// Every request fails with 503 but the one for "Beta." (as the intelligent mode sends it).
inline TScriptedReply BetaAloneAnswered(const QByteArray& request)
{
    return RequestedText(request) == u"Beta."_s
               ? CapitalsPage(request)
               : TScriptedReply::Bytes(TScriptedHttpServer::Answer("503 Service Unavailable"));
}

// A second catalogue, for a file opened while a run is under way.
inline bool WriteOtherCatalogue(const QString& path)
{
    QFile other(path);
    return other.open(QIODevice::WriteOnly) && other.write("msgid \"Other\"\nmsgstr \"\"") > 0;
}

enum TInterruption
{
    Stop,
    StopThenTranslate,
    EditSource,
    OpenFile
};

Q_DECLARE_METATYPE(TInterruption)
