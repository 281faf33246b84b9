// SPDX-License-Identifier: GPL-3.0-or-later
// The window while a run is under way: Stop, other commands, opening and closing.

#include "common/LineLists.h"
#include "window/TPoEditor.h"
#include "WindowTest.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;

void TWindowTest::stopDuringSlowRequest()
{
    TScriptedHttpServer server(GermanPage(1200));
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"slow.po"_s, ThreeMessages));
    TMessageBoxWatcher boxes;
    int requestsWhenStopped = -1;
    bool translateBlocked = false;
    QTimer::singleShot(300, window.get(), [&] {
        QVERIFY(window->actStop->isEnabled());
        QVERIFY(!window->actTranslate->isEnabled());
        QTest::keyClick(window.get(), Qt::Key_F9, Qt::ControlModifier);
        requestsWhenStopped = PageRequestCount(server);
        // Translate is available again while the request under way may still complete; it
        // starts no second run beside the first.
        QVERIFY(window->actTranslate->isEnabled());
        QTest::keyClick(window.get(), Qt::Key_F9);
        translateBlocked = PageRequestCount(server) == requestsWhenStopped;
    });
    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(WaitForRunEnd(*window));
    QCOMPARE(boxes.Seen.Count, 1);
    QCOMPARE(boxes.Seen.Text, u"Operation aborted"_s);
    QCOMPARE(boxes.Seen.Title, u"Quillbridge"_s);
    QCOMPARE(boxes.Seen.Icon, QMessageBox::Information);
    QCOMPARE(boxes.Seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(requestsWhenStopped, 1);
    QVERIFY(translateBlocked);
    QCOMPARE(PageRequestCount(server), 1);
    // The request under way when Stop came still counts.
    const QStringList lines = LinesOf(window->seDestination->Lines());
    QCOMPARE(lines.value(2), u"msgstr \"Die Datei öffnen.\""_s);
    QCOMPARE(lines.value(5), u"msgstr \"\""_s);
    QVERIFY(window->actTranslate->isEnabled());
    QVERIFY(!window->actStop->isEnabled());
}

void TWindowTest::commandsWorkWhileRequestWaits()
{
    TScriptedHttpServer server(GermanPage(600));
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"langs.po"_s, ThreeMessages));
    // During the first request: pick German as destination with the keyboard.
    QTimer::singleShot(200, window.get(), [&] {
        window->cbDestinationLanguage->setFocus();
        QTest::keyClicks(window->cbDestinationLanguage, u"German"_s);
    });
    // During the second: edit the source, which stops the run; the request under way still
    // completes.
    QTimer::singleShot(900, window.get(), [&] {
        window->seSource->setFocus();
        QTest::keyClick(window->seSource, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(window->seSource, Qt::Key_Z);
    });
    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(WaitForRunEnd(*window));
    QCOMPARE(window->cbDestinationLanguage->currentText(), u"German"_s);
    QCOMPARE(PageRequestCount(server), 2);
    QVERIFY(PageRequests(server).at(0).contains("langpair=en|af"));
    QVERIFY(PageRequests(server).at(1).contains("langpair=en|de"));
    const QStringList lines = LinesOf(window->seDestination->Lines());
    QCOMPARE(lines.value(2), u"msgstr \"Die Datei öffnen.\""_s);
    QCOMPARE(lines.value(5), u"msgstr \"Die Datei speichern.\""_s);
    QCOMPARE(lines.value(8), u"msgstr \"\""_s);
    QVERIFY(window->seSource->text().endsWith(u"z"_s));
    QVERIFY(!window->actStop->isEnabled());
}

// The choices of Configuration > Requests at once, one of them at a time; the one chosen
// puts that many requests on the wire together when the next run starts.
void TWindowTest::requestsAtOnceFromTheMenu()
{
    TScriptedHttpServer server(GermanPage(1000));
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    const QList<QAction*> choices = window->miRequestsAtOnce->actions();
    QStringList texts;
    for (const QAction* choice : choices) {
        texts << choice->text();
        QVERIFY(choice->isCheckable());
        QCOMPARE(choice->actionGroup(), window->agRequestsAtOnce);
    }
    QCOMPARE(texts, (QStringList{u"&1"_s, u"&2"_s, u"&4"_s, u"&8"_s}));
    QVERIFY(window->agRequestsAtOnce->isExclusive());
    QCOMPARE(window->agRequestsAtOnce->checkedAction(), choices[0]);
    choices[2]->trigger();
    QCOMPARE(window->agRequestsAtOnce->checkedAction(), choices[2]);
    QVERIFY(!choices[0]->isChecked());

    window->FileOpen1Accept(Fixture(u"at-once.po"_s, ThreeMessages));
    int seenBeforeFirstAnswer = 0;
    QTimer sample;
    connect(&sample, &QTimer::timeout, window.get(), [&] {
        const TWorkList& list = window->Run().WorkList();
        for (int index = 0; index < list.Count(); ++index)
            if (list.Item(index) && !list.Item(index)->Translation().isEmpty())
                return;
        seenBeforeFirstAnswer = std::max(seenBeforeFirstAnswer, PageRequestCount(server));
    });
    sample.start(20);
    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(WaitForRunEnd(*window));
    sample.stop();

    QCOMPARE(seenBeforeFirstAnswer, 3);
    const QStringList lines = LinesOf(window->seDestination->Lines());
    QCOMPARE(lines.value(2), u"msgstr \"Die Datei öffnen.\""_s);
    QCOMPARE(lines.value(5), u"msgstr \"Die Datei speichern.\""_s);
    QCOMPARE(lines.value(8), u"msgstr \"Das Fenster schließen.\""_s);
}

