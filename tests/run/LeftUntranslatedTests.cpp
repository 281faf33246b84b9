// SPDX-License-Identifier: GPL-3.0-or-later
// A real catalogue whose run leaves messages untranslated: the page is down, refuses some of
// them, answers some with a NUL, or the run is stopped halfway. What is not translated stays as
// the source has it, and msgfmt -c accepts the destination as it accepts the source.

#include "common/RefusingAddress.h"
#include "RunTest.h"
#include "RunTestSupport.h"

#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

enum TLeavingPage
{
    // Nothing listens; the run is stopped after a few failures.
    PageDown,
    // Some messages get a 503, and are given up at the attempt limit.
    ServiceUnavailable,
    // Some answers hold a NUL ("\x00" in the script string), every time or on the first try.
    NulAlways,
    NulOnce,
    // Every answer comes, but the run is stopped halfway.
    StoppedHalfway,
};

// The texts the page mistreats: about one in eight, the same in every run.
bool Picked(const QString& text)
{
    return qHash(text, 0) % 8 == 0;
}

// msgfmt -c --statistics on the lines, written as the batch writes them: its exit code and
// what it said.
std::pair<int, QString> MsgfmtStatistics(const QStringList& lines)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"destination.po"_s));
    if (!file.open(QIODevice::WriteOnly))
        return {-1, u"cannot write"_s};
    file.write(lines.join(u"\r\n"_s).toUtf8() + "\r\n");
    file.close();
    QProcess msgfmt;
    msgfmt.start(u"msgfmt"_s,
                 {u"-c"_s, u"--statistics"_s, u"-o"_s, u"/dev/null"_s, file.fileName()});
    if (!msgfmt.waitForFinished(60000))
        return {-1, u"msgfmt did not run"_s};
    return {msgfmt.exitStatus() == QProcess::NormalExit ? msgfmt.exitCode() : -1,
            QString::fromLocal8Bit(msgfmt.readAllStandardError())};
}

// The number msgfmt's statistics give before what ("translated message", "fuzzy
// translation"), 0 when it names none.
int Counted(const QString& statistics, const QString& what)
{
    const QRegularExpressionMatch match = QRegularExpression(u"(\\d+) "_s + what).match(statistics);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

Q_DECLARE_METATYPE(TLeavingPage)

void TRunTest::untranslatedItemsStayAsTheSourceHasThem_data()
{
    QTest::addColumn<TLeavingPage>("page");
    QTest::addColumn<bool>("markFuzzy");
    // Why the summary says items were left, empty when they were only not reached.
    QTest::addColumn<QString>("reason");

    for (const bool fuzzy : {false, true}) {
        const char* marked = fuzzy ? ", fuzzy" : "";
        QTest::addRow("page down, stopped%s", marked) << PageDown << fuzzy << QString();
        QTest::addRow("503, given up%s", marked)
            << ServiceUnavailable << fuzzy << u"HTTP status 503"_s;
        QTest::addRow("NUL in the answer, given up%s", marked)
            << NulAlways << fuzzy << u"translation holds a NUL character"_s;
        QTest::addRow("NUL in the first answer, retried%s", marked)
            << NulOnce << fuzzy << QString();
        QTest::addRow("stopped halfway%s", marked) << StoppedHalfway << fuzzy << QString();
    }
}

void TRunTest::untranslatedItemsStayAsTheSourceHasThem()
{
    QFETCH(TLeavingPage, page);
    QFETCH(bool, markFuzzy);
    QFETCH(QString, reason);

    QFile file(QStringLiteral(QB_TEST_DATA_DIR "/diffutils.untranslated.po"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList source = QString::fromUtf8(file.readAll()).split(u'\n');
    QVERIFY(source.filter(QRegularExpression(u"^msgid \"[^\"].*\\\\n\"$"_s)).size() > 20);

    QSet<QString> nulSent;
    QMutex sentLock;
    TScriptedHttpServer server([&](const QByteArray& request, int) {
        const QString text = RequestedText(request);
        if (!Picked(text))
            return CapitalsPage(request);
        switch (page) {
        case ServiceUnavailable:
            return TScriptedReply::Bytes(TScriptedHttpServer::Answer("503 Service Unavailable"));
        case NulOnce: {
            const QMutexLocker locker(&sentLock);
            if (nulSent.contains(text))
                return CapitalsPage(request);
            nulSent.insert(text);
        }
            [[fallthrough]];
        case NulAlways:
            return TScriptedReply::Bytes(
                TScriptedHttpServer::TranslationPage(text.toUpper() + QChar(0) + u"X"_s));
        default:
            return CapitalsPage(request);
        }
    });
    TTestHost host;
    host.Source = Lines(source);
    host.MarkFuzzyOption = markFuzzy;
    host.RequestsAtOnceOption = 4;
    host.SetServiceHost(page == PageDown ? RefusingAddress() : server.HostAndPort());
    TQuillbridgeSession session(host, page == PageDown ? RefusingAddress() : server.HostAndPort(),
                                ShortLimits(5000));
    TTranslationRun& run = session.Run();
    UseFixedClock(session.Run());
    run.SetAttemptLimit(page == NulOnce ? 0 : 1);
    host.DuringRun = [&] {
        if ((page == PageDown && host.Failures.size() >= 3) ||
            (page == StoppedHalfway && host.Position >= source.size() / 2))
            session.Interrupt();
    };
    QVERIFY(TranslateToEnd(session, host));

    const TRunOutcome& outcome = run.Outcome();
    QCOMPARE(outcome.Interrupted, page == PageDown || page == StoppedHalfway);
    if (page == PageDown)
        QCOMPARE(outcome.Translated, 0);
    else
        QVERIFY(outcome.Translated > 0);
    if (page != NulOnce)
        QVERIFY(outcome.Translated < outcome.Items);
    if (!reason.isEmpty())
        QVERIFY2(CountOf(outcome.LeftUntranslated, reason) > 0,
                 qPrintable(RunSummaryText(outcome)));
    if (page == NulOnce) {
        QCOMPARE(outcome.Translated, outcome.Items);
        QVERIFY(CountOf(outcome.FailedAttempts, u"translation holds a NUL character"_s) > 0);
    }

    // What got no translation is written as the source has it, and never marked fuzzy.
    const QStringList& destination = host.Destination;
    const TWorkList& workList = run.WorkList();
    int written = 0;
    for (int i = 0; i < source.size(); ++i) {
        // The list's entry of source line i: its header is the destination's.
        const TTranslatableItem* item = workList.Item(workList.SourceMap().Destination(i));
        if (!item)
            continue;
        const QString& line = destination[run.LineMap().Destination(i)];
        if (item->Translation().isEmpty()) {
            QCOMPARE(line, source[i]);
        } else {
            QVERIFY2(line != source[i], qPrintable(line));
            ++written;
        }
    }
    QCOMPARE(written, outcome.Translated);
    QCOMPARE(destination.filter(QRegularExpression(u"^#, fuzzy"_s)).size(),
             markFuzzy ? outcome.Translated : 0);
    QVERIFY(!destination.join(u'\n').contains(u"\\0"_s));

    // msgfmt counts as translated exactly what the run translated.
    const auto [exitCode, said] = MsgfmtStatistics(destination);
    QVERIFY2(exitCode == 0, qPrintable(said));
    QCOMPARE(Counted(said, u"translated message"_s), markFuzzy ? 0 : outcome.Translated);
    QCOMPARE(Counted(said, u"fuzzy translation"_s), markFuzzy ? outcome.Translated : 0);
    QCOMPARE(Counted(said, u"untranslated message"_s), outcome.Items - outcome.Translated);
}
