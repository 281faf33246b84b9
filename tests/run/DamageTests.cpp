// SPDX-License-Identifier: GPL-3.0-or-later
// A real catalogue translated through a page that damages its answers as machine translators
// do: what reaches the destination is what msgfmt -c accepts, and the rest is counted.

#include "RunTest.h"
#include "RunTestSupport.h"

#include <QAtomicInt>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

void TRunTest::damagedAnswersNeverReachTheCatalogue_data()
{
    QTest::addColumn<bool>("markFuzzy");
    QTest::newRow("rejected left untranslated") << false;
    // Every guess is written, the rejected ones too, and none counts as reviewed.
    QTest::newRow("every guess written fuzzy") << true;
}

void TRunTest::damagedAnswersNeverReachTheCatalogue()
{
    QFETCH(bool, markFuzzy);
    const QString msgfmt = QStandardPaths::findExecutable(u"msgfmt"_s);
    if (msgfmt.isEmpty())
        QSKIP("msgfmt is not installed");
    QFile file(QStringLiteral(QB_TEST_DATA_DIR "/bash.untranslated.po"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(file.readAll());

    QAtomicInt tokensDropped;
    TScriptedHttpServer server([&tokensDropped](const QByteArray& request, int index) {
        QString text = RequestedText(request).toUpper();
        switch (index % 4) {
        case 0:
            if (text.endsWith(u"\\N"_s))
                text.chop(2);
            break;
        case 1:
            text.replace(u"[1]"_s, u"[ 1 ]"_s);
            break;
        case 2:
            if (text.contains(u"[2]"_s)) {
                text.remove(u"[2]"_s);
                tokensDropped.ref();
            }
            break;
        default:
            break;
        }
        // Escapes as the page gives them back: "\N" of the capitals is a line break again.
        text.replace(u"\\N"_s, u"\\n"_s);
        return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(text));
    });
    TTestHost host;
    host.Source = Lines(source.split(u'\n'));
    host.RequestsAtOnceOption = 8;
    host.MarkFuzzyOption = markFuzzy;
    TQuillbridgeSession session(host, server.HostAndPort(), ShortLimits(5000));
    UseFixedClock(session.Run());
    QVERIFY(TranslateToEnd(session, host));

    const TRunOutcome& outcome = session.Run().Outcome();
    QVERIFY(!outcome.Interrupted);
    QVERIFY(tokensDropped.loadRelaxed() > 0);
    QCOMPARE(CountOf(outcome.LeftUntranslated, u"placeholders lost"_s),
             tokensDropped.loadRelaxed());
    QCOMPARE(outcome.Translated + outcome.LeftCount(), outcome.Items);

    QTemporaryDir directory;
    const QString written = directory.filePath(u"bash.po"_s);
    QFile out(written);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(host.Destination.join(u'\n').toUtf8());
    out.close();
    QProcess check;
    check.start(msgfmt, {u"-c"_s, u"--statistics"_s, u"-o"_s, u"/dev/null"_s, written});
    QVERIFY(check.waitForFinished(120000));
    const QByteArray said = check.readAllStandardError();
    QVERIFY2(check.exitCode() == 0, said.constData());
    if (markFuzzy) {
        QVERIFY2(said.startsWith("0 translated messages, ") && !said.contains("untranslated"),
                 said.constData());
    } else {
        QVERIFY2(said.contains(" untranslated messages"), said.constData());
    }
}
