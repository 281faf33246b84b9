// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeApertium.h"
#include "ServiceClient.h"
#include "ServiceProcess.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <signal.h>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// The Apertium engine's running pipelines: Debian's English-Spanish pair for the translations,
// a stand-in data folder for the failures and the count of pipelines.
class TApertiumTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase before the first test and cleanupTestCase after the last. The
    // tests between them run in the order declared here, and a slot ending in _data fills the
    // table for the slot of the same name.
    void initTestCase();
    void cleanupTestCase();

    void pairsFoundWhateverTheRequestTimeout();
    void keepsMarkupAndSpacing_data();
    void keepsMarkupAndSpacing();
    void manyRequestsOnOnePipeline();
    void parallelClientsWaitForThePipeline();
    void killedPipelineIsReplaced();
    void failedPipelineIsEndedAndReplaced_data();
    void failedPipelineIsEndedAndReplaced();
    void waitingClientsGetMorePipelines();
    void autoRoutesEveryPairFromEnglish_data();
    void autoRoutesEveryPairFromEnglish();
    void listPairsNamesEachEngine();

private:
    // The tests that kill or fail a pipeline start a service of their own, so that this one still
    // has its first pipeline when cleanupTestCase looks for it.
    std::unique_ptr<TServiceProcess> FSpanish; // --engine apertium --pipelines 1
    std::unique_ptr<TServiceProcess> FAuto;    // --engine auto, started by the first row
};

namespace {
// Polls every 50 ms for at most 10 s. The result comes from a last look after the loop, so a group
// that empties just as the time runs out still counts as gone.
bool WaitForNoProcessIn(int group)
{
    const QDeadlineTimer deadline(10000);
    while (!ProcessesInGroup(group).isEmpty() && !deadline.hasExpired())
        QThread::msleep(50);
    return ProcessesInGroup(group).isEmpty();
}
} // namespace

void TApertiumTest::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"apertium"_s).isEmpty(),
             "apertium is not installed; scripts/setup installs apertium and apertium-eng-spa");
    FSpanish = std::make_unique<TServiceProcess>(
        QStringList{u"--engine"_s, u"apertium"_s, u"--pipelines"_s, u"1"_s});
    QString why;
    QVERIFY2(FSpanish->Start(why), qPrintable(why));
}

void TApertiumTest::cleanupTestCase()
{
    FAuto.reset();
    // FSpanish is null when initTestCase gave up before creating it, as on a machine without
    // apertium.
    if (!FSpanish)
        return;
    // The number serves both as the process and as its process group. It is taken while the
    // service still runs but checked only after the stop, so that a missing pipeline does not keep
    // the stop from being tested.
    const int process = PipelineProcess(FSpanish->Log(), u"eng-spa"_s, 1);
    QVERIFY(FSpanish->Stop(SIGTERM, 10000));
    QCOMPARE(FSpanish->ExitCode(), 0);
    // Stopping the service ends its pipelines.
    QVERIFY(process > 0);
    QVERIFY(WaitForNoProcessIn(process));
}

// A per-request time-out far below what listing the pairs takes on a cold machine must not
// cost the service its pairs.
void TApertiumTest::pairsFoundWhateverTheRequestTimeout()
{
    // The time-out is 100 ms.
    TServiceProcess service({u"--engine"_s, u"apertium"_s, u"--timeout"_s, u"100"_s});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    // Start returns once the service listens, so the pair has to be in the log by then.
    QVERIFY2(service.Log().contains(u"en|es"_s), qPrintable(service.Log()));
    // Loading the pair does not count against the request either; only the answer does, so
    // on a busy machine 504 stays possible.
    const TRawAnswer answer = SendRawGet(service.Port(), "/translate_t?text=Hello&langpair=en|es");
    QVERIFY2(answer.Status == 200 || answer.Status == 504, answer.Body.constData());
}

