// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Languages.h"
#include "FakeApertium.h"
#include "ServiceProcess.h"
#include "session/Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The list of pairs and engines that the service gives before a run, as each engine makes it,
// and as the program's session reads it.
class TPairsTest : public QObject
{
    Q_OBJECT

private slots:
    void listsTheEnginesPairs_data();
    void listsTheEnginesPairs();
    void unknownPathNamesTheList();
    void sessionReadsTheServicesPairs();
};

namespace {
// A front end that shows nothing but the pairs.
class TPairsHost : public TSessionHost
{
public:
    // Each call is appended rather than kept as the latest, so the test sees both that the pairs
    // came and that they came only once.
    QList<TEnginePairs> Shown;

    // The session needs a complete host, but asking for the pairs starts no run, so the members
    // below do nothing or return empty values.
    void LoadSourceLines(TLineList) override {}
    TLineList SourceLines() override { return {}; }
    TUtf8Lines SourceText() override { return {}; }
    TLineList DestinationLines() override { return {}; }
    void ClearDestination() override {}
    void RefillDestination(const std::function<void(TLineSink&)>&) override {}
    std::optional<QString> AskSaveFileName(const QString&) override { return std::nullopt; }
    TRunOptions Options() override { return {}; }
    void ShowCommands(const TCommandStates&) override {}
    void ShowProgress(const TRunProgress&) override {}
    void ShowNotice(const QString&) override {}
    void ShowEnginePairs(const TEnginePairs& pairs) override { Shown << pairs; }
};

// The environment of a service on a machine without Apertium: nothing on its PATH.
QProcessEnvironment WithoutApertium(const QTemporaryDir& emptyFolder)
{
    // Starts from the system's environment and replaces only PATH, so the rest of the service's
    // surroundings stay as they are. The caller has to keep the folder alive while the service
    // runs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PATH"_s, emptyFolder.path());
    return environment;
}
} // namespace

void TPairsTest::listsTheEnginesPairs_data()
{
    QTest::addColumn<QString>("engine");
    // 0: the machine's own, 1: the stand-in Apertium with English-Spanish, 2: no Apertium
    QTest::addColumn<int>("apertium");
    // The whole body of the answer, so the order of its lines counts as well.
    QTest::addColumn<QByteArray>("list");

    QTest::newRow("pseudo") << u"pseudo"_s << 0 << "*|* pseudo\n"_ba;
    QTest::newRow("apertium") << u"apertium"_s << 1 << "en|es apertium\n"_ba;
    QTest::newRow("auto") << u"auto"_s << 1 << "en|es apertium\n*|* pseudo\n"_ba;
    QTest::newRow("auto without Apertium") << u"auto"_s << 2 << "*|* pseudo\n"_ba;
    // The server is not asked for its languages, so it need not run.
    QTest::newRow("libretranslate")
        << u"libretranslate=http://127.0.0.1:1"_s << 0 << "*|* libretranslate\n"_ba;
}

void TPairsTest::listsTheEnginesPairs()
{
    QFETCH(QString, engine);
    QFETCH(int, apertium);
    QFETCH(QByteArray, list);

    TFakeApertium data;
    QVERIFY(data.IsValid());
    QTemporaryDir emptyFolder;
    QVERIFY(emptyFolder.isValid());
    const QProcessEnvironment environment = apertium == 1 ? data.Environment()
                                            : apertium == 2
                                                ? WithoutApertium(emptyFolder)
                                                : QProcessEnvironment::systemEnvironment();
    TServiceProcess service({u"--engine"_s, engine}, environment);
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));

    const TRawAnswer answer = SendRawGet(service.Port(), "/pairs");
    QCOMPARE(answer.Status, 200);
    QCOMPARE(answer.Body, list);
    // The program's own parser must accept the same bytes.
    QVERIFY(TEnginePairs::Parse(answer.Body).Known());
    // The log line may be written after the answer has gone out, so the test waits for it instead
    // of reading the log once.
    QVERIFY2(service.WaitForLog(u"GET /pairs -> 200"_s, 5000), qPrintable(service.Log()));
}

void TPairsTest::unknownPathNamesTheList()
{
    TServiceProcess service({u"--engine"_s, u"pseudo"_s});
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));

    // One letter short of /pairs, so a match on part of the path would show.
    const TRawAnswer answer = SendRawGet(service.Port(), "/pair");
    QCOMPARE(answer.Status, 404);
    QCOMPARE(answer.Body,
             "not found: this service answers GET /translate_t and GET /pairs only\n"_ba);
}

// The session asks the service at its host and learns which destinations get Apertium.
void TPairsTest::sessionReadsTheServicesPairs()
{
    TFakeApertium data;
    QVERIFY(data.IsValid());
    TServiceProcess service({u"--engine"_s, u"auto"_s}, data.Environment());
    QString why;
    QVERIFY2(service.Start(why), qPrintable(why));
    // Declared before the session, which is given a reference to it, so that it is destroyed after
    // the session.
    TPairsHost host;
    TQuillbridgeSession session(host, service.HostAndPort());

    session.AskEnginePairs();
    QElapsedTimer waited;
    waited.start();
    // The answer reaches the session through the event loop, which qWait keeps running; a plain
    // sleep would block it. When nothing comes within 60 s, the size check below fails.
    while (host.Shown.isEmpty() && waited.elapsed() < 60000)
        QTest::qWait(5);

    QCOMPARE(host.Shown.size(), 1);
    const TEnginePairs& pairs = session.EnginePairs();
    QVERIFY(pairs.Known());
    const int english = static_cast<int>(TLanguages::English);
    const int spanish = static_cast<int>(TLanguages::Spanish);
    const int german = static_cast<int>(TLanguages::German);
    QCOMPARE(pairs.For(english, spanish), TEnginePairs::TKind::Engine);
    QCOMPARE(pairs.EngineFor(english, spanish), u"apertium"_s);
    // English to German is covered only by the line for every pair, which names the pseudo engine.
    QCOMPARE(pairs.For(english, german), TEnginePairs::TKind::PseudoOnly);
    // Pairs have a direction: en|es in the list says nothing about es|en.
    QCOMPARE(pairs.For(spanish, english), TEnginePairs::TKind::PseudoOnly);
}

int RunPairsTests(int argc, char** argv)
{
    TPairsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pairs.moc"
