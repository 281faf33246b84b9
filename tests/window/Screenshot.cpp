#include "window/TPoEditor.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>

using namespace Qt::StringLiterals;

// Not a test: takes the README's picture of the window with a catalogue open and translated,
// against the translation page QUILLBRIDGE_SERVICE names (scripts/screenshot starts one).
int TakeScreenshot(const QString& path)
{
    const QString catalogue = qEnvironmentVariable(
        "QB_SCREENSHOT_CATALOGUE", QStringLiteral(QB_TEST_DATA_DIR "/diffutils.untranslated.po"));
    TfrmMain window;
    window.resize(1200, 780);
    window.move(0, 0);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    window.Run().SetAttemptLimit(3);
    window.FileOpen1Accept(catalogue);
    window.cbDestinationLanguage->setCurrentIndex(window.cbDestinationLanguage->findText(
        qEnvironmentVariable("QB_SCREENSHOT_LANGUAGE", u"Spanish"_s)));
    window.actTranslate->trigger();
    // The picture shows the end of the run, which the attempt limit brings also against a page
    // that keeps failing.
    if (!QTest::qWaitFor([&window] { return !window.Run().IsRunning(); }, 600000))
        return 1;
    window.seSource->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    window.edtSourceSearch->setText(u"msgid"_s);
    window.seDestination->setCursorPosition(window.seDestination->firstVisibleLine() + 3, 0);
    QTest::qWait(300);
    // Under a window manager the picture shows the frame and its title, which names the files;
    // without one, the window alone.
    const QRect frame = window.frameGeometry();
    const QPixmap picture =
        frame != window.geometry() && window.screen()
            ? window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            : window.grab();
    if (!picture.save(path, "PNG"))
        return 1;
    qInfo("%s: %d of %d items translated", qPrintable(QFileInfo(path).fileName()),
          window.Run().WorkList().ItemCount() - window.Run().Outcome().GivenUpCount(),
          window.Run().WorkList().ItemCount());
    return 0;
}
