// SPDX-License-Identifier: GPL-3.0-or-later
#include "lines/Utf8Lines.h"
#include "po/CatalogueEntries.h"
#include "window/TPoEditor.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A translation memory for the picture, made of a Spanish catalogue of the same program: some of
// its entries as they are (exact matches), some with their msgid changed a little (near
// matches, written fuzzy), the rest left to the engine. The picture so shows each kind of mark.
QByteArray PictureMemory(const QByteArray& catalogue)
{
    TUtf8Lines lines;
    lines.SetText(catalogue);
    const std::vector<TCatalogueEntry> entries = ScanCatalogueEntries(lines);
    QByteArray memory;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const TCatalogueEntry& entry = entries[k];
        const bool near = k % 4 == 2;
        if (!entry.Header && k % 4 != 0 && !near)
            continue;
        for (int line = entry.First; line <= entry.Last; ++line) {
            QByteArray text = lines.Bytes(line).toByteArray();
            // Before the closing quote, and before a final "\n" escape.
            if (near && line == entry.Msgid && text.endsWith('"') && text.size() > 12)
                text.insert(text.size() - (text.endsWith("\\n\"") ? 3 : 1), " now");
            memory += text + '\n';
        }
        memory += '\n';
    }
    return memory;
}

} // namespace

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
    const QString memoryCatalogue = qEnvironmentVariable(
        "QB_SCREENSHOT_MEMORY", QStringLiteral(QB_TEST_DATA_DIR "/diffutils.es.po"));
    if (!memoryCatalogue.isEmpty()) {
        QFile source(memoryCatalogue);
        QTemporaryDir folder;
        QFile memory(folder.filePath(u"memory.es.po"_s));
        if (!source.open(QIODevice::ReadOnly) || !memory.open(QIODevice::WriteOnly) ||
            memory.write(PictureMemory(source.readAll())) < 0)
            return 1;
        memory.close();
        window.MemorySettings().System = false;
        window.Memory().ImportFile(memory.fileName(), u"en"_s, u"es"_s);
    }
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
