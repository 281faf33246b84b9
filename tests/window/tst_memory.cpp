// The translation memory as the window offers it: Configuration > Fill from memory only, the
// Translation memory dialog, and what a saved destination teaches the next run.

#include "common/FreshMemory.h"
#include "window/TfrmMemory.h"
#include "WindowTest.h"

#include <optional>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace {

// Opens the dialog with Configuration > Translation memory..., runs drive on it while it shows,
// then closes it with Close; false when it never showed.
[[nodiscard]] bool WithMemoryDialog(TfrmMain& window, const std::function<void(TfrmMemory&)>& drive)
{
    bool shown = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TfrmMemory*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        shown = true;
        drive(*dialog);
        dialog->btnClose->click();
    });
    poll.start();
    window.actMemory->trigger();
    return shown;
}

QStringList ListedFiles(const TfrmMemory& dialog)
{
    QStringList files;
    for (int row = 0; row < dialog.lbFiles->count(); ++row)
        files << dialog.lbFiles->item(row)->text();
    return files;
}

} // namespace

class TMemoryDialogTest : public QObject
{
    Q_OBJECT

    std::optional<TFreshMemory> FMemory;
    QTemporaryDir FDir;

    QString Fixture(const QString& name, const QByteArray& bytes)
    {
        const QString path = FDir.filePath(name);
        WriteFile(path, bytes);
        return path;
    }

private slots:
    void init()
    {
        qunsetenv("QUILLBRIDGE_SERVICE");
        FMemory.emplace();
    }
    void cleanup() { FMemory.reset(); }

    // Fill from memory only starts unchecked and reaches the run's options; the window's
    // memory uses every file it holds.
    void memoryOnlyReachesTheOptions()
    {
        const auto window = ShowMainWindow();
        QVERIFY(window->actMemoryOnly->isCheckable());
        QVERIFY(!window->actMemoryOnly->isChecked());
        TMemoryOptions memory = window->Options().Memory;
        QVERIFY(memory.Use);
        QVERIFY(!memory.MemoryOnly);
        QVERIFY(memory.System);
        QCOMPARE(memory.NearThreshold, 80);
        QVERIFY(memory.LearnOnSave);
        QVERIFY(!memory.Files.has_value());
        window->actMemoryOnly->trigger();
        QVERIFY(window->Options().Memory.MemoryOnly);
        window->actMemoryOnly->trigger();
        QVERIFY(!window->Options().Memory.MemoryOnly);
    }

    // The dialog's check boxes and threshold are the window's settings, kept from one showing
    // to the next.
    void settingsReachTheOptions()
    {
        const auto window = ShowMainWindow();
        QVERIFY(WithMemoryDialog(*window, [](TfrmMemory& dialog) {
            QCOMPARE(dialog.windowTitle(), u"Translation memory"_s);
            QCOMPARE(dialog.chkSystem->text(), u"&Use this machine's installed translations"_s);
            QVERIFY(dialog.chkSystem->isChecked());
            QCOMPARE(dialog.chkLearn->text(), u"&Learn from saved translations"_s);
            QVERIFY(dialog.chkLearn->isChecked());
            QCOMPARE(dialog.seNearThreshold->minimum(), 50);
            QCOMPARE(dialog.seNearThreshold->maximum(), 100);
            QCOMPARE(dialog.seNearThreshold->value(), 80);
            QVERIFY(!dialog.btnRemove->isEnabled());
            // On the box itself: a click beside its text misses it.
            QTest::mouseClick(dialog.chkSystem, Qt::LeftButton, {}, QPoint(6, 6));
            dialog.chkLearn->setFocus();
            QTest::keyClick(dialog.chkLearn, Qt::Key_Space);
            dialog.seNearThreshold->setFocus();
            dialog.seNearThreshold->selectAll();
            QTest::keyClicks(dialog.seNearThreshold, u"95"_s);
            QCOMPARE(dialog.seNearThreshold->value(), 95);
            // Above the range: the spin box keeps to it.
            dialog.seNearThreshold->setValue(150);
        }));
        const TMemoryOptions memory = window->Options().Memory;
        QVERIFY(!memory.System);
        QVERIFY(!memory.LearnOnSave);
        QCOMPARE(memory.NearThreshold, 100);
        QVERIFY(!memory.Files.has_value());
        QVERIFY(WithMemoryDialog(*window, [](TfrmMemory& dialog) {
            QVERIFY(!dialog.chkSystem->isChecked());
            QVERIFY(!dialog.chkLearn->isChecked());
            QCOMPARE(dialog.seNearThreshold->value(), 100);
            dialog.seNearThreshold->setValue(70);
            dialog.chkSystem->setChecked(true);
        }));
        QCOMPARE(window->Options().Memory.NearThreshold, 70);
        QVERIFY(window->Options().Memory.System);
    }

