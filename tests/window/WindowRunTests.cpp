// The window while a run is under way: Stop, other commands, opening and closing.

#include "common/LineLists.h"
#include "window/TPoEditor.h"
#include "WindowTest.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QTimer>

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
        requestsWhenStopped = server.RequestCount();
        // Translate is available again before the interrupted pass has returned; it must
        // not start a second run inside the first.
        QVERIFY(window->actTranslate->isEnabled());
        QTest::keyClick(window.get(), Qt::Key_F9);
        translateBlocked = server.RequestCount() == requestsWhenStopped;
    });
    QTest::keyClick(window.get(), Qt::Key_F9);
    QCOMPARE(boxes.Seen.Count, 1);
    QCOMPARE(boxes.Seen.Text, u"Operation aborted"_s);
    QCOMPARE(boxes.Seen.Title, u"Quillbridge"_s);
    QCOMPARE(boxes.Seen.Icon, QMessageBox::Information);
    QCOMPARE(boxes.Seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(requestsWhenStopped, 1);
    QVERIFY(translateBlocked);
    QCOMPARE(server.RequestCount(), 1);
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
    // During the second: edit the source, which ends the run after that pass.
    QTimer::singleShot(900, window.get(), [&] {
        window->seSource->setFocus();
        QTest::keyClick(window->seSource, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(window->seSource, Qt::Key_Z);
    });
    QTest::keyClick(window.get(), Qt::Key_F9);
    QCOMPARE(window->cbDestinationLanguage->currentText(), u"German"_s);
    QCOMPARE(server.RequestCount(), 2);
    QVERIFY(server.Requests().at(0).contains("langpair=en|af"));
    QVERIFY(server.Requests().at(1).contains("langpair=en|de"));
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
        seenBeforeFirstAnswer = std::max(seenBeforeFirstAnswer, server.RequestCount());
    });
    sample.start(20);
    QTest::keyClick(window.get(), Qt::Key_F9);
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
    QCOMPARE(server.RequestCount(), 1);
    QCOMPARE(window->seSource->text().toUtf8(), other);
    QVERIFY(window->seDestination->IsTextEmpty());
    QVERIFY(!window->actSaveDestination->isEnabled());
    QVERIFY(window->actTranslate->isEnabled());
    QVERIFY(!window->actStop->isEnabled());
}

void TWindowTest::closeDuringRunWaitsForIt()
{
    TScriptedHttpServer server(GermanPage(600));
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"close.po"_s, ThreeMessages));
    bool visibleAfterClose = false;
    QTimer::singleShot(200, window.get(), [&] {
        window->close();
        visibleAfterClose = window->isVisible();
    });
    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(visibleAfterClose);
    QVERIFY(!window->isVisible());
    QCOMPARE(server.RequestCount(), 1);
    QVERIFY(!window->Run().IsRunning());
}
