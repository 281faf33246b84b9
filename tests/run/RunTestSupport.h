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
#include <QFile>
#include <QStringList>
#include <QTest>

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
    bool TranslateState = true;
    bool StopState = false;
    bool ExternalStop = false;

    int Maximum = -1;
    int MaximumCalls = 0;
    int Position = 0;
    int Steps = 0;
    QStringList Estimates;
    int EventPumps = 0;
    std::function<void()> OnProcessEvents;

    QStringList Destination;
    bool SaveEnabled = false;
    int DestinationCalls = 0;
    int AbortedNotices = 0;
    int CloseCalls = 0;
    QStringList Engines;
    // Every text of the run's failure line, the empty one after a success too.
    QStringList Failures;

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
        return {UntranslatedOnlyOption, IntelligentOption,    SourceOrdinal,
                DestinationOrdinal,     RequestsAtOnceOption, MarkFuzzyOption};
    }
    void ShowCommands(const TCommandStates& commands) override
    {
        TranslateState = commands.Translate;
        StopState = commands.Stop;
        SaveEnabled = commands.SaveDestination;
    }
    void SetProgressMaximum(int maximum) override
    {
        Maximum = maximum;
        ++MaximumCalls;
    }
    void SetProgressPosition(int position) override { Position = position; }
    void StepProgress() override
    {
        ++Position;
        ++Steps;
    }
    void SetEstimateText(const QString& text) override { Estimates.append(text); }
    void ShowNotice(const QString& text) override
    {
        QCOMPARE(text, u"Operation aborted"_s);
        ++AbortedNotices;
    }
    void ProcessEvents() override
    {
        ++EventPumps;
        if (OnProcessEvents)
            OnProcessEvents();
    }
    bool StopRequested() override { return ExternalStop; }
    void CloseNow() override { ++CloseCalls; }
    void ShowEngine(const QString& text) override { Engines << text; }
    void ShowRunFailure(const QString& text) override { Failures << text; }
};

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

// Short time-outs, and the fixed time of the run, so that two destinations compare.
inline void UseShortTimeouts(TTranslationRun& run, int milliseconds = 2000)
{
    run.Client().SetConnectTimeout(milliseconds);
    run.Client().SetReadTimeout(milliseconds);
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