// Apertium's special characters and every kind of white space go through the stream format.
void TApertiumTest::keepsMarkupAndSpacing_data()
{
    QTest::addColumn<QString>("text");
    // Parts of the text that must come back unchanged somewhere in the translation.
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("tokens and tags")
        << u"Open [1] <b>now</b> {0}"_s << QStringList{u"[1]"_s, u"<b>"_s, u"</b>"_s, u"{0}"_s};
    // The C++ literal halves the backslashes: the text sent holds C: followed by two of them, and
    // both must survive.
    QTest::newRow("stream characters")
        << u"x^y costs $5 @home a/b C:\\\\dir"_s
        << QStringList{u"^"_s, u"$5"_s, u"@"_s, u"/"_s, u"C:\\\\dir"_s};
    QTest::newRow("spaces, tab, line breaks")
        << u"  two  spaces\there\nnext line\n"_s << QStringList{u"  "_s, u"\t"_s, u"\n"_s};
    // Here the text ends in a backslash and the letter n, not in a line break as in the row above.
    QTest::newRow("apostrophe and printf")
        << u"The file %s doesn't exist.\\n"_s << QStringList{u"%s"_s, u"\\n"_s};
    QTest::newRow("brackets as text") << u"a.[]b [x] ]["_s << QStringList{u".[]"_s, u"]["_s};
}

void TApertiumTest::keepsMarkupAndSpacing()
{
    QFETCH(QString, text);
    QFETCH(QStringList, kept);
    QString translation;
    QString why;
    QVERIFY2(ClientTranslate(FSpanish->HostAndPort(), text, "en", "es", translation, why),
             qPrintable(why));
    // Only the presence of each part is checked, not its place or how often it occurs, since a
    // translation may reorder words.
    for (const QString& part : kept)
        QVERIFY2(translation.contains(part), qPrintable(part + u" not in "_s + translation));
    // Comparing the two answers covers both directions: the row with spaces and line breaks must
    // keep its two leading spaces and its last line break, and the other rows must not gain any.
    QCOMPARE(translation.startsWith(u"  "_s), text.startsWith(u"  "_s));
    QCOMPARE(translation.endsWith(u'\n'), text.endsWith(u'\n'));
}

// Each answer belongs to its own request, also when one pipeline serves them all.
void TApertiumTest::manyRequestsOnOnePipeline()
{
    // Both numbers change with each request, so an answer that belongs to another request cannot
    // match: n = 7 sends "Page 7 of 107" and expects "Página 7 de 107".
    for (int n = 1; n <= 40; ++n) {
        QString translation;
        QString why;
        QVERIFY2(ClientTranslate(FSpanish->HostAndPort(), u"Page %1 of %2"_s.arg(n).arg(n + 100),
                                 "en", "es", translation, why),
                 qPrintable(why));
        QCOMPARE(translation, u"Página %1 de %2"_s.arg(n).arg(n + 100));
    }
    QVERIFY(PipelineProcess(FSpanish->Log(), u"eng-spa"_s, 1) > 0);
    // PipelineProcess gives 0 for a pipeline that the log does not name. A second one would mean
    // that the first was replaced on the way, even if all 40 answers were right.
    QCOMPARE(PipelineProcess(FSpanish->Log(), u"eng-spa"_s, 2), 0);
}

// Four clients send five requests each at the same time to a service that may run one pipeline
// only, so requests have to queue, and none may fail or get the answer of another.
void TApertiumTest::parallelClientsWaitForThePipeline()
{
    constexpr int Clients = 4;
    constexpr int RequestsEach = 5;
    // Sized before the threads start and never resized. Each thread writes to its own element
    // alone, so no lock is needed.
    std::vector<QStringList> results(Clients);
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c)
        threads.emplace_back([&, c] {
            for (int r = 0; r < RequestsEach; ++r) {
                QString translation;
                QString why;
                const bool ok =
                    ClientTranslate(FSpanish->HostAndPort(), u"Page %1 of %2"_s.arg(c).arg(r), "en",
                                    "es", translation, why);
                // A failed QVERIFY would only leave the lambda, so a failure is stored as text and
                // shows up in the comparison on the main thread.
                results[c] << (ok ? translation : u"failed: "_s + why);
            }
        });
    // All threads are joined before the first check. A failed QCOMPARE returns from the test, and
    // destroying a thread that is still joinable would end the whole program.
    for (std::thread& thread : threads)
        thread.join();
    for (int c = 0; c < Clients; ++c)
        for (int r = 0; r < RequestsEach; ++r)
            QCOMPARE(results[c][r], u"Página %1 de %2"_s.arg(c).arg(r));
}

