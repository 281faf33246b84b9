#include "common/ScriptedHttpServer.h"
#include "window/TApplication.h"
#include "window/TErrorDisplay.h"
#include "window/TPoEditor.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

using namespace Qt::StringLiterals;

int RunEditorsTest(int argc, char** argv);
int RunAboutTest(int argc, char** argv);
int RunUnsavedTest(int argc, char** argv);
int RunRunStatusTest(int argc, char** argv);
int RunAlignmentTest(int argc, char** argv);
int TakeScreenshot(const QString& path);

QString RequestText(const QByteArray& rawRequest)
{
    const qsizetype start = rawRequest.indexOf("text=");
    if (start < 0)
        return {};
    qsizetype end = rawRequest.indexOf('&', start);
    QByteArray value = rawRequest.mid(start + 5, end - start - 5);
    value.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
}

namespace {

const QByteArray ThreeMessages = "#: main.c:10\n"
                                 "msgid \"Open the file.\"\n"
                                 "msgstr \"\"\n"
                                 "\n"
                                 "msgid \"Save the file.\"\n"
                                 "msgstr \"\"\n"
                                 "\n"
                                 "msgid \"Close the window.\"\n"
                                 "msgstr \"\"\n";

QString German(const QString& text)
{
    if (text == u"Open the file.")
        return u"Die Datei öffnen."_s;
    if (text == u"Save the file.")
        return u"Die Datei speichern."_s;
    if (text == u"Close the window.")
        return u"Das Fenster schließen."_s;
    return u"["_s + text + u"]"_s;
}

// Answers every request with the German of its text, after delayMs.
TScriptedHttpServer::THandler GermanPage(int delayMs = 0)
{
    return [delayMs](const QByteArray& request, int) {
        TScriptedReply reply;
        reply.parts.append(
            {TScriptedHttpServer::TranslationPage(German(RequestText(request))), delayMs});
        return reply;
    };
}

QString EditorText(TPoEditor* editor)
{
    return editor->text();
}

} // namespace

class TWindowTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString Fixture(const QString& name, const QByteArray& bytes)
    {
        const QString path = FDir.filePath(name);
        WriteFile(path, bytes);
        return path;
    }

