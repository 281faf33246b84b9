// SPDX-License-Identifier: GPL-3.0-or-later
// The pass times kept for the estimate, and the estimate's text.

#include "common/RefusingAddress.h"
#include "RunTest.h"
#include "RunTestSupport.h"

// The pass durations are kept for the owner's lifetime: the mean covers every run.
void TRunTest::itemTimesCoverEveryRun()
{
    TTestHost host;
    host.Source = Lines({u"# comment"_s, u"msgid \"A\""_s, u"msgstr \"B\""_s});
    host.UntranslatedOnlyOption = true;
    TQuillbridgeSession session(host, RefusingAddress());

    QVERIFY(TranslateToEnd(session, host));
    QVERIFY(TranslateToEnd(session, host));
    // Three entries, none of them an item, in each run: the second run's estimate comes of the
    // passes of both.
    QCOMPARE(host.Steps, 6);
    QCOMPARE(host.Estimates.last(), QString());
}

void TRunTest::estimateText_data()
{
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<qint64>("average");
    QTest::addColumn<QString>("text");

    QTest::newRow("nothing left") << qint64(0) << qint64(5000) << u"Estimated time: 00:00:00"_s;
    QTest::newRow("no pass timed yet") << qint64(12) << qint64(0) << u"Estimated time: 00:00:00"_s;
    QTest::newRow("milliseconds cut off")
        << qint64(3) << qint64(1999) << u"Estimated time: 00:00:05"_s;
    QTest::newRow("a second short of an hour")
        << qint64(1) << qint64(3599999) << u"Estimated time: 00:59:59"_s;
    QTest::newRow("a day and more")
        << qint64(1) << qint64(97390000) << u"Estimated time: 27:03:10"_s;
    QTest::newRow("product beyond 32 bits")
        << qint64(100000) << qint64(50000) << u"Estimated time: 1388:53:20"_s;
}

void TRunTest::estimateText()
{
    QFETCH(qint64, remaining);
    QFETCH(qint64, average);
    QFETCH(QString, text);

    QCOMPARE(EstimateText(remaining, average), text);
}

void TRunTest::averageItemTime_data()
{
    QTest::addColumn<QList<qint64>>("passes");
    QTest::addColumn<qint64>("average");

    QTest::newRow("no pass") << QList<qint64>() << qint64(0);
    QTest::newRow("instant passes count 1 ms") << QList<qint64>{0, 0} << qint64(1);
    QTest::newRow("mean truncated") << QList<qint64>{0, 1} << qint64(1);
    QTest::newRow("long passes") << QList<qint64>{2000000000, 2000000000, 2000000000}
                                 << qint64(2000000001);
}

void TRunTest::averageItemTime()
{
    QFETCH(QList<qint64>, passes);
    QFETCH(qint64, average);

    TItemTimes times;
    for (const qint64 pass : passes)
        times.AddPass(pass);
    QCOMPARE(times.Count(), passes.size());
    QCOMPARE(times.AverageItemTime(), average);
}
