// SPDX-License-Identifier: GPL-3.0-or-later
// What the host is told while the service fails, and the pause that a server asks for with
// Retry-After.

#include "RunTest.h"
#include "RunTestSupport.h"

#include <atomic>
#include <QDateTime>
#include <QLocale>

namespace {

// Retry-After in the HTTP-date form: "Sun, 06 Nov 1994 08:49:37 GMT".
QByteArray HttpDate(qint64 secondsSinceEpoch)
{
    return QLocale::c()
        .toString(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toUTC(),
                  u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s)
        .toLatin1();
}

} // namespace

void TRunTest::retryAfterHoldsTheNextRequestBack_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<bool>("date");
    QTest::addColumn<int>("requestsAtOnce");
    QTest::addColumn<int>("heldBack");

    // heldBack: the first request that must wait; with two at once the second one is on its way
    // already when the first fails.
    QTest::newRow("429, seconds") << QByteArray("429 Too Many Requests") << false << 1 << 1;
    QTest::newRow("503, HTTP date") << QByteArray("503 Service Unavailable") << true << 1 << 1;
    QTest::newRow("429, seconds, two at once")
        << QByteArray("429 Too Many Requests") << false << 2 << 2;
}

// The first answer asks for a pause far longer than the first pause after a failure: the next
// request comes no sooner than it says, and the host is told how long it will be.
void TRunTest::retryAfterHoldsTheNextRequestBack()
{
    QFETCH(QByteArray, status);
    QFETCH(bool, date);
    QFETCH(int, requestsAtOnce);
    QFETCH(int, heldBack);

    // The date is a whole second at least one second ahead, so the client's reading of it in
    // whole seconds still asks for a pause well beyond the doubling one.
    std::atomic<qint64> notBefore = 0;
    TScriptedHttpServer server([&](const QByteArray& request, int index) {
        // The other request on the wire is answered after the failure, which then holds back
        // every slot.
        if (index > 0)
            return index == 1 ? Delayed(CapitalsPage(request), 100) : CapitalsPage(request);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QByteArray header = "Retry-After: ";
        if (date) {
            const qint64 until = now / 1000 + 2;
            header += HttpDate(until);
            notBefore = until * 1000;
        } else {
            header += "1";
            notBefore = now + 1000;
        }
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer(status, {}, header + "\r\n"));
    });
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    host.IntelligentOption = false;
    host.RequestsAtOnceOption = requestsAtOnce;
    host.SetServiceHost(server.HostAndPort());
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());

    QVERIFY(TranslateToEnd(session, host));

    QCOMPARE(session.Run().Outcome().Translated, 3);
    const QList<qint64> arrivals = server.ArrivalTimes();
    QCOMPARE(arrivals.size(), 4);
    QVERIFY2(arrivals[heldBack] >= notBefore,
             qPrintable(u"%1 ms too early"_s.arg(notBefore - arrivals[heldBack])));
    QCOMPARE(host.Failures.size(), 2);
    const QString code = QString::fromLatin1(status.left(3));
    const QString shown = host.Failures[0];
    QVERIFY2(shown.startsWith(server.HostAndPort() + u": HTTP status "_s + code +
                              u"; next attempt in "_s),
             qPrintable(shown));
    // Never the doubling pause's first 0.1 s.
    QVERIFY2(shown.endsWith(u" 1 s"_s) || shown.endsWith(u" 2 s"_s), qPrintable(shown));
    QCOMPARE(host.Failures[1], QString());
}

// While nothing listens at the service's address, every failed attempt is shown with its
// address and the growing pause; once the service is up, the first success clears the text,
// once.
void TRunTest::failureShownUntilASuccess()
{
    TScriptedHttpServer server([](const QByteArray& request, int) { return CapitalsPage(request); },
                               TScriptedHttpServer::Refusing);
    TTestHost host;
    host.Source = Lines(ThreeMessages);
    host.IntelligentOption = false;
    host.SetServiceHost(server.HostAndPort());
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits());
    UseFixedClock(session.Run());
    host.DuringRun = [&] {
        if (host.Failures.size() == 2)
            server.Listen();
    };

    QVERIFY(TranslateToEnd(session, host));

    const QString refused = server.HostAndPort() + u": connection refused; next attempt in "_s;
    QCOMPARE(host.Failures, (QStringList{refused + u"0.1 s"_s, refused + u"0.2 s"_s, QString()}));
    QCOMPARE(session.Run().Outcome().Translated, 3);
    QCOMPARE(CountedReasons(session.Run().Outcome().FailedAttempts), u"connection refused (2)"_s);
    QCOMPARE(session.RunSummary(), u"3 translated"_s);
}