    // Add... and Add Folder... import through their file dialogs and list what the memory
    // holds; Remove drops the selected files from the memory.
    void addImportsAndRemoveRemoves()
    {
        const QString first = Fixture(u"first.po"_s, ThreeMessages);
        const QString second = Fixture(u"second.po"_s, ThreeMessages);
        const QString folder = FDir.filePath(u"folder"_s);
        QVERIFY(QDir().mkpath(folder));
        WriteFile(folder + u"/third.po"_s, ThreeMessages);
        const auto window = ShowMainWindow();
        QStringList filters;
        QVERIFY(WithMemoryDialog(*window, [&](TfrmMemory& dialog) {
            QVERIFY(ListedFiles(dialog).isEmpty());
            {
                TFileDialogAnswer answer(first);
                QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
                QCOMPARE(answer.Shown, 1);
                filters = answer.NameFilters;
            }
            {
                TFileDialogAnswer answer(second);
                QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
                QCOMPARE(answer.Shown, 1);
            }
            {
                TFileDialogAnswer answer(folder);
                QTest::mouseClick(dialog.btnAddFolder, Qt::LeftButton);
                QCOMPARE(answer.Shown, 1);
            }
            QCOMPARE(ListedFiles(dialog), (QStringList{first, second, folder}));
            // Cancel adds nothing.
            {
                TFileDialogAnswer cancel{QString()};
                QTest::mouseClick(dialog.btnAdd, Qt::LeftButton);
                QCOMPARE(cancel.Shown, 1);
            }
            QCOMPARE(ListedFiles(dialog).size(), 3);
            dialog.lbFiles->setCurrentRow(1);
            QVERIFY(dialog.btnRemove->isEnabled());
            QTest::mouseClick(dialog.btnRemove, Qt::LeftButton);
            QCOMPARE(ListedFiles(dialog), (QStringList{first, folder}));
            QVERIFY(!dialog.btnRemove->isEnabled());
        }));
        QVERIFY2(filters.value(0).contains(u"*.po"_s) && filters.value(0).contains(u"*.mo"_s) &&
                     filters.value(0).contains(u"*.tmx"_s),
                 qPrintable(filters.join(u"; "_s)));
        QCOMPARE(window->Memory().Files(), (QStringList{first, folder}));
        // Shown again as the memory holds them.
        QVERIFY(WithMemoryDialog(*window, [&](TfrmMemory& dialog) {
            QCOMPARE(ListedFiles(dialog), (QStringList{first, folder}));
        }));
    }

    void clearAsksFirst_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("cleared");

        QTest::newRow("Clear empties the memory") << QMessageBox::Yes << true;
        QTest::newRow("No keeps it") << QMessageBox::No << false;
    }

    void clearAsksFirst()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, cleared);

        const QString file = Fixture(u"clear.po"_s, ThreeMessages);
        const auto window = ShowMainWindow();
        TMessageBoxWatcher boxes;
        boxes.Answers.insert(u"ClearMemoryQuestion"_s, answer);
        QVERIFY(WithMemoryDialog(*window, [&](TfrmMemory& dialog) {
            dialog.AddPath(file);
            QTest::mouseClick(dialog.btnClear, Qt::LeftButton);
            QCOMPARE(ListedFiles(dialog).isEmpty(), cleared);
        }));
        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(boxes.Seen.Icon, QMessageBox::Question);
        QCOMPARE(window->Memory().Files().isEmpty(), cleared);
    }
};

int RunMemoryDialogTest(int argc, char** argv)
{
    TMemoryDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_memory.moc"
