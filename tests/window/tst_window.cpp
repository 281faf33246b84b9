// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TApplication.h"
#include "window/TErrorDisplay.h"
#include "WindowTest.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Checks the main window's layout, its splitter and the display of errors, and holds the program's
// entry point for all the window tests. The functions declared here each run one group of tests,
// and main calls them in turn under a single QApplication and joins their results into one exit
// status. RequestText also serves the scripted servers of the other tests, which build their
// answers from the text a request carries.
int RunEditorsTest(int argc, char** argv);
int RunAboutTest(int argc, char** argv);
int RunUnsavedTest(int argc, char** argv);
int RunRunStatusTest(int argc, char** argv);
int RunAlignmentTest(int argc, char** argv);
int RunMemoryDialogTest(int argc, char** argv);
int RunMarksTest(int argc, char** argv);
int RunReviewTest(int argc, char** argv);
int RunWrapTest(int argc, char** argv);
int RunKeysTest(int argc, char** argv);
int RunLocalServiceTest(int argc, char** argv);
int RunInterfaceTest(int argc, char** argv);
int TakeScreenshot(const QString& path);

// Returns the decoded value of the text field, or an empty string when there is none. For
// "text=a%2Bb+c&x=1" the value starts at 5 and the "&" is at 12, so 7 bytes are taken and "a+b c"
// comes back.
QString RequestText(const QByteArray& rawRequest)
{
    const qsizetype start = rawRequest.indexOf("text=");
    if (start < 0)
        return {};
    qsizetype end = rawRequest.indexOf('&', start);
    QByteArray value = rawRequest.mid(start + 5, end - start - 5);
    // Has to come before the percent decoding: a plus sign in the text itself arrives as %2B and
    // would otherwise become a space as well.
    value.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
}

void TWindowTest::windowLayout()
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
    // Both boxes must hold the same list; the first, a middle and the last entry stand for its
    // order.
    for (QComboBox* box : {window->cbSourceLanguage, window->cbDestinationLanguage}) {
        QCOMPARE(box->count(), 80);
        QCOMPARE(box->itemText(0), u"Afrikaans"_s);
        QCOMPARE(box->itemText(12), u"Chinese"_s);
        QCOMPARE(box->itemText(79), u"Zulu"_s);
    }
    QCOMPARE(window->cbSourceLanguage->currentText(), u"English"_s);
    // Index 0 is Afrikaans, so the two boxes start on different languages.
    QCOMPARE(window->cbDestinationLanguage->currentIndex(), 0);
    QCOMPARE(window->Run().Limits().ConnectTimeout, 10000);
    QCOMPARE(window->Run().Limits().ReadTimeout, 10000);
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
    // A widget placed in a tool bar is represented there by an action of its own, so the language
    // box counts as the fourth entry and is reached through that action.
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
    // True only because the window is shown: the bar is visible even when no run is going on.
    QVERIFY(window->pbTranslate->isVisible());
    QVERIFY(window->pbTranslate->geometry().left() > window->sbStatusPanel0->geometry().right());
    QVERIFY(window->sbStatusPanel2->geometry().left() > window->pbTranslate->geometry().right());
    QVERIFY(window->sbStatusPanel2->width() >= 50);
    QVERIFY(window->sbStatusPanel2->text().isEmpty());
}

void TWindowTest::resizeSplitsEvenly()
{
    const auto window = ShowMainWindow();
    // The left panel gets half the frame width less 10, in whole numbers: a frame 1201 wide gives
    // 600 - 10 = 590.
    for (const QSize size : {QSize(1000, 700), QSize(640, 480), QSize(1201, 800)}) {
        window->resize(size);
        // The panel may take its new width only once events have been processed, so the check is
        // repeated until it holds or times out.
        QTRY_COMPARE(window->pnlLeft->width(), window->frameGeometry().width() / 2 - 10);
    }
    // A splitter drag lasts until the next resize.
    QSplitterHandle* handle = window->TntSplitter1->handle(1);
    // Handle 1 lies between the two panels; a QSplitter's handle 0 is always hidden.
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(-120, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-120, 0));
    const int dragged = window->pnlLeft->width();
    // The pointer moved 120 to the left, and at least half of that must show. From 590 the panel
    // has to end below 530, which leaves room for the style's drag handling.
    QVERIFY(dragged < window->frameGeometry().width() / 2 - 10 - 60);
    // Gives a delayed even split the time to happen, so that the next check would catch it.
    QTest::qWait(50);
    QCOMPARE(window->pnlLeft->width(), dragged);
    window->resize(900, 700);
    QTRY_COMPARE(window->pnlLeft->width(), window->frameGeometry().width() / 2 - 10);
    QVERIFY(window->pnlLeft->width() != dragged);
}

void TWindowTest::errorDisplayText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no full stop") << u"Stream read error"_s << u"Stream read error."_s;
    QTest::newRow("has full stop") << u"Done."_s << u"Done."_s;
    // Only a full stop counts as an ending, so a question mark gets one added after it.
    QTest::newRow("ends in other punctuation") << u"Why?"_s << u"Why?."_s;
}

void TWindowTest::errorDisplayText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // Has to exist before the error is shown, since nothing else in the test would close the box.
    TMessageBoxWatcher boxes;
    ShowError(nullptr, message);
    QCOMPARE(boxes.Seen.Count, 1);
    QCOMPARE(boxes.Seen.Text, shown);
}

void TWindowTest::failingCommandDoesNotEscape()
{
    TMessageBoxWatcher boxes;
    // The exception must stop inside RunCommand, which reports it by returning false and by a box
    // with the exception's text. The text gets its full stop just as in ShowError.
    const bool ok = RunCommand(nullptr, [] { throw std::runtime_error("Broken pipe"); });
    QVERIFY(!ok);
    QCOMPARE(boxes.Seen.Count, 1);
    QCOMPARE(boxes.Seen.Text, u"Broken pipe."_s);
}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    SetUpApplication();
    // With this variable set the program takes a screenshot to the given path and runs no tests.
    if (qEnvironmentVariableIsSet("QB_SCREENSHOT"))
        return TakeScreenshot(qEnvironmentVariable("QB_SCREENSHOT"));
    int status = 0;
    {
        TWindowTest test;
        // qExec returns the number of failed tests. Joining the values with "or" keeps the status
        // non-zero once a group has failed, whatever the later ones return.
        status |= QTest::qExec(&test, argc, argv);
    }
    status |= RunEditorsTest(argc, argv);
    status |= RunAboutTest(argc, argv);
    status |= RunAlignmentTest(argc, argv);
    status |= RunUnsavedTest(argc, argv);
    status |= RunRunStatusTest(argc, argv);
    status |= RunMemoryDialogTest(argc, argv);
    status |= RunMarksTest(argc, argv);
    status |= RunReviewTest(argc, argv);
    status |= RunWrapTest(argc, argv);
    status |= RunKeysTest(argc, argv);
    status |= RunLocalServiceTest(argc, argv);
    status |= RunInterfaceTest(argc, argv);
    return status;
}