void TWindowTest::openDuringRunAbandonsIt()
{
    TScriptedHttpServer server(GermanPage(800));
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"first.po"_s, ThreeMessages));
    const QByteArray other = "msgid \"Other.\"\nmsgstr \"\"\n";
    const QString otherPath = Fixture(u"other.po"_s, other);
    std::unique_ptr<TFileDialogAnswer> answer;
    QTimer::singleShot(200, window.get(), [&] {
        answer = std::make_unique<TFileDialogAnswer>(otherPath);
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    });
    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(WaitForRunEnd(*window));
    QTRY_VERIFY_WITH_TIMEOUT(answer && answer->Shown == 1, 30000);
    QCOMPARE(PageRequestCount(server), 1);
    QCOMPARE(window->seSource->text().toUtf8(), other);
    QVERIFY(window->seDestination->IsTextEmpty());
    QVERIFY(!window->actSaveDestination->isEnabled());
    QVERIFY(window->actTranslate->isEnabled());
    QVERIFY(!window->actStop->isEnabled());
}

// Closing during a run ends it at once: the window goes, and the request under way with it.
void TWindowTest::closeDuringRunEndsIt()
{
    TScriptedHttpServer server(GermanPage(600));
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"close.po"_s, ThreeMessages));
    bool closed = false;
    bool visibleAfterClose = true;
    bool runningAfterClose = true;
    QTimer::singleShot(200, window.get(), [&] {
        window->close();
        closed = true;
        visibleAfterClose = window->isVisible();
        runningAfterClose = window->Run().IsRunning();
    });
    QTest::keyClick(window.get(), Qt::Key_F9);
    QTRY_VERIFY_WITH_TIMEOUT(closed, 30000);
    QVERIFY(!visibleAfterClose);
    QVERIFY(!runningAfterClose);
    QVERIFY(!window->actStop->isEnabled());
    QCOMPARE(PageRequestCount(server), 1);
    // Nothing of the run is reported: its text is gone with the window.
    QVERIFY(window->seDestination->IsTextEmpty());
    QVERIFY(window->sbStatusMessage->text().isEmpty());
}

// Translate returns while its run goes on: while the request waits for an answer that does not
// come, a timer fires and a click on Stop is handled as it comes.
void TWindowTest::eventsHandledWhileExchangeStalls()
{
    TScriptedHttpServer server([](const QByteArray&, int) { return TScriptedReply::Stall(60000); });
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"stalled.po"_s, ThreeMessages));
    TMessageBoxWatcher boxes;
    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(window->Run().IsRunning());
    QVERIFY(window->actStop->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(PageRequestCount(server), 1, 30000);

    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, window.get(), [&ticks] { ++ticks; });
    ticker.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 3, 30000);
    QVERIFY(window->Run().IsRunning());

    QWidget* stop = window->TntToolBar3->widgetForAction(window->actStop);
    QVERIFY(stop);
    bool clicked = false;
    QTimer::singleShot(0, window.get(), [&] {
        QTest::mouseClick(stop, Qt::LeftButton);
        clicked = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(clicked, 30000);
    QCOMPARE(boxes.Seen.Count, 1);
    QCOMPARE(boxes.Seen.Text, u"Operation aborted"_s);
    QVERIFY(!window->actStop->isEnabled());
    QVERIFY(WaitForRunEnd(*window));
    QCOMPARE(PageRequestCount(server), 1);
    const QStringList lines = LinesOf(window->seDestination->Lines());
    QCOMPARE(lines.value(2), u"msgstr \"\""_s);
    QVERIFY2(window->sbStatusMessage->text().startsWith(u"Stopped: 0 translated"_s),
             qPrintable(window->sbStatusMessage->text()));
}

// A request that stalls when Stop comes is given the grace to complete, and no more: the run
// ends after it, long before the read time-out would have ended the request.
void TWindowTest::stopDuringStalledExchangeEndsAfterGrace()
{
    TScriptedHttpServer server([](const QByteArray&, int) { return TScriptedReply::Stall(60000); });
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"grace.po"_s, ThreeMessages));
    TMessageBoxWatcher boxes;
    QTest::keyClick(window.get(), Qt::Key_F9);
    QTRY_COMPARE_WITH_TIMEOUT(PageRequestCount(server), 1, 30000);

    QElapsedTimer sinceStop;
    sinceStop.start();
    QTest::keyClick(window.get(), Qt::Key_F9, Qt::ControlModifier);
    QVERIFY(WaitForRunEnd(*window));
    const qint64 elapsed = sinceStop.elapsed();
    QVERIFY2(elapsed >= TTranslationRun::StopGrace, qPrintable(QString::number(elapsed)));
    QVERIFY2(elapsed < window->Run().Limits().ReadTimeout, qPrintable(QString::number(elapsed)));
    QCOMPARE(boxes.Seen.Count, 1);
    QCOMPARE(PageRequestCount(server), 1);
    QVERIFY(window->actTranslate->isEnabled());
}