private slots:
    void init() { qunsetenv("QUILLBRIDGE_SERVICE"); }

    void windowLayout()
    {
        const auto window = ShowMainWindow();
        QCOMPARE(window->windowTitle(), u"Quillbridge"_s);
        QCOMPARE(window->size(), QSize(870, 686));
        QCOMPARE(window->minimumSize(), QSize(200, 200));
        QCOMPARE(window->lblSourceTitle->text(), u"Source file"_s);
        QCOMPARE(window->lblDestinationTitle->text(), u"Destination file"_s);
        QVERIFY(window->lblSourceTitle->font().bold());
        QCOMPARE(window->TntSplitter1->handleWidth(), 5);
        QVERIFY(window->TntSplitter1->opaqueResize());
        QCOMPARE(window->cbSourceLanguage->width(), 145);
        QVERIFY(!window->cbSourceLanguage->isEditable());
        for (QComboBox* box : {window->cbSourceLanguage, window->cbDestinationLanguage}) {
            QCOMPARE(box->count(), 80);
            QCOMPARE(box->itemText(0), u"Afrikaans"_s);
            QCOMPARE(box->itemText(12), u"Chinese"_s);
            QCOMPARE(box->itemText(79), u"Zulu"_s);
        }
        QCOMPARE(window->cbSourceLanguage->currentText(), u"English"_s);
        QCOMPARE(window->cbDestinationLanguage->currentIndex(), 0);
        QCOMPARE(window->Run().Client().ConnectTimeout(), 10000);
        QCOMPARE(window->Run().Client().ReadTimeout(), 10000);
        QCOMPARE(window->pnl1->height(), 33);
        QCOMPARE(window->TntBitBtn1->size(), QSize(20, 20));
        QCOMPARE(window->TntBitBtn1->defaultAction(), window->actSourceSearch);
        QCOMPARE(window->TntBitBtn2->defaultAction(), window->actDestinationSearch);

        // The panel tool bars hold their commands in order, then a separator and the language.
        const QList<QAction*> left = window->TntToolBar1->actions();
        QCOMPARE(left.size(), 4);
        QCOMPARE(left[0], window->FileOpen1);
        QCOMPARE(left[1], window->actSaveSource);
        QVERIFY(left[2]->isSeparator());
        QCOMPARE(window->TntToolBar1->widgetForAction(left[3]), window->cbSourceLanguage);
        const QList<QAction*> right = window->TntToolBar2->actions();
        QCOMPARE(right.size(), 3);
        QCOMPARE(right[0], window->actSaveDestination);
        QCOMPARE(window->TntToolBar2->widgetForAction(right[2]), window->cbDestinationLanguage);
        const QList<QAction*> commands = window->TntToolBar3->actions();
        QCOMPARE(commands.size(), 3);
        QCOMPARE(commands[0], window->actTranslate);
        QCOMPARE(commands[1], window->actStop);

        // Status bar: "Progress:", the progress bar over panel 1, the estimate.
        QCOMPARE(window->sbStatusPanel0->text(), u"Progress:"_s);
        QCOMPARE(window->sbStatusPanel0->width(), 60);
        QCOMPARE(window->pbTranslate->parentWidget(), window->sbStatus);
        QCOMPARE(window->pbTranslate->width(), 200);
        QVERIFY(window->pbTranslate->isVisible());
        QVERIFY(window->pbTranslate->geometry().left() >
                window->sbStatusPanel0->geometry().right());
        QVERIFY(window->sbStatusPanel2->geometry().left() >
                window->pbTranslate->geometry().right());
        QVERIFY(window->sbStatusPanel2->width() >= 50);
        QVERIFY(window->sbStatusPanel2->text().isEmpty());
    }

    void menus()
    {
        const auto window = ShowMainWindow();
        const QList<QAction*> bar = window->menuBar()->actions();
        QCOMPARE(bar.size(), 4);
        QCOMPARE(bar[0]->text(), u"&File"_s);
        QCOMPARE(bar[1]->text(), u"&Translation"_s);
        QCOMPARE(bar[2]->text(), u"&Configuration"_s);
        QCOMPARE(bar[3]->text(), u"&Help"_s);
        const QList<QAction*> file = window->miFile->actions();
        QCOMPARE(file.size(), 4);
        QCOMPARE(file[0]->menu(), window->miSource);
        QCOMPARE(file[0]->text(), u"&Source"_s);
        QCOMPARE(file[1]->menu(), window->miDestination);
        QCOMPARE(file[1]->text(), u"&Destination"_s);
        QVERIFY(file[2]->isSeparator());
        QCOMPARE(file[3], window->FileExit1);
        // Save As follows each Save.
        QCOMPARE(
            window->miSource->actions(),
            (QList<QAction*>{window->FileOpen1, window->actSaveSource, window->actSaveSourceAs}));
        QCOMPARE(window->miDestination->actions(),
                 (QList<QAction*>{window->actSaveDestination, window->actSaveDestinationAs}));
        QCOMPARE(window->miTranslation->actions(),
                 (QList<QAction*>{window->actTranslate, window->actStop}));
        const QList<QAction*> configuration = window->miConfiguration->actions();
        QCOMPARE(configuration.size(), 5);
        QCOMPARE(configuration.mid(0, 4),
                 (QList<QAction*>{window->actIntelligentAction1, window->actKeepCode,
                                  window->actUntranslatedOnly, window->actMarkFuzzy}));
        QCOMPARE(window->actMarkFuzzy->text(), u"Mark translations as &fuzzy"_s);
        QVERIFY(window->actMarkFuzzy->isCheckable() && !window->actMarkFuzzy->isChecked());
        QCOMPARE(configuration[4]->menu(), window->miRequestsAtOnce);
        QCOMPARE(configuration[4]->text(), u"&Requests at once"_s);
        QCOMPARE(window->miHelp->actions(), QList<QAction*>{window->actAbout});
    }

    void actions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("hasIcon");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("checked"); // -1: not checkable

        const QKeySequence none;
        QTest::newRow("open") << u"FileOpen1"_s << u"&Open..."_s << u"Open"_s
                              << QKeySequence(u"Ctrl+O"_s) << true << true << -1;
        // Both save commands show Ctrl+S; each takes it only in its own editor.
        const QKeySequence ctrlS(u"Ctrl+S"_s);
        QTest::newRow("save source")
            << u"actSaveSource"_s << u"&Save"_s << u"Save"_s << ctrlS << true << false << -1;
        QTest::newRow("save destination")
            << u"actSaveDestination"_s << u"&Save"_s << u"Save"_s << ctrlS << true << false << -1;
        QTest::newRow("exit") << u"FileExit1"_s << u"E&xit"_s << u"Exit"_s << none << true << true
                              << -1;
        QTest::newRow("source search")
            << u"actSourceSearch"_s << QString() << u"Search"_s << none << true << true << -1;
        QTest::newRow("destination search")
            << u"actDestinationSearch"_s << QString() << u"Search"_s << none << true << true << -1;
        QTest::newRow("translate") << u"actTranslate"_s << u"&Translate"_s << u"Start translation"_s
                                   << QKeySequence(u"F9"_s) << true << false << -1;
        QTest::newRow("stop") << u"actStop"_s << u"&Stop"_s << u"Break translation"_s
                              << QKeySequence(u"Ctrl+F9"_s) << true << false << -1;
        QTest::newRow("intelligent")
            << u"actIntelligentAction1"_s << u"Use &intelligent translation"_s << QString() << none
            << false << true << 1;
        QTest::newRow("keep code") << u"actKeepCode"_s << u"&Keep code and markup unchanged"_s
                                   << QString() << none << false << true << 1;
        QTest::newRow("untranslated only")
            << u"actUntranslatedOnly"_s << u"&Skip already translated strings"_s << QString()
            << none << false << true << 0;
        QTest::newRow("about") << u"actAbout"_s << u"&About..."_s << QString() << none << false
                               << true << -1;
    }

    void actions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, hasIcon);
        QFETCH(bool, enabled);
        QFETCH(int, checked);
        TfrmMain window;
        auto* action = window.findChild<QAction*>(name);
        QVERIFY(action);
        QCOMPARE(action->text(), caption);
        if (!hint.isEmpty())
            QCOMPARE(action->toolTip(), hint);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(!action->icon().isNull(), hasIcon);
        QCOMPARE(action->isEnabled(), enabled);
        QCOMPARE(action->isCheckable(), checked >= 0);
        if (checked >= 0)
            QCOMPARE(action->isChecked(), checked == 1);
        if (hasIcon) {
            // A disabled command shows a greyed form of its icon.
            const QImage normal = action->icon().pixmap(16, QIcon::Normal).toImage();
            const QImage greyed = action->icon().pixmap(16, QIcon::Disabled).toImage();
            QVERIFY(normal != greyed);
        }
    }

    void longHints()
    {
        TfrmMain window;
        QCOMPARE(window.FileOpen1->whatsThis(), u"Opens an existing file"_s);
        QCOMPARE(window.FileExit1->whatsThis(), u"Quits the application"_s);
    }

    void enablingRulesByTyping()
    {
        const auto window = ShowMainWindow();
        TPoEditor* source = window->seSource;
        source->setFocus();
        QTest::keyClicks(source, u"msgid \"x\""_s);
        QVERIFY(window->actTranslate->isEnabled());
        QVERIFY(window->actSaveSource->isEnabled());
        QTest::keyClick(source, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(source, Qt::Key_Delete);
        QVERIFY(source->IsTextEmpty());
        QVERIFY(!window->actTranslate->isEnabled());
        QVERIFY(window->actSaveSource->isEnabled());
        QTest::keyClick(source, Qt::Key_M);
        QVERIFY(window->actTranslate->isEnabled());

        TPoEditor* destination = window->seDestination;
        destination->setFocus();
        QTest::keyClick(destination, Qt::Key_X);
        QVERIFY(window->actSaveDestination->isEnabled());
        QTest::keyClick(destination, Qt::Key_Backspace);
        QVERIFY(!window->actSaveDestination->isEnabled());
    }

    void resizeSplitsEvenly()
    {
        const auto window = ShowMainWindow();
        for (const QSize size : {QSize(1000, 700), QSize(640, 480), QSize(1201, 800)}) {
            window->resize(size);
            QTRY_COMPARE(window->pnlLeft->width(), window->frameGeometry().width() / 2 - 10);
        }
        // A splitter drag lasts until the next resize.
        QSplitterHandle* handle = window->TntSplitter1->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(-120, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-120, 0));
        const int dragged = window->pnlLeft->width();
        QVERIFY(dragged < window->frameGeometry().width() / 2 - 10 - 60);
        QTest::qWait(50);
        QCOMPARE(window->pnlLeft->width(), dragged);
        window->resize(900, 700);
        QTRY_COMPARE(window->pnlLeft->width(), window->frameGeometry().width() / 2 - 10);
        QVERIFY(window->pnlLeft->width() != dragged);
    }

    void openTranslateAndSave()
    {
        TScriptedHttpServer server(GermanPage());
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const QString source = Fixture(u"three.po"_s, ThreeMessages);
        const auto window = ShowMainWindow();
        {
            TFileDialogAnswer answer(source);
            QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
            QCOMPARE(answer.Shown, 1);
        }
        Activate(window.get());
        QCOMPARE(EditorText(window->seSource).toUtf8(), ThreeMessages);
        QVERIFY(window->actTranslate->isEnabled());
        QVERIFY(window->actSaveSource->isEnabled());
        QVERIFY(!window->actSaveDestination->isEnabled());

        QTest::keyClick(window.get(), Qt::Key_F9);
        QCOMPARE(server.RequestCount(), 3);
        QVERIFY(server.Requests().at(0).contains("langpair=en|af"));
        const QStringList lines = window->seDestination->Lines().Lines();
        QCOMPARE(lines.value(2), u"msgstr \"Die Datei öffnen.\""_s);
        QCOMPARE(lines.value(5), u"msgstr \"Die Datei speichern.\""_s);
        QCOMPARE(lines.value(8), u"msgstr \"Das Fenster schließen.\""_s);
        QVERIFY(window->actSaveDestination->isEnabled());
        QVERIFY(window->actTranslate->isEnabled());
        QVERIFY(!window->actStop->isEnabled());
        QCOMPARE(window->pbTranslate->value(), 0);
        QVERIFY(window->sbStatusPanel2->text().isEmpty());

        // Ctrl+S in the destination asks for a name and writes UTF-8 with CR LF.
        const QString saved = FDir.filePath(u"three-de"_s);
        const QString destinationText = window->seDestination->text();
        {
            TFileDialogAnswer answer(saved);
            window->seDestination->setFocus();
            QTest::keyClick(window->seDestination, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(answer.Shown, 1);
        }
        QVERIFY(!window->actSaveDestination->isEnabled());
        const QByteArray written = ReadFile(saved + u".po"_s);
        QVERIFY(written.startsWith("#: main.c:10\r\nmsgid \"Open the file.\"\r\n"));
        QVERIFY(written.contains(u"msgstr \"Die Datei öffnen.\"\r\n"_s.toUtf8()));
        QCOMPARE(window->seDestination->text(), destinationText);
    }

    void stopDuringSlowRequest()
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
        const QStringList lines = window->seDestination->Lines().Lines();
        QCOMPARE(lines.value(2), u"msgstr \"Die Datei öffnen.\""_s);
        QCOMPARE(lines.value(5), u"msgstr \"\""_s);
        QVERIFY(window->actTranslate->isEnabled());
        QVERIFY(!window->actStop->isEnabled());
    }

    void commandsWorkWhileRequestWaits()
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
        const QStringList lines = window->seDestination->Lines().Lines();
        QCOMPARE(lines.value(2), u"msgstr \"Die Datei öffnen.\""_s);
        QCOMPARE(lines.value(5), u"msgstr \"Die Datei speichern.\""_s);
        QCOMPARE(lines.value(8), u"msgstr \"\""_s);
        QVERIFY(window->seSource->text().endsWith(u"z"_s));
        QVERIFY(!window->actStop->isEnabled());
    }

    // The choices of Configuration > Requests at once, one of them at a time; the one chosen
    // puts that many requests on the wire together when the next run starts.
    void requestsAtOnceFromTheMenu()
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
        const QStringList lines = window->seDestination->Lines().Lines();
        QCOMPARE(lines.value(2), u"msgstr \"Die Datei öffnen.\""_s);
        QCOMPARE(lines.value(5), u"msgstr \"Die Datei speichern.\""_s);
        QCOMPARE(lines.value(8), u"msgstr \"Das Fenster schließen.\""_s);
    }

    void openDuringRunAbandonsIt()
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

    void closeDuringRunWaitsForIt()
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

    void ctrlSByFocus_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("sourceEnabled");
        QTest::addColumn<bool>("destinationEnabled");
        QTest::addColumn<int>("sourceSaves");
        QTest::addColumn<int>("destinationSaves");

        QTest::newRow("source editor") << u"seSource"_s << true << true << 1 << 0;
        QTest::newRow("source editor, its save disabled")
            << u"seSource"_s << false << true << 0 << 0;
        QTest::newRow("destination editor") << u"seDestination"_s << true << true << 0 << 1;
        QTest::newRow("destination editor, its save disabled")
            << u"seDestination"_s << true << false << 0 << 0;
        QTest::newRow("source search box") << u"edtSourceSearch"_s << true << true << 0 << 0;
        QTest::newRow("destination search box")
            << u"edtDestinationSearch"_s << true << true << 0 << 0;
        QTest::newRow("language box") << u"cbDestinationLanguage"_s << true << true << 0 << 0;
    }

    void ctrlSByFocus()
    {
        QFETCH(QString, focus);
        QFETCH(bool, sourceEnabled);
        QFETCH(bool, destinationEnabled);
        QFETCH(int, sourceSaves);
        QFETCH(int, destinationSaves);
        const auto window = ShowMainWindow();
        window->FileOpen1Accept(Fixture(u"ctrls.po"_s, "msgid \"a\"\nmsgstr \"\"\n"));
        window->seDestination->LoadLines([] {
            TLineList lines;
            lines.SetText(u"msgid \"a\"\r\nmsgstr \"b\""_s);
            return lines;
        }());
        window->actSaveSource->setEnabled(sourceEnabled);
        window->actSaveDestination->setEnabled(destinationEnabled);
        QSignalSpy sourceSpy(window->actSaveSource, &QAction::triggered);
        QSignalSpy destinationSpy(window->actSaveDestination, &QAction::triggered);
        auto* target = window->findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        const QString sourceBefore = window->seSource->text();
        const QString destinationBefore = window->seDestination->text();
        TFileDialogAnswer cancel{QString()};
        QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(sourceSpy.count(), sourceSaves);
        QCOMPARE(destinationSpy.count(), destinationSaves);
        QCOMPARE(window->seSource->text(), sourceBefore);
        QCOMPARE(window->seDestination->text(), destinationBefore);
        if (auto* box = qobject_cast<QLineEdit*>(target))
            QVERIFY(box->text().isEmpty());
        if (sourceSaves)
            QVERIFY(!window->actSaveSource->isEnabled()); // written to its file, no dialog
    }

    void fileErrorShownWithFullStop()
    {
        const auto window = ShowMainWindow();
        window->seSource->setFocus();
        QTest::keyClicks(window->seSource, u"kept"_s);
        const QString missing = FDir.filePath(u"missing.po"_s);
        TMessageBoxWatcher boxes;
        // The typed text is not saved first: the question about it, then the error.
        boxes.UnsavedAnswer = QMessageBox::Discard;
        {
            TFileDialogAnswer answer(missing);
            QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        }
        QTRY_COMPARE(boxes.Seen.Count, 2);
        QCOMPARE(boxes.Seen.Title, u"Quillbridge"_s);
        QCOMPARE(boxes.Seen.Icon, QMessageBox::Critical);
        QCOMPARE(boxes.Seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY2(boxes.Seen.Text.startsWith(u"Cannot open file \""_s + missing + u"\". "_s),
                 qPrintable(boxes.Seen.Text));
        QVERIFY(boxes.Seen.Text.endsWith(u'.'));
        QVERIFY(!boxes.Seen.Text.endsWith(u".."_s));
        QCOMPARE(window->seSource->text(), u"kept"_s);
        QVERIFY(window->isVisible());
    }

    void saveErrorKeepsSaveEnabled()
    {
        const auto window = ShowMainWindow();
        QDir(FDir.path()).mkdir(u"gone"_s);
        const QString path = FDir.filePath(u"gone/a.po"_s);
        WriteFile(path, "msgid \"a\"\nmsgstr \"\"\n");
        window->FileOpen1Accept(path);
        QVERIFY(QDir(FDir.filePath(u"gone"_s)).removeRecursively());
        TMessageBoxWatcher boxes;
        window->seSource->setFocus();
        QTest::keyClick(window->seSource, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(boxes.Seen.Count, 1);
        QVERIFY2(boxes.Seen.Text.startsWith(u"Cannot create file \""_s + path + u"\". "_s),
                 qPrintable(boxes.Seen.Text));
        QVERIFY(boxes.Seen.Text.endsWith(u'.'));
        QVERIFY(window->actSaveSource->isEnabled());
    }

    void errorDisplayText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no full stop") << u"Stream read error"_s << u"Stream read error."_s;
        QTest::newRow("has full stop") << u"Done."_s << u"Done."_s;
        QTest::newRow("ends in other punctuation") << u"Why?"_s << u"Why?."_s;
    }

    void errorDisplayText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorDisplayText(message), shown);
    }

    void failingCommandDoesNotEscape()
    {
        TMessageBoxWatcher boxes;
        const bool ok = RunCommand(nullptr, [] { throw std::runtime_error("Broken pipe"); });
        QVERIFY(!ok);
        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(boxes.Seen.Text, u"Broken pipe."_s);
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SetUpApplication();
    if (qEnvironmentVariableIsSet("QB_SCREENSHOT"))
        return TakeScreenshot(qEnvironmentVariable("QB_SCREENSHOT"));
    int status = 0;
    {
        TWindowTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    status |= RunEditorsTest(argc, argv);
    status |= RunAboutTest(argc, argv);
    status |= RunAlignmentTest(argc, argv);
    status |= RunUnsavedTest(argc, argv);
    status |= RunRunStatusTest(argc, argv);
    return status;
}

#include "tst_window.moc"