// A stage killed between requests: the next requests may fail with a 5xx, which the client
// retries, and a new pipeline takes over.
void TApertiumTest::killedPipelineIsReplaced()
{
    TServiceProcess service({u"--engine"_s, u"apertium"_s, u"--pipelines"_s, u"1"_s});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    QString translation;
    // This request makes sure that a pipeline runs before its processes are looked up.
    QVERIFY2(ClientTranslate(service.HostAndPort(), u"Hello world"_s, "en", "es", translation, why),
             qPrintable(why));
    const int first = PipelineProcess(service.Log(), u"eng-spa"_s, 1);
    QVERIFY(first > 0);
    const QList<int> stages = ProcessesInGroup(first);
    QVERIFY2(stages.size() > 2, "the pipeline has no stages of its own");
    // The victim is the first process that is not the group's leader, so the pipeline breaks from
    // inside while the process known from the log is left alone.
    for (int stage : stages)
        if (stage != first) {
            ::kill(stage, SIGKILL);
            break;
        }

    TRawAnswer answer;
    // The status starts at 0, so at least one request is sent, and the first 200 ends the loop. No
    // answer at all, or a 4xx, fails the test at once; only a 5xx is tried again.
    for (int attempt = 0; attempt < 3 && answer.Status != 200; ++attempt) {
        answer = SendRawGet(service.Port(), "/translate_t?text=Hello+world&langpair=en|es");
        QVERIFY2(answer.Status == 200 || answer.Status >= 500, answer.Body.constData());
    }
    QVERIFY2(answer.Status == 200, answer.Body.constData());
    QVERIFY(DecodeTranslationPage(answer.Body, translation));
    QCOMPARE(translation, u"Hola Mundo"_s);
    QVERIFY(PipelineProcess(service.Log(), u"eng-spa"_s, 2) > 0);
    // The leader and the stages that were not killed have to go as well, not only the victim.
    QVERIFY(WaitForNoProcessIn(first));
}

void TApertiumTest::failedPipelineIsEndedAndReplaced_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("past the time-out") << "slow"_ba << 504 << "longer than 3000 ms"_ba;
    QTest::newRow("pipeline exits") << "crash"_ba << 500 << "stage crashed"_ba;
}

void TApertiumTest::failedPipelineIsEndedAndReplaced()
{
    QFETCH(QByteArray, text);
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    TFakeApertium data;
    QVERIFY(data.IsValid());
    TServiceProcess service({u"--engine"_s, u"apertium"_s, u"--timeout"_s, u"3000"_s},
                            data.Environment());
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));

    // The text goes last in the query and is appended as it stands, so a new row needs a text that
    // is already valid in a URL.
    const TRawAnswer failed =
        SendRawGet(service.Port(), "/translate_t?langpair=en|es&text=" + text);
    QCOMPARE(failed.Status, status);
    QVERIFY2(failed.Body.contains(reason), failed.Body.constData());
    const int first = PipelineProcess(service.Log(), u"eng-spa"_s, 1);
    QVERIFY(first > 0);
    // The failed pipeline must be gone before anything else is asked: its end may not depend on
    // the next request.
    QVERIFY(WaitForNoProcessIn(first));

    const TRawAnswer next = SendRawGet(service.Port(), "/translate_t?langpair=en|es&text=hello");
    QCOMPARE(next.Status, 200);
    QString translation;
    QVERIFY(DecodeTranslationPage(next.Body, translation));
    QCOMPARE(translation, u"HELLO"_s);
    QVERIFY(PipelineProcess(service.Log(), u"eng-spa"_s, 2) > 0);
}

