// SPDX-License-Identifier: GPL-3.0-or-later
// Opening, translating and saving through the window, and what it shows when a file fails.

#include "common/LineLists.h"
#include "window/TErrorDisplay.h"
#include "window/TPoEditor.h"
#include "WindowTest.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// Drives the main window as a user would, mostly by keys, and checks its editors, actions, message
// boxes and the files it writes. A test that translates first starts a scripted server and puts
// its address into QUILLBRIDGE_SERVICE, then shows the window, opens a catalogue, presses F9 and
// waits for the run to end before it reads results. File dialogs and message boxes are met by
// helper objects, which have to exist before the command that brings the dialog up. The _data
// methods supply the rows for the test of the same name, naming widgets and actions by their
// object names.
QString EditorText(TPoEditor* editor)
{
    return editor->text();
}

} // namespace

// Walks one catalogue through the whole round: open, translate, save. The enabled state of the
// actions is checked after each stage, because it is what tells the user which step is possible
// next: nothing can be saved on the destination side until a run has filled it.
void TWindowTest::openTranslateAndSave()
{
    TScriptedHttpServer server(GermanPage());
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const QString source = Fixture(u"three.po"_s, ThreeMessages);
    const auto window = ShowMainWindow();
    {
        // The answer has to be in place before Ctrl+O, as the dialog comes and goes within the key
        // press; that is why Shown can be compared straight after it, without waiting.
        TFileDialogAnswer answer(source);
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(answer.Shown, 1);
    }
    // The dialog may have taken the activation, and a window's shortcuts fire only while it is
    // active, so F9 below depends on this.
    Activate(window.get());
    QCOMPARE(EditorText(window->seSource).toUtf8(), ThreeMessages);
    QVERIFY(window->actTranslate->isEnabled());
    QVERIFY(window->actSaveSource->isEnabled());
    QVERIFY(!window->actSaveDestination->isEnabled());

    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(WaitForRunEnd(*window));
    // One request for each of the three messages. The replies are scripted German although the
    // first request asks for en|af, the pair selected when nobody has chosen a language.
    QCOMPARE(PageRequestCount(server), 3);
    QVERIFY(PageRequests(server).at(0).contains("langpair=en|af"));
    // Line indexes count from zero: the three msgstr lines stand at 2, 5 and 8.
    const QStringList lines = LinesOf(window->seDestination->Lines());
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
    // Kept for the comparison after the save, which must change the file only and leave the text
    // in the editor as it was.
    const QString destinationText = window->seDestination->text();
    {
        TFileDialogAnswer answer(saved);
        window->seDestination->setFocus();
        QTest::keyClick(window->seDestination, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(answer.Shown, 1);
    }
    QVERIFY(!window->actSaveDestination->isEnabled());
    // The name was given without an extension, three-de, and the file is found as three-de.po.
    const QByteArray written = ReadFile(saved + u".po"_s);
    QVERIFY(written.startsWith("#: main.c:10\r\nmsgid \"Open the file.\"\r\n"));
    QVERIFY(written.contains(u"msgstr \"Die Datei öffnen.\"\r\n"_s.toUtf8()));
    QCOMPARE(window->seDestination->text(), destinationText);
}

void TWindowTest::ctrlSByFocus_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("sourceEnabled");
    QTest::addColumn<bool>("destinationEnabled");
    QTest::addColumn<int>("sourceSaves");
    QTest::addColumn<int>("destinationSaves");

    // Columns after the focused widget: whether each side's save is enabled, then how often each
    // is expected to fire. Only an editor whose own save is enabled gives a 1; a disabled save
    // must not pass the key on to the other side, whose save is enabled in those rows.
    QTest::newRow("source editor") << u"seSource"_s << true << true << 1 << 0;
    QTest::newRow("source editor, its save disabled") << u"seSource"_s << false << true << 0 << 0;
    QTest::newRow("destination editor") << u"seDestination"_s << true << true << 0 << 1;
    QTest::newRow("destination editor, its save disabled")
        << u"seDestination"_s << true << false << 0 << 0;
    QTest::newRow("source search box") << u"edtSourceSearch"_s << true << true << 0 << 0;
    QTest::newRow("destination search box") << u"edtDestinationSearch"_s << true << true << 0 << 0;
    QTest::newRow("language box") << u"cbDestinationLanguage"_s << true << true << 0 << 0;
}

