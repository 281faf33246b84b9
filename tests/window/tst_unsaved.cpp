// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/FreshMemory.h"
#include "common/LineLists.h"
#include "common/ScriptedHttpServer.h"
#include "window/TPoEditor.h"
#include "WindowTestSupport.h"

#include <optional>
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

// Drives the main window through closing, opening, dropping and translating again, and checks
// which question appears, what each answer does to the texts and what ends up on disk. Modal boxes
// and file dialogs are answered by helper objects that have to exist before the action that opens
// them. Tests that translate talk to a scripted local server, so the number of page requests shows
// whether a run took place. The tests and their data rows share one temporary directory, while
// each gets a new translation memory and builds its own window. The macro lets message box buttons
// be used as data columns.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// Answers every request with its own text in brackets.
TScriptedHttpServer::THandler Bracketing()
{
    // RequestText takes the text out of the request, so a request for "a" is answered with "[a]".
    // A test can therefore tell a machine translation from text that was in the file before.
    return [](const QByteArray& request, int) {
        TScriptedReply reply;
        reply.parts.append(
            {TScriptedHttpServer::TranslationPage(u"["_s + RequestText(request) + u"]"_s), 0});
        return reply;
    };
}

} // namespace

// Closing the window, opening another file or translating again asks about work that would be
// lost.
class TUnsavedTest : public QObject
{
    Q_OBJECT

    std::optional<TFreshMemory> FMemory;

private slots:
    // A memory of its own for each test: a save in one would fill the next one's run.
    void init() { FMemory.emplace(); }
    // Qt Test calls init and cleanup around each data row too, so rows do not share a memory
    // either.
    void cleanup() { FMemory.reset(); }

    void closingAsksFirst_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("onDisk");

        QTest::newRow("Cancel keeps everything") << QMessageBox::Cancel << false << Original;
        QTest::newRow("Discard closes without saving") << QMessageBox::Discard << true << Original;
        // The explicit QByteArray is needed: Qt Test stores a bare string literal as a QString,
        // which would not match the type of the onDisk column. The expected bytes are the inserted
        // line followed by Original.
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
        // A file just opened must not count as changed; otherwise the question below could come
        // from the opening and not from the edit.
        QVERIFY(!window->Unsaved().Source);
        window->seSource->insertAt(u"# edited\n"_s, 0, 0);
        QVERIFY(window->Unsaved().Source);

        TMessageBoxWatcher boxes;
        // The Cancel row hands the watcher NoButton, the value other tests here also rely on for a
        // cancelled question. The row still expects the window to stay open.
        boxes.UnsavedAnswer = answer == QMessageBox::Cancel ? QMessageBox::NoButton : answer;
        // close() returns only after the question has been answered, so the checks below need no
        // waiting. The window object outlives its closing because the test owns it, which is why
        // its editor can still be read.
        window->close();

        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(boxes.Seen.Text, u"Save the changes to \"unsaved.po\"?"_s);
        QCOMPARE(boxes.Seen.Buttons,
                 QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        QCOMPARE(window->isVisible(), !closed);
        QCOMPARE(ReadFile(file), onDisk);
        // The edit stays in the editor after all three answers: Discard leaves the file alone but
        // does not put the old text back.
        QVERIFY(window->seSource->text().startsWith(u"# edited"_s));
    }

    // A translated destination that was never saved counts as a change; the question names it
    // even without a file.
    void translatedDestinationCounts()
    {
        const auto window = ShowMainWindow();
        window->seDestination->insertAt(u"msgstr \"x\""_s, 0, 0);
        QVERIFY(window->Unsaved().Destination);
        TMessageBoxWatcher boxes;
        window->close();
        QCOMPARE(boxes.Seen.Count, 1);
        // With no file name to quote, the question says "the destination", where a source with a
        // file is named as "unsaved.po".
        QCOMPARE(boxes.Seen.Text, u"Save the changes to the destination?"_s);
        // No answer was set on the watcher, and that has to leave the window open as Cancel does.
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
        // Stands ready to answer the open dialog, so if the dialog did appear the test would fail
        // on the Shown count and not hang.
        TFileDialogAnswer dialog(FDir.filePath(u"other.po"_s));
        window->FileOpen1->trigger();
        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(dialog.Shown, 0);
        QCOMPARE(window->seSource->text(), u"typed"_s);
    }

