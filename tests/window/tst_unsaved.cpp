#include "window/TPoEditor.h"
#include "WindowTestSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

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

    // A .po file dropped on the window or on either editor opens as the source, after the
    // question about unsaved changes.
    void droppedCatalogueOpens_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("window") << u"frmMain"_s;
        QTest::newRow("source editor") << u"seSource"_s;
        QTest::newRow("destination editor") << u"seDestination"_s;
    }

    void droppedCatalogueOpens()
    {
        QFETCH(QString, target);
        const auto window = ShowMainWindow();
        const QString file = FDir.filePath(u"dropped.po"_s);
        WriteFile(file, Original);
        QWidget* widget = window.get();
        if (target != u"frmMain"_s)
            widget = window->findChild<TPoEditor*>(target)->viewport();

        auto drop = [&](const QString& path) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path)});
            const QPoint at = widget->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &enter);
            const bool accepted = enter.isAccepted();
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &dropped);
            return accepted;
        };
        // The editors take other drops as text, as they always did; the window does not.
        if (target == u"frmMain"_s)
            QVERIFY(!drop(FDir.filePath(u"picture.png"_s)));
        QVERIFY(window->Documents().FSourceFileName.isEmpty());

        window->seSource->insertAt(u"typed"_s, 0, 0);
        TMessageBoxWatcher boxes; // Cancel: the typed text stays
        QVERIFY(drop(file));
        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(window->seSource->text(), u"typed"_s);

        boxes.UnsavedAnswer = QMessageBox::Discard;
        QVERIFY(drop(file));
        QCOMPARE(boxes.Seen.Count, 2);
        QCOMPARE(window->Documents().FSourceFileName, file);
        QCOMPARE(window->seSource->text(), QString::fromUtf8(Original));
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
