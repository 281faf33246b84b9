// SPDX-License-Identifier: GPL-3.0-or-later
// The translation memory as the window offers it: Configuration > Fill from memory only, the
// Translation memory dialog, and what a saved destination teaches the next run.

#include "base/Languages.h"
#include "common/FreshMemory.h"
#include "common/LineLists.h"
#include "common/PostgresServer.h"
#include "memory/TeamMemory.h"
#include "window/TfrmMemory.h"
#include "window/TPoEditor.h"
#include "WindowTest.h"

#include <optional>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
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

// A catalogue with a Spanish translation of a message that ThreeMessages does not have.
const QByteArray SpanishCatalogue = "msgid \"\"\n"
                                    "msgstr \"\"\n"
                                    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                    "\n"
                                    "msgid \"Print the page.\"\n"
                                    "msgstr \"Imprimir la p\xC3\xA1gina.\"\n";

// The msgstr lines of the destination.
QStringList Msgstrs(TfrmMain& window)
{
    QStringList msgstrs = LinesOf(window.seDestination->Lines());
    msgstrs.removeIf([](const QString& line) { return !line.startsWith(u"msgstr"_s); });
    return msgstrs;
}

// A team memory URL that reaches no server: a socket folder where none listens.
QString UnreachableTeamMemory(const QTemporaryDir& folder)
{
    const QString sockets = folder.filePath(u"no-server"_s);
    QDir().mkpath(sockets);
    return u"postgresql://tester@/translations?host=%1"_s.arg(sockets);
}

