// SPDX-License-Identifier: GPL-3.0-or-later
// The window with a QUILLBRIDGE_SERVICE that makes no address.

#include "common/LineLists.h"
#include "window/TPoEditor.h"
#include "WindowTest.h"

#include <QAction>

using namespace Qt::StringLiterals;

// Translate shows the setting's fault in the error display and starts no run, which would fail
// every request and try again for ever; the commands are as before.
void TWindowTest::malformedServiceShownAtTranslate()
{
    qputenv("QUILLBRIDGE_SERVICE", "http://127.0.0.1:8737");
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"service.po"_s, ThreeMessages));
    const QStringList before = LinesOf(window->seDestination->Lines());
    TMessageBoxWatcher boxes;

    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(WaitForRunEnd(*window));

    QCOMPARE(boxes.Seen.Count, 1);
    QCOMPARE(boxes.Seen.Icon, QMessageBox::Critical);
    QVERIFY2(boxes.Seen.Text.startsWith(
                 u"QUILLBRIDGE_SERVICE \"http://127.0.0.1:8737\" is not of the form host[:port]"_s),
             qPrintable(boxes.Seen.Text));
    QCOMPARE(LinesOf(window->seDestination->Lines()), before);
    QVERIFY(window->actTranslate->isEnabled());
    QVERIFY(!window->actStop->isEnabled());
}