// Clients that wait at the same time get a pipeline each, up to --pipelines.
void TApertiumTest::waitingClientsGetMorePipelines()
{
    TFakeApertium data;
    QVERIFY(data.IsValid());
    TServiceProcess service({u"--engine"_s, u"apertium"_s, u"--pipelines"_s, u"2"_s},
                            data.Environment());
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    constexpr int Clients = 4;
    std::vector<TRawAnswer> answers(Clients);
    std::vector<std::thread> threads;
    for (int c = 0; c < Clients; ++c)
        threads.emplace_back([&, c] {
            // The plus sign stands for a space in the query, so client 2 sends "hold 2" and
            // expects "HOLD 2". The number ties each answer to its client.
            answers[c] = SendRawGet(service.Port(), "/translate_t?langpair=en|es&text=hold+" +
                                                        QByteArray::number(c));
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int c = 0; c < Clients; ++c) {
        QCOMPARE(answers[c].Status, 200);
        QString translation;
        QVERIFY(DecodeTranslationPage(answers[c].Body, translation));
        QCOMPARE(translation, u"HOLD %1"_s.arg(c));
    }
    // Four clients against a limit of two: the second pipeline must have been started, and a third
    // must not.
    QVERIFY2(PipelineProcess(service.Log(), u"eng-spa"_s, 2) > 0, qPrintable(service.Log()));
    QCOMPARE(PipelineProcess(service.Log(), u"eng-spa"_s, 3), 0);
}

// The pairs that scripts/setup installs.
void TApertiumTest::autoRoutesEveryPairFromEnglish_data()
{
    QTest::addColumn<QByteArray>("destination");
    QTest::addColumn<QString>("expected"); // a word of the translation of "Hello world"
    QTest::newRow("Spanish") << "es"_ba << u"Mundo"_s;
    QTest::newRow("Catalan") << "ca"_ba << u"món"_s;
    QTest::newRow("Galician") << "gl"_ba << u"Mundo"_s;
    QTest::newRow("Esperanto") << "eo"_ba << u"mondo"_s;
    QTest::newRow("Croatian") << "hr"_ba << u"svijet"_s;
    QTest::newRow("Serbian") << "sr"_ba << u"svijet"_s;
    QTest::newRow("Bosnian") << "bs"_ba << u"svijet"_s;
}

void TApertiumTest::autoRoutesEveryPairFromEnglish()
{
    QFETCH(QByteArray, destination);
    QFETCH(QString, expected);
    // Qt Test calls this function once for each row on the same object. Keeping the service in a
    // member lets the seven rows share one start.
    if (!FAuto) {
        FAuto = std::make_unique<TServiceProcess>(QStringList{u"--engine"_s, u"auto"_s});
        QString why;
        QVERIFY2(FAuto->Start(why), qPrintable(why));
    }
    const TRawAnswer answer =
        SendRawGet(FAuto->Port(), "/translate_t?text=Hello+world&langpair=en|" + destination);
    QCOMPARE(answer.Status, 200);
    // With --engine auto another engine can answer a pair that Apertium lacks, so the mark in the
    // page is checked before the words: it has to name Apertium and this very pair.
    QVERIFY2(answer.Body.contains("content=\"apertium; offline pair en|" + destination + '"'),
             answer.Body.constData());
    QString translation;
    QVERIFY(DecodeTranslationPage(answer.Body, translation));
    QVERIFY2(translation.contains(expected), qPrintable(translation));
}

void TApertiumTest::listPairsNamesEachEngine()
{
    QProcess list;
    // With --list-pairs the program prints its list and exits without listening, so a plain
    // QProcess is used: TServiceProcess would wait for a port.
    list.start(QStringLiteral(QB_BIN_DIR "/quillbridge-service"), {u"--list-pairs"_s});
    QVERIFY(list.waitForFinished(90000));
    QCOMPARE(list.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n');
    // Contains on the list compares whole lines, so the mode at the end of each line has to match
    // too. Further lines are allowed, as the machine may have more pairs installed.
    for (const QString& line :
         {u"apertium en|es eng-spa"_s, u"apertium es|en spa-eng"_s, u"apertium en|ca eng-cat"_s,
          u"apertium en|gl en-gl"_s, u"apertium en|eo en-eo"_s, u"apertium en|hr eng-hbs_HR"_s,
          u"pseudo *|* every pair of the language table"_s})
        QVERIFY2(lines.contains(line), qPrintable(line));
    // Variants and debugging modes are no pairs of their own.
    for (const QString& line : lines)
        QVERIFY2(!line.contains(u"_US"_s) && !line.contains(u"valencia"_s), qPrintable(line));
}

// The class is local to this source file, which is why the moc output is included at its end and
// main reaches the tests through this function.
int RunApertiumTests(int argc, char** argv)
{
    TApertiumTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_apertium.moc"