// Every text the dialog shows: its labels, fields and buttons.
QStringList ShownTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QLineEdit* field : dialog.findChildren<QLineEdit*>())
        texts << field->text() << field->displayText();
    return texts;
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
            const auto* languages = dialog.findChild<QLabel*>(u"lblLanguages"_s);
            QVERIFY(languages);
            QVERIFY2(languages->text().contains(u"en → af"_s), qPrintable(languages->text()));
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

    // Add reads a file in the languages the window translates between; its translations are
    // found for them.
    void addReadsInTheWindowsLanguages()
    {
        const QString file = Fixture(u"spanish.po"_s, SpanishCatalogue);
        const auto window = ShowMainWindow();
        window->cbDestinationLanguage->setCurrentIndex(int(TLanguages::Spanish));
        QString records, status;
        QVERIFY(WithMemoryDialog(*window, [&](TfrmMemory& dialog) {
            QVERIFY(dialog.findChild<QLabel*>(u"lblLanguages"_s)->text().contains(u"en → es"_s));
            dialog.AddPath(file);
            records = dialog.lblRecords->text();
            status = dialog.lblStatus->text();
        }));
        QCOMPARE(records, u"The memory holds 1 translation(s)."_s);
        QCOMPARE(status, u"1 translation(s) read from 1 file(s) of \"%1\"."_s.arg(file));
        TMemorySelection spanish;
        spanish.SourceLanguage = u"en"_s;
        spanish.TargetLanguage = u"es"_s;
        const std::optional<TMemoryMatch> match =
            window->Memory().Lookup(spanish)->Exact(std::nullopt, u"Print the page."_s, {}, 1);
        QVERIFY(match);
        QCOMPARE(match->Entry.Forms, QStringList{u"Imprimir la página."_s});
        TMemorySelection german = spanish;
        german.TargetLanguage = u"de"_s;
        QVERIFY(!window->Memory().Lookup(german)->Exact(std::nullopt, u"Print the page."_s, {}, 1));
    }

    // A file the memory cannot read is named in a warning.
    void unreadableFileShownAsWarning()
    {
        const QString file = Fixture(u"broken.mo"_s, "not a compiled catalogue\n");
        const auto window = ShowMainWindow();
        TMessageBoxWatcher boxes;
        QVERIFY(WithMemoryDialog(*window, [&](TfrmMemory& dialog) { dialog.AddPath(file); }));
        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(boxes.Seen.Icon, QMessageBox::Warning);
        QVERIFY2(boxes.Seen.Text.contains(file), qPrintable(boxes.Seen.Text));
    }

    // Export... writes the memory as TMX, the suffix added to a name typed without one.
    void exportWritesTmx()
    {
        const QString file = Fixture(u"export.po"_s, SpanishCatalogue);
        const QString tmx = FDir.filePath(u"memory"_s);
        const auto window = ShowMainWindow();
        window->cbDestinationLanguage->setCurrentIndex(int(TLanguages::Spanish));
        QString status;
        QStringList filters;
        QVERIFY(WithMemoryDialog(*window, [&](TfrmMemory& dialog) {
            dialog.AddPath(file);
            TFileDialogAnswer answer(tmx);
            QTest::mouseClick(dialog.btnExport, Qt::LeftButton);
            QCOMPARE(answer.Shown, 1);
            filters = answer.NameFilters;
            status = dialog.lblStatus->text();
        }));
        QCOMPARE(filters, QStringList{u"TMX Files (*.tmx)"_s});
        QCOMPARE(status, u"1 translation unit(s) written to \"%1.tmx\"."_s.arg(tmx));
        const QByteArray written = ReadFile(tmx + u".tmx"_s);
        QVERIFY2(written.contains("<tmx version=\"1.4\"") &&
                     written.contains(u"Imprimir la página."_s.toUtf8()),
                 written.constData());
    }

    // A damaged memory database is set aside when the memory is first opened, and the window
    // says so in a warning.
    void damagedDatabaseShownAsWarning()
    {
        const QString database = FMemory->Path() + u"/quillbridge/memory.sqlite"_s;
        QVERIFY(QDir().mkpath(FMemory->Path() + u"/quillbridge"_s));
        WriteFile(database, QByteArray(4096, 'x'));
        const auto window = ShowMainWindow();
        TMessageBoxWatcher boxes;
        QVERIFY(WithMemoryDialog(*window, [](TfrmMemory&) {}));
        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(boxes.Seen.Icon, QMessageBox::Warning);
        QVERIFY2(boxes.Seen.Text.contains(database + u".corrupt"_s), qPrintable(boxes.Seen.Text));
    }

    // The team memory's field starts empty with the URL's form, and its URL is kept in the
    // window's settings from one showing to the next; with it, the files and figures are the
    // team memory's, and Add files nothing into this machine's memory.
    void teamMemoryUrlKeptInTheSettings()
    {
        const QString url = UnreachableTeamMemory(FDir);
        const QString file = Fixture(u"team.po"_s, ThreeMessages);
        const auto window = ShowMainWindow();
        QVERIFY(window->Options().Memory.TeamDatabase.isEmpty());
        TMessageBoxWatcher boxes;
        QVERIFY(WithMemoryDialog(*window, [&](TfrmMemory& dialog) {
            QLineEdit& field = *dialog.edtTeamDatabase;
            QVERIFY(field.text().isEmpty());
            QCOMPARE(field.placeholderText(), u"postgresql://user@host:5432/translations"_s);
            QStringList labels;
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                if (label->buddy() == &field)
                    labels << label->text();
            QCOMPARE(labels, QStringList{u"&Team memory (PostgreSQL URL):"_s});
            QCOMPARE(dialog.lblRecords->text(), u"The memory holds 0 translation(s)."_s);
            field.setFocus();
            QTest::keyClicks(&field, url);
            QTest::keyClick(&field, Qt::Key_Return);
            QCOMPARE(dialog.lblRecords->text(), u"The team memory holds 0 translation(s)."_s);
            dialog.AddPath(file);
            QVERIFY(ListedFiles(dialog).isEmpty());
        }));
        QCOMPARE(window->Options().Memory.TeamDatabase, url);
        QVERIFY2(window->sbStatusMessage->text().startsWith(u"team memory unreachable: "_s),
                 qPrintable(window->sbStatusMessage->text()));
        // Connecting said the server cannot be reached, and so did the file that could not go
        // there.
        QVERIFY2(boxes.Seen.Count >= 1 &&
                     boxes.Seen.Texts.value(0).contains(u"team memory unreachable: "_s),
                 qPrintable(boxes.Seen.Texts.join(u'\n')));
        QVERIFY(TMemoryStore(TMemoryStore::DefaultPath()).Files().isEmpty());
        QVERIFY(WithMemoryDialog(*window, [&](TfrmMemory& dialog) {
            QCOMPARE(dialog.edtTeamDatabase->text(), url);
            // Emptied: this machine's memory again.
            dialog.edtTeamDatabase->clear();
            QVERIFY(dialog.ApplyTeamDatabase());
            QCOMPARE(dialog.lblRecords->text(), u"The memory holds 0 translation(s)."_s);
            dialog.AddPath(file);
            QCOMPARE(ListedFiles(dialog), QStringList{file});
        }));
        QVERIFY(window->Options().Memory.TeamDatabase.isEmpty());
    }

    void teamMemoryUrlRefused_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("byClose");

        const QString password = u"The team memory's URL must not hold a password; libpq reads it "
                                 "from PGPASSFILE, ~/.pgpass or PGPASSWORD."_s;
        QTest::newRow("password after the user")
            << u"postgresql://alice:s3cret@db.example/tm"_s << password << false;
        QTest::newRow("password parameter, on Close")
            << u"postgresql://alice@db.example/tm?password=s3cret"_s << password << true;
        QTest::newRow("not a PostgreSQL URL") << u"db.example/s3cret"_s
                                              << u"The team memory is a PostgreSQL URL, such as "
                                                 "postgresql://user@host:5432/translations."_s
                                              << false;
    }

    // A URL that holds a password, or that is none, is refused with the sentence: it is not
    // kept, the field shows the URL kept before, and nothing shows the password. Close keeps
    // the dialog open for the sentence to be read.
    void teamMemoryUrlRefused()
    {
        QFETCH(QString, url);
        QFETCH(QString, sentence);
        QFETCH(bool, byClose);

        const auto window = ShowMainWindow();
        QVERIFY(WithMemoryDialog(*window, [&](TfrmMemory& dialog) {
            dialog.edtTeamDatabase->setText(url);
            if (byClose) {
                dialog.btnClose->click();
                QVERIFY(dialog.isVisible());
            } else {
                dialog.edtTeamDatabase->setFocus();
                QTest::keyClick(dialog.edtTeamDatabase, Qt::Key_Return);
                // Enter does not press Close as well, which would hide the sentence at once.
                QVERIFY(dialog.isVisible());
            }
            QCOMPARE(dialog.lblStatus->text(), sentence);
            QCOMPARE(dialog.edtTeamDatabase->text(), QString());
            const QStringList shown = ShownTexts(dialog);
            QVERIFY2(!shown.join(u'\n').contains(u"s3cret"_s), qPrintable(shown.join(u'\n')));
        }));
        QVERIFY(window->Options().Memory.TeamDatabase.isEmpty());
        QVERIFY(!window->sbStatusMessage->text().contains(u"s3cret"_s));
    }

    // With a team memory that cannot be reached, a run goes on with the engine and the status
    // bar says so at its end; one box says it too, not again at each save and run after.
    void unreachableTeamMemoryInTheStatusBar()
    {
        TScriptedHttpServer server(GermanPage());
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const QString source = Fixture(u"source.po"_s, ThreeMessages);
        const auto window = ShowMainWindow();
        window->cbDestinationLanguage->setCurrentIndex(int(TLanguages::German));
        window->MemorySettings().TeamDatabase = UnreachableTeamMemory(FDir);
        TMessageBoxWatcher boxes;
        window->FileOpen1Accept(source);
        window->actTranslate->trigger();
        QVERIFY(WaitForRunEnd(*window));
        QCOMPARE(PageRequestCount(server), 3);
        const QString status = window->sbStatusMessage->text();
        QVERIFY2(status.startsWith(u"3 translated"_s) &&
                     status.contains(u"; team memory unreachable: "_s),
                 qPrintable(status));

        {
            TFileDialogAnswer answer(FDir.filePath(u"source.de.po"_s));
            window->actSaveDestinationAs->trigger();
            QCOMPARE(answer.Shown, 1);
        }
        window->seDestination->insertAt(u"# reviewed\n"_s, 0, 0);
        window->actSaveDestination->trigger();
        window->actTranslate->trigger();
        QVERIFY(WaitForRunEnd(*window));
        QTRY_COMPARE(boxes.Seen.Count, 1);
        QVERIFY2(boxes.Seen.Text.startsWith(u"team memory unreachable: "_s),
                 qPrintable(boxes.Seen.Text));
        QTest::qWait(200);
        QCOMPARE(boxes.Seen.Count, 1);
    }

    // A server that goes away is said once while it stays away, and again when it goes away
    // after it was back.
    void teamMemoryOutageSaidOnceEachTime()
    {
        TPostgresServer postgres;
        QVERIFY2(postgres.Error().isEmpty(), qPrintable(postgres.Error()));
        TScriptedHttpServer server(GermanPage());
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const QString source = Fixture(u"outage-source.po"_s, ThreeMessages);
        const auto window = ShowMainWindow();
        window->cbDestinationLanguage->setCurrentIndex(int(TLanguages::German));
        window->MemorySettings().TeamDatabase = postgres.Url();
        TMessageBoxWatcher boxes;
        window->FileOpen1Accept(source);
        window->actTranslate->trigger();
        QVERIFY(WaitForRunEnd(*window));
        {
            TFileDialogAnswer answer(FDir.filePath(u"outage-source.de.po"_s));
            window->actSaveDestinationAs->trigger();
            QCOMPARE(answer.Shown, 1);
        }
        QsciScintilla& editor = *window->seDestination;
        const auto save = [&] {
            editor.insertAt(u"# reviewed\n"_s, 0, 0);
            window->actSaveDestination->trigger();
        };
        QVERIFY(postgres.Stop());
        save();
        save();
        QTRY_COMPARE(boxes.Seen.Count, 1);
        QVERIFY2(boxes.Seen.Text.startsWith(u"team memory unreachable: "_s),
                 qPrintable(boxes.Seen.Text));
        QVERIFY(postgres.Start());
        save();
        QVERIFY(postgres.Stop());
        save();
        save();
        QTRY_COMPARE(boxes.Seen.Count, 2);
        QTest::qWait(200);
        QCOMPARE(boxes.Seen.Count, 2);
    }

    void savedTranslationsFillTheNextRun_data()
    {
        QTest::addColumn<bool>("learn");

        QTest::newRow("learning from saves") << true;
        QTest::newRow("not learning") << false;
    }

    // A destination translated by the engine, corrected and saved teaches the memory what the
    // translator wrote; translating the same messages again from memory only fills that one
    // without a request.
    void savedTranslationsFillTheNextRun()
    {
        QFETCH(bool, learn);

        TScriptedHttpServer server(GermanPage());
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const QString first = Fixture(u"first.po"_s, ThreeMessages);
        const QString second = Fixture(u"second.po"_s, ThreeMessages);
        const auto window = ShowMainWindow();
        window->cbDestinationLanguage->setCurrentIndex(int(TLanguages::German));
        window->MemorySettings().LearnOnSave = learn;
        const QStringList german{u"msgstr \"Die Datei öffnen.\""_s,
                                 u"msgstr \"Die Datei speichern.\""_s,
                                 u"msgstr \"Das Fenster schließen.\""_s};
        window->FileOpen1Accept(first);
        window->actTranslate->trigger();
        QVERIFY(WaitForRunEnd(*window));
        QCOMPARE(PageRequestCount(server), 3);
        QCOMPARE(Msgstrs(*window), german);
        // The translator corrects one translation. The two the page made and nobody changed are
        // no translator's work: they are not learned.
        const QString corrected = u"msgstr \"Datei öffnen\""_s;
        QsciScintilla& editor = *window->seDestination;
        int line = 0;
        while (line < editor.lines() && editor.text(line).trimmed() != german[0])
            ++line;
        QVERIFY(line < editor.lines());
        editor.setSelection(line, 0, line, int(german[0].size()));
        editor.replaceSelectedText(corrected);
        {
            TFileDialogAnswer answer(FDir.filePath(u"first.de.po"_s));
            window->actSaveDestinationAs->trigger();
            QCOMPARE(answer.Shown, 1);
        }
        QVERIFY(!window->Unsaved().Destination);

        window->FileOpen1Accept(second);
        window->actMemoryOnly->setChecked(true);
        window->actTranslate->trigger();
        QVERIFY(WaitForRunEnd(*window));

        QCOMPARE(PageRequestCount(server), 3);
        const QStringList learned{corrected, u"msgstr \"\""_s, u"msgstr \"\""_s};
        QCOMPARE(Msgstrs(*window), learn ? learned : QStringList(3, u"msgstr \"\""_s));
        QVERIFY2(!learn || window->sbStatusMessage->text().contains(u"1 from memory"_s),
                 qPrintable(window->sbStatusMessage->text()));
    }
};

int RunMemoryDialogTest(int argc, char** argv)
{
    TMemoryDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_memory.moc"