    // A .po file (or a .pot template) dropped on the window or on either editor opens as the
    // source, after the question about unsaved changes.
    void droppedCatalogueOpens_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("name");
        QTest::newRow("window") << u"frmMain"_s << u"dropped.po"_s;
        QTest::newRow("source editor") << u"seSource"_s << u"dropped.po"_s;
        QTest::newRow("destination editor") << u"seDestination"_s << u"dropped.po"_s;
        QTest::newRow("template on the window") << u"frmMain"_s << u"dropped.pot"_s;
        // The upper-case extension checks that the file type is recognised whatever its case.
        QTest::newRow("template on an editor") << u"seDestination"_s << u"dropped.POT"_s;
    }

    void droppedCatalogueOpens()
    {
        QFETCH(QString, target);
        QFETCH(QString, name);
        const auto window = ShowMainWindow();
        const QString file = FDir.filePath(name);
        WriteFile(file, Original);
        QWidget* widget = window.get();
        // An editor is a scroll area, and Qt delivers drag and drop to a scroll area's viewport,
        // so the events have to be sent there. The window takes them itself.
        if (target != u"frmMain"_s)
            widget = window->findChild<TPoEditor*>(target)->viewport();

        // Plays a whole drag of one file onto the middle of the target and returns whether the
        // enter event was accepted. The enter has to come first, since Qt passes the drop on to
        // the widget that accepted it.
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
        // For the window row this also shows that the picture was not opened as a source.
        QVERIFY(window->Documents().FSourceFileName.isEmpty());

        window->seSource->insertAt(u"typed"_s, 0, 0);
        TMessageBoxWatcher boxes; // Cancel: the typed text stays
        // Accepting the drag and opening the file are separate matters: the drop is accepted here
        // although the cancelled question then keeps the typed text.
        QVERIFY(drop(file));
        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(window->seSource->text(), u"typed"_s);

        boxes.UnsavedAnswer = QMessageBox::Discard;
        QVERIFY(drop(file));
        // The watcher counts over its whole life, so 2 means one question for each of the two
        // drops.
        QCOMPARE(boxes.Seen.Count, 2);
        QCOMPARE(window->Documents().FSourceFileName, file);
        QCOMPARE(window->seSource->text(), QString::fromUtf8(Original));
    }

    // Translate again with edits made by hand in the destination: asked as closing asks; a run's
    // own result, not edited since, is replaced without a question.
    void translateAgainAsksFirst_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("ran");

        QTest::newRow("Cancel keeps the edits, no run") << true << QMessageBox::Cancel << false;
        QTest::newRow("Discard runs") << true << QMessageBox::Discard << true;
        QTest::newRow("Save saves the edits, then runs") << true << QMessageBox::Save << true;
        QTest::newRow("no edits: no question") << false << QMessageBox::NoButton << true;
    }

    // Runs once to get a translated destination, edits it by hand if the row says so, then presses
    // F9 again. The request count, 1 or 2, tells whether the second press led to a run.
    void translateAgainAsksFirst()
    {
        QFETCH(bool, edited);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, ran);

        TScriptedHttpServer server(Bracketing());
        // Points the window's translation requests at the scripted server; it is set before the
        // window is created.
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        const QString file = FDir.filePath(u"again.po"_s);
        WriteFile(file, Original);
        window->FileOpen1Accept(file);
        TMessageBoxWatcher boxes;
        QTest::keyClick(window.get(), Qt::Key_F9);
        QVERIFY(WaitForRunEnd(*window));
        QCOMPARE(PageRequestCount(server), 1);
        // The first run has nothing to ask about: the destination is empty and the source's only
        // msgstr is empty as well.
        QCOMPARE(boxes.Seen.Count, 0);
        const QString translated = window->seDestination->text();
        QVERIFY(translated.contains(u"msgstr \"[a]\""_s));
        if (edited)
            window->seDestination->insertAt(u"# checked\n"_s, 0, 0);
        // The run has just changed the destination itself, so this flag must tell typing from a
        // run's output.
        QCOMPARE(window->Unsaved().DestinationHandEdited, edited);

        const QString saved = FDir.filePath(u"again.es.po"_s);
        // The directory is shared by the rows, so the file written in the Save row would still be
        // there in the next one and fail its check that nothing was saved.
        QFile::remove(saved);
        // Only the Save row needs a file dialog answered, because the destination has no file name
        // yet. The pointer keeps the answer alive until the end of the test.
        std::unique_ptr<TFileDialogAnswer> dialog;
        if (answer == QMessageBox::Save)
            dialog = std::make_unique<TFileDialogAnswer>(saved);
        boxes.UnsavedAnswer = answer == QMessageBox::Cancel ? QMessageBox::NoButton : answer;
        QTest::keyClick(window.get(), Qt::Key_F9);
        QVERIFY(WaitForRunEnd(*window));

        QCOMPARE(boxes.Seen.Count, edited ? 1 : 0);
        if (edited) {
            QCOMPARE(boxes.Seen.Text, u"Save the changes to the destination?"_s);
            QCOMPARE(boxes.Seen.Buttons,
                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        }
        // What Save wrote holds the page's translation unchanged (the edit is a comment): the
        // memory does not learn it, and the run that follows asks the page again.
        QCOMPARE(PageRequestCount(server), ran ? 2 : 1);
        // A run replaces the whole destination, so the "# checked" line goes even after Save; it
        // then survives only in the saved file. Cancel leaves the line above the first run's text.
        QCOMPARE(window->seDestination->text(), ran ? translated : u"# checked\n"_s + translated);
        QCOMPARE(QFile::exists(saved), answer == QMessageBox::Save);
        // The line was inserted with a bare line feed, but the destination is saved with CR LF
        // line ends.
        if (answer == QMessageBox::Save)
            QVERIFY(ReadFile(saved).startsWith("# checked\r\n"));
    }

    // A run that would replace translations the source already has says how many first:
    // Replace them, Keep them (this run skips them, the option stays as it is) or Cancel.
    void replaceTranslationsAsksFirst_data()
    {
        QTest::addColumn<bool>("skipChecked");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("msgstrs");

        // Only "a" is translated here, hence one request. "B" and "C" come through as they stand,
        // including the empty first line of the third msgstr.
        const QStringList kept = {u"msgstr \"[a]\""_s, u"msgstr \"B\""_s, u"msgstr \"\""_s,
                                  u"\"C\""_s};
        // All three messages are requested. The third has its translation on a continuation line,
        // which is emptied to "" and not removed, so the list has four entries.
        QTest::newRow("Replace") << false << QMessageBox::Yes << 3
                                 << QStringList{u"msgstr \"[a]\""_s, u"msgstr \"[b]\""_s,
                                                u"msgstr \"[c]\""_s, u"\"\""_s};
        QTest::newRow("Keep them") << false << QMessageBox::No << 1 << kept;
        QTest::newRow("Cancel") << false << QMessageBox::Cancel << 0 << QStringList();
        QTest::newRow("skipping translated strings: no question")
            << true << QMessageBox::NoButton << 1 << kept;
    }

    void replaceTranslationsAsksFirst()
    {
        QFETCH(bool, skipChecked);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(int, requests);
        QFETCH(QStringList, msgstrs);

        TScriptedHttpServer server(Bracketing());
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        // The option has to start unchecked, or the rows that expect a question would prove
        // nothing.
        QVERIFY(!window->actUntranslatedOnly->isChecked());
        window->actUntranslatedOnly->setChecked(skipChecked);
        const QString file = FDir.filePath(u"half.po"_s);
        // Three cases in one file: "a" has no translation, "b" has one on the msgstr line, and "c"
        // has one only on the line after an empty msgstr. The last must count as translated, which
        // makes the 2 in the question.
        WriteFile(file, "msgid \"a\"\nmsgstr \"\"\n\nmsgid \"b\"\nmsgstr \"B\"\n\n"
                        "msgid \"c\"\nmsgstr \"\"\n\"C\"\n");
        window->FileOpen1Accept(file);
        TMessageBoxWatcher boxes;
        // The Cancel row registers no answer, and the watcher's fallback has to end the question
        // without a run.
        if (answer != QMessageBox::Cancel)
            boxes.Answers.insert(u"ReplaceQuestion"_s, answer);
        QTest::keyClick(window.get(), Qt::Key_F9);
        QVERIFY(WaitForRunEnd(*window));

        QCOMPARE(boxes.Seen.Count, skipChecked ? 0 : 1);
        if (!skipChecked) {
            QCOMPARE(boxes.Seen.Text, u"The source already has 2 translations. Replace them "
                                      "with machine translations?"_s);
            QCOMPARE(boxes.Seen.Icon, QMessageBox::Question);
            QCOMPARE(boxes.Seen.ButtonTexts,
                     (QStringList{u"&Replace"_s, u"&Keep them"_s, u"Cancel"_s}));
        }
        QCOMPARE(PageRequestCount(server), requests);
        QStringList written;
        // Lines starting with a quote are collected too, since a translation can continue below
        // its msgstr. Cancel leaves the destination empty, so nothing is collected.
        for (const QString& line : LinesOf(window->seDestination->Lines()))
            if (line.startsWith(u"msgstr"_s) || line.startsWith(u'"'))
                written << line;
        QCOMPARE(written, msgstrs);
        // Keep them applies to that run alone and must not tick the option.
        QCOMPARE(window->actUntranslatedOnly->isChecked(), skipChecked);
        if (answer == QMessageBox::No) {
            // The next run asks again.
            boxes.Answers.insert(u"ReplaceQuestion"_s, QMessageBox::Yes);
            // A box has been shown since the window was last active, so it is made active again
            // before the key is sent.
            Activate(window.get());
            QTest::keyClick(window.get(), Qt::Key_F9);
            QVERIFY(WaitForRunEnd(*window));
            QCOMPARE(boxes.Seen.Count, 2);
            // One request from the run that kept the translations plus three from the one that
            // replaces them.
            QCOMPARE(PageRequestCount(server), 4);
        }
    }

private:
    static inline const QByteArray Original = "msgid \"a\"\nmsgstr \"\"\n";
    // Lives as long as the test object, so files from earlier tests stay until the end; tests that
    // open a file write it afresh first.
    QTemporaryDir FDir;
};

int RunUnsavedTest(int argc, char** argv)
{
    TUnsavedTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unsaved.moc"