void TWindowTest::ctrlSByFocus()
{
    QFETCH(QString, focus);
    QFETCH(bool, sourceEnabled);
    QFETCH(bool, destinationEnabled);
    QFETCH(int, sourceSaves);
    QFETCH(int, destinationSaves);
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"ctrls.po"_s, "msgid \"a\"\nmsgstr \"\"\n"));
    // Fills the destination directly, so that it has text to save without a server or a run.
    window->seDestination->LoadLines([] {
        TLineList lines;
        lines.SetText(u"msgid \"a\"\r\nmsgstr \"b\""_s);
        return lines;
    }());
    // Set only after both texts are loaded, because opening a file sets the state of the source's
    // save itself and would undo a row that wants it disabled.
    window->actSaveSource->setEnabled(sourceEnabled);
    window->actSaveDestination->setEnabled(destinationEnabled);
    QSignalSpy sourceSpy(window->actSaveSource, &QAction::triggered);
    QSignalSpy destinationSpy(window->actSaveDestination, &QAction::triggered);
    auto* target = window->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    // Focus may arrive some events after setFocus, and a key sent earlier would not test the
    // widget the row names.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const QString sourceBefore = window->seSource->text();
    const QString destinationBefore = window->seDestination->text();
    // Stands ready for the row that saves the destination: it has not been saved under a name yet,
    // so its save asks for one, and an unanswered dialog would hold up the test.
    TFileDialogAnswer cancel{QString()};
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(sourceSpy.count(), sourceSaves);
    QCOMPARE(destinationSpy.count(), destinationSaves);
    QCOMPARE(window->seSource->text(), sourceBefore);
    QCOMPARE(window->seDestination->text(), destinationBefore);
    // Only the two search boxes are line edits; for the editors and the language box the cast
    // gives null and the check is skipped. The box must not have taken the key as a typed letter.
    if (auto* box = qobject_cast<QLineEdit*>(target))
        QVERIFY(box->text().isEmpty());
    if (sourceSaves)
        QVERIFY(!window->actSaveSource->isEnabled()); // written to its file, no dialog
}

void TWindowTest::saveKeysByFocus_data()
{
    QTest::addColumn<QString>("focus");
    // Carried as an int and turned back into Qt::KeyboardModifiers where the key is sent.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("fired"); // the save command the key runs, if any
    const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    const int ctrlAlt = int(Qt::ControlModifier | Qt::AltModifier);
    // Save As is driven in the destination editor: its dialog, unlike the source's, stays clear
    // of a fault that AddressSanitizer reports inside Qt's file model. Both editors get their
    // keys alike.
    QTest::newRow("Ctrl+Shift+S, destination editor")
        << u"seDestination"_s << ctrlShift << u"actSaveDestinationAs"_s;
    // Alt is the further modifier here: without Shift the key still means Save, and with Shift, as
    // in the next row, it still means Save As.
    QTest::newRow("Ctrl+Alt+S, source editor") << u"seSource"_s << ctrlAlt << u"actSaveSource"_s;
    QTest::newRow("Ctrl+Alt+Shift+S, destination editor")
        << u"seDestination"_s << (ctrlAlt | ctrlShift) << u"actSaveDestinationAs"_s;
    QTest::newRow("Ctrl+Shift+S, search box") << u"edtSourceSearch"_s << ctrlShift << QString();
    QTest::newRow("Ctrl+Shift+S, language box")
        << u"cbDestinationLanguage"_s << ctrlShift << QString();
}

