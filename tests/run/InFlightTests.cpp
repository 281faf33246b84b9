// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunTest.h"
#include "RunTestSupport.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QMutex>
#include <QTemporaryDir>

namespace {

// A catalogue with a header, comments, a translated message and messages to translate.
QStringList Messages(int count)
{
    QStringList lines = {u"msgid \"\""_s,
                         u"msgstr \"\""_s,
                         u"\"Content-Type: text/plain; charset=UTF-8\\n\""_s,
                         QString(),
                         u"#: kept.c:1"_s,
                         u"msgid \"&Kept\""_s,
                         u"msgstr \"Behalten\""_s};
    for (int index = 0; index < count; ++index)
        lines << QString() << u"#. comment %1"_s.arg(index)
              << u"msgid \"Message %1 of %s\""_s.arg(index) << u"msgstr \"\""_s;
    return lines;
}

QStringList Sorted(QStringList texts)
{
    texts.sort();
    return texts;
}

// Translations the client has written so far.
int TranslatedItems(const TTranslationRun& run)
{
    int translated = 0;
    for (int index = 0; index < run.WorkList().Count(); ++index)
        if (const TTranslatableItem* item = run.WorkList().Item(index);
            item && !item->Translation().isEmpty())
            ++translated;
    return translated;
}

// Arrival times of the requests, taken on the server's thread.
class TArrivals
{
public:
    TArrivals() { FClock.start(); }
    void Note()
    {
        const QMutexLocker lock(&FMutex);
        FTimes.append(FClock.elapsed());
    }
    QList<qint64> Times() const
    {
        const QMutexLocker lock(&FMutex);
        return FTimes;
    }

private:
    QElapsedTimer FClock;
    mutable QMutex FMutex;
    QList<qint64> FTimes;
};

enum TInterruptionInFlight
{
    StopInFlight,
    EditInFlight,
    OpenInFlight,
    CloseInFlight
};

} // namespace

Q_DECLARE_METATYPE(TInterruptionInFlight)

void TRunTest::severalInFlightGiveTheSameDestination_data()
{
    QTest::addColumn<int>("requestsAtOnce");
    QTest::addColumn<int>("messages");

    QTest::newRow("2 at once") << 2 << 7;
    QTest::newRow("4 at once") << 4 << 9;
    QTest::newRow("8 at once, more than there are messages") << 8 << 5;
}

// The answers come back out of order; the destination is the one of a run one at a time, every
// entry is one step and one pass, and each exchange has a connection of its own.
void TRunTest::severalInFlightGiveTheSameDestination()
{
    QFETCH(int, requestsAtOnce);
    QFETCH(int, messages);
    const QStringList source = Messages(messages);

    TScriptedHttpServer oneServer(
        [](const QByteArray& request, int) { return CapitalsPage(request); });
    TTestHost one;
    one.Source = Lines(source);
    one.UntranslatedOnlyOption = true;
    TQuillbridgeSession oneSession(one, oneServer.HostAndPort(), ShortLimits());
    UseFixedClock(oneSession.Run());
    QVERIFY(TranslateToEnd(oneSession, one));

    // The first requests are held long enough to be seen on the wire together; the later ones
    // come back in an order of their own.
    TScriptedHttpServer server([requestsAtOnce](const QByteArray& request, int index) {
        return Delayed(CapitalsPage(request), index < requestsAtOnce ? 1000 : index * 37 % 4 * 30);
    });
    TTestHost host;
    host.Source = Lines(source);
    host.UntranslatedOnlyOption = true;
    host.RequestsAtOnceOption = requestsAtOnce;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    TTranslationRun& run = session.Run();
    UseFixedClock(session.Run());
    int mostInFlight = 0;
    host.DuringRun = [&] {
        mostInFlight = std::max(mostInFlight, server.RequestCount() - TranslatedItems(run));
    };

    QVERIFY(TranslateToEnd(session, host));

    QCOMPARE(host.Destination, one.Destination);
    QCOMPARE(Sorted(RequestedTexts(server)), Sorted(RequestedTexts(oneServer)));
    QCOMPARE(server.RequestCount(), messages);
    QCOMPARE(mostInFlight, std::min(requestsAtOnce, messages));
    QCOMPARE(server.ConnectionCount(), messages);
    QCOMPARE(host.DestinationCalls, 1);
    // One step for each entry of the work list (the header as the destination has it).
    const int entries = run.WorkList().Count();
    QCOMPARE(host.Maximum, entries);
    QCOMPARE(host.Steps, entries);
    QCOMPARE(host.Position, 0);
    QCOMPARE(host.Estimates.size(), entries + 1);
    QCOMPARE(host.Estimates[entries - 1], u"Estimated time: 00:00:00"_s);
    QCOMPARE(host.Estimates.last(), QString());
    QVERIFY(!run.Interrupted());
    QVERIFY(host.TranslateState);
    QVERIFY(!host.StopState);
}

void TRunTest::interruptionWithSeveralInFlight_data()
{
    QTest::addColumn<TInterruptionInFlight>("interruption");

    QTest::newRow("Stop") << StopInFlight;
    QTest::newRow("source edited") << EditInFlight;
    QTest::newRow("another file opened") << OpenInFlight;
    QTest::newRow("window closed") << CloseInFlight;
}

