#include "window/TPoEditor.h"
#include "WindowTestSupport.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QMessageBox::StandardButton)

// Closing the window or opening another file asks about changes that would be lost.
class TUnsavedTest : public QObject
{
    Q_OBJECT

private slots:
    void closingAsksFirst_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("onDisk");

        QTest::newRow("Cancel keeps everything") << QMessageBox::Cancel << false << Original;
        QTest::newRow("Discard closes without saving") << QMessageBox::Discard << true << Original;
        QTest::newRow("Save saves, then closes")
            << QMessageBox::Save << true << QByteArray("# edited\nmsgid \"a\"\nmsgstr \"\"\n");
    }

    void closingAsksFirst()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, closed);
        QFETCH(QByteArray, onDisk);

        const auto window = ShowMainWindow();
        const QString file = FDir.filePath(u"unsaved.po"_s);
        WriteFile(file, Original);
        window->FileOpen1Accept(file);
        QVERIFY(!window->SourceUnsaved());
        window->seSource->insertAt(u"# edited\n"_s, 0, 0);
        QVERIFY(window->SourceUnsaved());

        TMessageBoxWatcher boxes;
        boxes.UnsavedAnswer = answer == QMessageBox::Cancel ? QMessageBox::NoButton : answer;
        window->close();

        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(boxes.Seen.Text, u"Save the changes to \"unsaved.po\"?"_s);
        QCOMPARE(boxes.Seen.Buttons,
                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(window->isVisible(), !closed);
        QCOMPARE(ReadFile(file), onDisk);
        QVERIFY(window->seSource->text().startsWith(u"# edited"_s));
    }

    // A translated destination that was never saved counts as a change; the question names it
    // even without a file.
    void translatedDestinationCounts()
    {
        const auto window = ShowMainWindow();
        window->seDestination->insertAt(u"msgstr \"x\""_s, 0, 0);
        QVERIFY(window->DestinationUnsaved());
        TMessageBoxWatcher boxes;
        window->close();
        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(boxes.Seen.Text, u"Save the changes to the destination?"_s);
        QVERIFY(window->isVisible());
    }

    void nothingToAskWithoutChanges()
    {
        const auto window = ShowMainWindow();
        TMessageBoxWatcher boxes;
        window->close();
        QCOMPARE(boxes.Seen.Count, 0);
        QVERIFY(!window->isVisible());
    }

    // Cancel before the open dialog: no dialog, both texts as they were.
    void openingAsksFirst()
    {
        const auto window = ShowMainWindow();
        window->seSource->insertAt(u"typed"_s, 0, 0);
        TMessageBoxWatcher boxes;
        TFileDialogAnswer dialog(FDir.filePath(u"other.po"_s));
        window->FileOpen1->trigger();
        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(dialog.Shown, 0);
        QCOMPARE(window->seSource->text(), u"typed"_s);
    }

private:
    static inline const QByteArray Original = "msgid \"a\"\nmsgstr \"\"\n";
    QTemporaryDir FDir;
};

int RunUnsavedTest(int argc, char** argv)
{
    TUnsavedTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unsaved.moc"