// Save As takes Ctrl+Shift+S as Save takes Ctrl+S, in its side's editor only, and further
// modifiers change neither; in a box both keys do nothing, also to the box.
void TWindowTest::saveKeysByFocus()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    QFETCH(QString, fired);
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"keys.po"_s, "msgid \"a\"\nmsgstr \"\"\n"));
    window->seDestination->LoadLines([] {
        TLineList lines;
        lines.SetText(u"msgid \"a\"\r\nmsgstr \"b\""_s);
        return lines;
    }());
    window->actSaveSource->setEnabled(true);
    window->actSaveDestination->setEnabled(true);
    const QList<QAction*> saves = {window->actSaveSource, window->actSaveSourceAs,
                                   window->actSaveDestination, window->actSaveDestinationAs};
    // A QSignalSpy can't be copied, so each is held by pointer to let the vector grow. Spies and
    // saves share their order, and the loop after the key press relies on the same index in both.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (QAction* save : saves)
        spies.push_back(std::make_unique<QSignalSpy>(save, &QAction::triggered));
    auto* target = window->findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    // A letter that reaches a closed combo box can select an entry beginning with it, so an
    // unchanged index shows that the box did not take the S.
    const int language = window->cbDestinationLanguage->currentIndex();
    TFileDialogAnswer cancel{QString()};
    QTest::keyClick(target, Qt::Key_S, Qt::KeyboardModifiers(modifiers));
    // All four commands are compared, not just the expected one: that one must fire once and the
    // others not at all. In the rows for the boxes no name matches, so all four counts must be
    // zero.
    for (qsizetype i = 0; i < saves.size(); ++i)
        QCOMPARE(spies[std::size_t(i)]->count(), saves[i]->objectName() == fired ? 1 : 0);
    QCOMPARE(window->cbDestinationLanguage->currentIndex(), language);
    QVERIFY(window->edtSourceSearch->text().isEmpty());
}