// Four requests are held by the server while the interruption arrives: no further request
// starts, the four complete and what they brought is kept; another file or a close drops them.
void TRunTest::interruptionWithSeveralInFlight()
{
    QFETCH(TInterruptionInFlight, interruption);
    constexpr int AtOnce = 4;

    TScriptedHttpServer server([](const QByteArray& request, int index) {
        return index < AtOnce ? Delayed(CapitalsPage(request), 600) : CapitalsPage(request);
    });
    TTestHost host;
    host.Source = Lines(Messages(7));
    host.UntranslatedOnlyOption = true;
    host.RequestsAtOnceOption = AtOnce;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    TTranslationRun& run = session.Run();
    UseFixedClock(session.Run());

    QTemporaryDir directory;
    const QString otherFile = directory.filePath(u"other.po"_s);
    QVERIFY(WriteOtherCatalogue(otherFile));

    bool interrupted = false;
    host.DuringRun = [&] {
        if (interrupted || server.RequestCount() < AtOnce)
            return;
        interrupted = true;
        switch (interruption) {
        case StopInFlight:
            session.actStopExecute();
            break;
        case EditInFlight:
            session.SourceEdited(false);
            break;
        case OpenInFlight:
            session.FileOpen1Accept(otherFile);
            break;
        case CloseInFlight:
            session.Close();
            break;
        }
    };

    QVERIFY(TranslateToEnd(session, host));

    QVERIFY(interrupted);
    QCOMPARE(server.RequestCount(), AtOnce);
    // A stop lets the exchanges on the wire end; another file or a close drops them at once.
    const bool abandoned = interruption == OpenInFlight || interruption == CloseInFlight;
    QCOMPARE(TranslatedItems(run), abandoned ? 0 : AtOnce);
    QVERIFY(run.Interrupted());
    QVERIFY(!run.IsRunning());
    QVERIFY(host.TranslateState);
    QVERIFY(!host.StopState);
    QCOMPARE(host.Position, 0);
    QCOMPARE(host.Estimates.last(), QString());
    QCOMPARE(host.AbortedNotices, interruption == StopInFlight ? 1 : 0);
    if (interruption == OpenInFlight || interruption == CloseInFlight) {
        QCOMPARE(host.DestinationCalls, 0);
        return;
    }
    QStringList expected = Messages(7);
    for (int message = 0; message < AtOnce; ++message)
        expected[7 + 4 * message + 3] = u"msgstr \"MESSAGE %1 OF %s\""_s.arg(message);
    // The header says the destination's language, rule and time of the run.
    expected.removeAt(2);
    for (qsizetype k = 0; k < AfrikaansHeaderFields.size(); ++k)
        expected.insert(2 + k, AfrikaansHeaderFields[k]);
    QCOMPARE(host.Destination, expected);
    QCOMPARE(host.DestinationCalls, 1);
}

void TRunTest::failurePauseHoldsBackEverySlot_data()
{
    QTest::addColumn<int>("failing");

    QTest::newRow("one of two fails") << 1;
    QTest::newRow("both fail") << 2;
}

// The first requests fail while another slot is free or becomes free: no request starts before
// the pause after the failure has passed, and the failed items are tried again.
void TRunTest::failurePauseHoldsBackEverySlot()
{
    QFETCH(int, failing);

    TArrivals arrivals;
    TScriptedHttpServer server([&arrivals, failing](const QByteArray& request, int index) {
        arrivals.Note();
        if (index < failing)
            return TScriptedReply::Bytes(TScriptedHttpServer::Answer("503 Service Unavailable"));
        // The other first request ends during the pause, freeing its slot.
        return index == 1 ? Delayed(CapitalsPage(request), 30) : CapitalsPage(request);
    });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    host.IntelligentOption = false;
    host.RequestsAtOnceOption = 2;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    TTranslationRun& run = session.Run();
    UseFixedClock(session.Run());

    QVERIFY(TranslateToEnd(session, host));

    const QList<qint64> times = arrivals.Times();
    QCOMPARE(times.size(), 3 + failing);
    QVERIFY2(times[2] - times[0] >= TTranslationRun::FirstFailurePause,
             "a request started during the pause after a failure");
    QStringList expected = ThreeMessages;
    expected[1] = u"msgstr \"ALPHA\""_s;
    expected[4] = u"msgstr \"BETA\""_s;
    expected[7] = u"msgstr \"GAMMA\""_s;
    QCOMPARE(host.Destination, expected);
    QCOMPARE(host.Steps, ThreeMessages.size());
    // The failed attempts are no passes for the estimate.
    QCOMPARE(run.Outcome().GivenUpCount(), 0);
    QVERIFY(!run.Interrupted());
}

// The attempt limit and the reasons count per item, whatever else is in flight.
void TRunTest::attemptLimitWithSeveralInFlight()
{
    TScriptedHttpServer server(
        [](const QByteArray& request, int) { return BetaAloneAnswered(request); });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    host.RequestsAtOnceOption = 3;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    TTranslationRun& run = session.Run();
    UseFixedClock(session.Run());
    run.SetAttemptLimit(2);

    QVERIFY(TranslateToEnd(session, host));

    QCOMPARE(Sorted(RequestedTexts(server)),
             QStringList({u"Alpha."_s, u"Alpha."_s, u"Beta."_s, u"Gamma."_s, u"Gamma."_s}));
    QCOMPARE(run.Outcome().GivenUpCount(), 2);
    QCOMPARE(CountedReasons(run.Outcome().GivenUp), u"HTTP status 503 (2)"_s);
    QVERIFY(!run.Interrupted());
    QCOMPARE(host.Steps, ThreeMessages.size());
    QStringList expected = ThreeMessages;
    expected[4] = u"msgstr \"BETA\""_s;
    QCOMPARE(host.Destination, expected);
}