// Opening a file that does not exist must show one error that ends in exactly one full stop, and
// leave the window and its text alone.
void TWindowTest::fileErrorShownWithFullStop()
{
    const auto window = ShowMainWindow();
    window->seSource->setFocus();
    // Typing makes the source unsaved, which is what brings up the question before the open.
    QTest::keyClicks(window->seSource, u"kept"_s);
    const QString missing = FDir.filePath(u"missing.po"_s);
    TMessageBoxWatcher boxes;
    // The typed text is not saved first: the question about it, then the error.
    boxes.UnsavedAnswer = QMessageBox::Discard;
    {
        TFileDialogAnswer answer(missing);
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    }
    // Two boxes in turn, the question and then the error; the fields of Seen checked below are
    // those of the error, the later one.
    QTRY_COMPARE(boxes.Seen.Count, 2);
    QCOMPARE(boxes.Seen.Title, u"Quillbridge"_s);
    QCOMPARE(boxes.Seen.Icon, QMessageBox::Critical);
    QCOMPARE(boxes.Seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY2(boxes.Seen.Text.startsWith(u"Cannot open file \""_s + missing + u"\". "_s),
             qPrintable(boxes.Seen.Text));
    QVERIFY(boxes.Seen.Text.endsWith(u'.'));
    QVERIFY(!boxes.Seen.Text.endsWith(u".."_s));
    // Discard was answered, yet the typed text is still there: it is given up only once the new
    // file has really been read.
    QCOMPARE(window->seSource->text(), u"kept"_s);
    QVERIFY(window->isVisible());
}

// A save that fails must not count as done: the error is shown, and Save stays enabled so that the
// user can try again.
void TWindowTest::saveErrorKeepsSaveEnabled()
{
    const auto window = ShowMainWindow();
    QDir(FDir.path()).mkdir(u"gone"_s);
    const QString path = FDir.filePath(u"gone/a.po"_s);
    WriteFile(path, "msgid \"a\"\nmsgstr \"\"\n");
    window->FileOpen1Accept(path);
    // The folder goes after the file was opened, so the window still holds a path that can no
    // longer be created. Ctrl+S writes to that path without a dialog, and so runs into the error.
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

// A catalogue that msgfmt refuses is opened, to be mended in the source editor; its errors are
// shown then and at each Translate, which sends nothing until they are gone.
void TWindowTest::syntaxErrorsRefuseTranslate()
{
    TScriptedHttpServer server(GermanPage());
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    QByteArray broken = ThreeMessages;
    // Drops the closing quote of the second msgid, so that its string runs into the end of the
    // line.
    broken.replace("msgid \"Save the file.\"", "msgid \"Save the file.");
    const QString source = Fixture(u"broken.po"_s, broken);
    const auto window = ShowMainWindow();
    TMessageBoxWatcher boxes;
    {
        TFileDialogAnswer answer(source);
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    }
    QTRY_COMPARE(boxes.Seen.Count, 1);
    QCOMPARE(boxes.Seen.Icon, QMessageBox::Critical);
    const QString shown = boxes.Seen.Text;
    QVERIFY2(shown.startsWith(source + u":6: end-of-line within string\n"_s), qPrintable(shown));
    QCOMPARE(EditorText(window->seSource).toUtf8(), broken);
    QVERIFY(window->actTranslate->isEnabled());

    Activate(window.get());
    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(WaitForRunEnd(*window));
    QTRY_COMPARE(boxes.Seen.Count, 2);
    // Translate reports the very text shown at opening, and the checks after it show that it
    // stopped before the first request and left the destination empty.
    QCOMPARE(boxes.Seen.Text, shown);
    QCOMPARE(PageRequestCount(server), 0);
    QVERIFY(window->seDestination->IsTextEmpty());
    QVERIFY(window->actTranslate->isEnabled());

    // Mended in the editor only, while the file on disk stays broken. That Translate now goes
    // through shows that it checks the editor's text and not the file.
    window->seSource->setText(QString::fromUtf8(ThreeMessages));
    Activate(window.get());
    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(WaitForRunEnd(*window));
    QCOMPARE(PageRequestCount(server), 3);
    // Still the two boxes from before: the mended text brings up no third.
    QCOMPARE(boxes.Seen.Count, 2);
    QCOMPARE(LinesOf(window->seDestination->Lines()).value(5),
             u"msgstr \"Die Datei speichern.\""_s);
}

// A picture is no catalogue: the window refuses it as the batch does, and keeps what it had.
void TWindowTest::pictureRefusedAtOpen()
{
    // The name ends in .po, so only the content, with its NUL bytes, can get the file refused.
    const QString picture =
        Fixture(u"picture.po"_s, QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"kept.po"_s, ThreeMessages));
    TMessageBoxWatcher boxes;
    {
        TFileDialogAnswer answer(picture);
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    }
    QTRY_COMPARE(boxes.Seen.Count, 1);
    QCOMPARE(boxes.Seen.Icon, QMessageBox::Critical);
    QCOMPARE(boxes.Seen.Text, u"\"%1\" is no PO catalogue: it holds NUL bytes: a binary file, or "
                              "UTF-16 without its byte-order mark."_s.arg(picture));
    // Both the text and the title must still be those of the catalogue opened before; a refusal
    // halfway through would leave them at odds.
    QCOMPARE(EditorText(window->seSource).toUtf8(), ThreeMessages);
    QVERIFY(window->windowTitle().contains(u"kept.po"_s));
}

// A template is typed into the open dialog, whose filter offers it beside catalogues; it opens
// without a word, ready to translate, and proposes a .po destination.
void TWindowTest::templateOpensByName()
{
    const QString file = QStringLiteral(QB_TEST_DATA_DIR "/greetings.pot");
    const auto window = ShowMainWindow();
    TMessageBoxWatcher boxes;
    {
        TFileDialogAnswer answer(file);
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(answer.Shown, 1);
        QCOMPARE(answer.NameFilters, QStringList{u"PO Files (*.po *.pot)"_s});
    }
    Activate(window.get());
    QCOMPARE(boxes.Seen.Count, 0);
    QCOMPARE(window->Documents().FSourceFileName, file);
    QVERIFY(window->seSource->text().startsWith(u"# SOME DESCRIPTIVE TITLE."_s));
    QVERIFY(window->actTranslate->isEnabled());
    // Saving offers .po alone, although the source is a .pot and the open dialog takes both.
    QCOMPARE(window->TntSaveDialog1->nameFilters(), QStringList{u"PO Files (*.po)"_s});
}

// Opening a catalogue selects the language its header names as the destination, until the user
// picks one in the combo box; a template, which names none, leaves the choice as it is.
void TWindowTest::destinationLanguageFollowsTheHeader()
{
    TScriptedHttpServer server(GermanPage());
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const QString data = QStringLiteral(QB_TEST_DATA_DIR "/");
    const auto window = ShowMainWindow();
    QComboBox* destination = window->cbDestinationLanguage;
    QCOMPARE(destination->currentText(), u"Afrikaans"_s);

    window->FileOpen1Accept(data + u"greetings.pot"_s);
    QCOMPARE(destination->currentText(), u"Afrikaans"_s);
    window->FileOpen1Accept(data + u"pam.ja.po"_s);
    QCOMPARE(destination->currentText(), u"Japanese"_s);
    // The template comes a second time, now after Japanese, to show that a file without a language
    // keeps the current choice and does not go back to Afrikaans.
    window->FileOpen1Accept(data + u"greetings.pot"_s);
    QCOMPARE(destination->currentText(), u"Japanese"_s);
    window->FileOpen1Accept(data + u"apt.untranslated.po"_s);
    QCOMPARE(destination->currentText(), u"German"_s);
    // A catalogue with syntax errors is open all the same, to be mended: it is followed too.
    const QString broken = Fixture(u"broken.ru.po"_s, "msgid \"\"\nmsgstr \"\"\n"
                                                      "\"Language: ru\\n\"\n\n"
                                                      "msgid \"a\nmsgstr \"\"\n");
    {
        // The watcher lives only for this one open, whose syntax error brings up a box; the
        // language must follow the header in spite of it.
        TMessageBoxWatcher boxes;
        RunCommand(window.get(), [&] { window->FileOpen1Accept(broken); });
        QCOMPARE(boxes.Seen.Count, 1);
    }
    Activate(window.get());
    QCOMPARE(destination->currentText(), u"Russian"_s);

    // Chosen by hand (Down in the closed box, as a user steps through it): it stays.
    destination->setFocus();
    QTest::keyClick(destination, Qt::Key_Down);
    QCOMPARE(destination->currentText(), u"Serbian"_s);
    // A header entry naming fr is put before the three messages. It would select French if the
    // choice by hand did not hold.
    const QString french = Fixture(
        u"three.fr.po"_s, "msgid \"\"\nmsgstr \"\"\n\"Language: fr\\n\"\n\n" + ThreeMessages);
    window->FileOpen1Accept(french);
    QCOMPARE(destination->currentText(), u"Serbian"_s);
    // This file switched the box to German earlier; now that the user has chosen, it no longer
    // does.
    window->FileOpen1Accept(data + u"apt.untranslated.po"_s);
    QCOMPARE(destination->currentText(), u"Serbian"_s);

    window->FileOpen1Accept(french);
    QTest::keyClick(window.get(), Qt::Key_F9);
    QVERIFY(WaitForRunEnd(*window));
    // The file has four entries but causes three requests: the header is not sent for translation.
    // The pair asked for is en|sr, so the run goes by the combo box and not by the fr in the
    // header.
    QCOMPARE(PageRequestCount(server), 3);
    QVERIFY(PageRequests(server).at(0).contains("langpair=en|sr"));
}
