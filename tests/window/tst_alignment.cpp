#include "common/ScriptedHttpServer.h"
#include "window/TPoEditor.h"
#include "window/TScrollLink.h"
#include "window/TWindowTitle.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

// count messages, three lines each and a blank one between them; message i's text is "Message i".
QByteArray Catalogue(int count)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += "msgid \"Message " + QByteArray::number(i) + "\"\nmsgstr \"\"\n\n";
    return text;
}

TLineList Numbered(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << u"line %1"_s.arg(i) + QString(i % 7 == 0 ? 200 : 0, u'x');
    TLineList list;
    list.SetText(lines.join(u"\r\n"_s));
    return list;
}

// Answers every request with its own text in brackets, after delayMs.
TScriptedHttpServer::THandler Bracketing(int delayMs = 0)
{
    return [delayMs](const QByteArray& request, int) {
        TScriptedReply reply;
        reply.parts.append(
            {TScriptedHttpServer::TranslationPage(u"["_s + RequestText(request) + u"]"_s),
             delayMs});
        return reply;
    };
}

int Top(TPoEditor* editor)
{
    return int(editor->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE));
}

int XOffset(TPoEditor* editor)
{
    return int(editor->SendScintilla(QsciScintilla::SCI_GETXOFFSET));
}

int Zoom(TPoEditor* editor)
{
    return int(editor->SendScintilla(QsciScintilla::SCI_GETZOOM));
}

void WheelNotch(QWidget* target, int notches)
{
    const QPointF position = QPointF(target->rect().center());
    QWheelEvent wheel(position, target->mapToGlobal(position), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// A window with the same numbered text in both editors, both scroll bars shown.
std::unique_ptr<TfrmMain> PairedWindow(int lines = 300)
{
    auto window = ShowMainWindow();
    window->seSource->LoadLines(Numbered(lines));
    window->seDestination->LoadLines(Numbered(lines));
    return window;
}

} // namespace

class TAlignmentTest : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;

    QString Fixture(const QString& name, const QByteArray& bytes)
    {
        const QString path = FDir.filePath(name);
        WriteFile(path, bytes);
        return path;
    }

private slots:
    void init() { qunsetenv("QUILLBRIDGE_SERVICE"); }

    // Every move that is not a scroll-bar or wheel action brings the partner to the same lines.
    void keyboardKeepsPairAligned_data()
    {
        QTest::addColumn<bool>("fromSource");
        QTest::addColumn<QString>("keys");
        for (bool fromSource : {true, false}) {
            const char* side = fromSource ? "source" : "destination";
            for (const char* keys :
                 {"page down", "arrows", "ctrl end then home", "end of long line"})
                QTest::addRow("%s, %s", side, keys) << fromSource << QString::fromUtf8(keys);
        }
    }

    void keyboardKeepsPairAligned()
    {
        QFETCH(bool, fromSource);
        QFETCH(QString, keys);
        const auto window = PairedWindow();
        TPoEditor* from = fromSource ? window->seSource : window->seDestination;
        TPoEditor* other = fromSource ? window->seDestination : window->seSource;
        from->setFocus();
        if (keys == u"page down") {
            QTest::keyClick(from, Qt::Key_PageDown);
            QTest::keyClick(from, Qt::Key_PageDown);
            QVERIFY(Top(from) > 0);
        } else if (keys == u"arrows") {
            const int onScreen = int(from->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
            for (int i = 0; i < onScreen + 5; ++i)
                QTest::keyClick(from, Qt::Key_Down);
            QVERIFY(Top(from) > 0);
        } else if (keys == u"ctrl end then home") {
            QTest::keyClick(from, Qt::Key_End, Qt::ControlModifier);
            QVERIFY(Top(from) > 200);
            QTRY_COMPARE(Top(other), Top(from));
            QTest::keyClick(from, Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(Top(from), 0);
        } else if (keys == u"end of long line") {
            from->setCursorPosition(6, 0); // line 7 is 200 characters longer
            QTest::keyClick(from, Qt::Key_End);
            QVERIFY(XOffset(from) > 0);
            QTRY_COMPARE(XOffset(other), XOffset(from));
        }
        QTRY_COMPARE(Top(other), Top(from));
        QVERIFY(!window->ScrollLink().SyncingEditor());
    }

    void caretMoveAndTypingKeepPairAligned()
    {
        const auto window = PairedWindow();
        window->seDestination->setCursorPosition(250, 0);
        window->seDestination->ensureLineVisible(250);
        QVERIFY(Top(window->seDestination) > 200);
        QTRY_COMPARE(Top(window->seSource), Top(window->seDestination));
        // Typing at the caret after the pair was scrolled away brings both back to it.
        WheelNotch(window->seSource->viewport(), -30);
        QVERIFY(Top(window->seSource) < 200);
        window->seDestination->setFocus();
        QTest::keyClick(window->seDestination, Qt::Key_A);
        QVERIFY(Top(window->seDestination) > 200);
        QTRY_COMPARE(Top(window->seSource), Top(window->seDestination));
    }

    void searchJumpShowsMatchingLines()
    {
        const auto window = PairedWindow(400);
        window->edtDestinationSearch->setText(u"line 350"_s);
        window->actDestinationSearch->trigger();
        QVERIFY(Top(window->seDestination) > 300);
        QTRY_COMPARE(Top(window->seSource), Top(window->seDestination));
        // Back over the end to the first match, in the other editor.
        window->seSource->setCursorPosition(390, 0);
        window->edtSourceSearch->setText(u"line 12"_s);
        window->actSourceSearch->trigger();
        QCOMPARE(window->seSource->selectedText(), u"line 12"_s);
        QTRY_COMPARE(Top(window->seDestination), Top(window->seSource));
    }

    // The search tells what it did beside the beep.
    void searchFeedback()
    {
        const auto window = PairedWindow(50);
        TBeepCounter beeps;
        window->edtSourceSearch->setFocus();
        QTest::keyClicks(window->edtSourceSearch, u"line 40"_s);
        // F3 in the box searches its side; the focus stays in the box.
        QTest::keyClick(window->edtSourceSearch, Qt::Key_F3);
        QCOMPARE(window->seSource->selectedText(), u"line 40"_s);
        QCOMPARE(QApplication::focusWidget(), window->edtSourceSearch);
        QVERIFY(window->sbStatusMessage->text().isEmpty());
        QTest::keyClick(window->edtSourceSearch, Qt::Key_F3);
        QCOMPARE(window->seSource->selectedText(), u"line 40"_s);
        QCOMPARE(window->sbStatusMessage->text(),
                 u"Search passed the end and went on from the top"_s);
        QCOMPARE(beeps.Count, 0);

        QTest::keyClicks(window->edtSourceSearch, u"0"_s);
        const QPalette normal = window->edtSourceSearch->palette();
        QTest::keyClick(window->edtSourceSearch, Qt::Key_Return);
        QCOMPARE(beeps.Count, 1);
        QCOMPARE(window->sbStatusMessage->text(), u"Not found: \"line 400\""_s);
        QVERIFY(window->edtSourceSearch->property("notFound").toBool());
        QVERIFY(window->edtSourceSearch->palette().color(QPalette::Base) !=
                normal.color(QPalette::Base));
        // A changed text is no longer the one not found.
        QTest::keyClick(window->edtSourceSearch, Qt::Key_Backspace);
        QVERIFY(!window->edtSourceSearch->property("notFound").toBool());
        QCOMPARE(window->edtSourceSearch->palette().color(QPalette::Base),
                 normal.color(QPalette::Base));

        window->edtDestinationSearch->clear();
        window->actDestinationSearch->trigger();
        QCOMPARE(beeps.Count, 2);
        QCOMPARE(window->sbStatusMessage->text(),
                 u"Nothing to search for: the search box is empty"_s);
        // The other side's box keeps its own state.
        QVERIFY(!window->edtSourceSearch->property("notFound").toBool());
    }

    void zoomBothEditors_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected"); // from a zoom of 2
        for (const char* focus : {"source", "destination", "search box"}) {
            QTest::addRow("%s, plus", focus) << QString::fromUtf8(focus) << int(Qt::Key_Plus) << 3;
            QTest::addRow("%s, equal", focus)
                << QString::fromUtf8(focus) << int(Qt::Key_Equal) << 3;
            QTest::addRow("%s, minus", focus)
                << QString::fromUtf8(focus) << int(Qt::Key_Minus) << 1;
            QTest::addRow("%s, zero", focus) << QString::fromUtf8(focus) << int(Qt::Key_0) << 0;
        }
    }

    void zoomBothEditors()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, expected);
        const auto window = PairedWindow();
        window->seSource->zoomTo(2);
        QCOMPARE(Zoom(window->seDestination), 2);
        QWidget* target = focus == u"source"        ? static_cast<QWidget*>(window->seSource)
                          : focus == u"destination" ? static_cast<QWidget*>(window->seDestination)
                                                    : window->edtDestinationSearch;
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(Zoom(window->seSource), expected);
        QCOMPARE(Zoom(window->seDestination), expected);
        QVERIFY(window->edtDestinationSearch->text().isEmpty());
    }

    void zoomKeepsPairAlignedAndGutterWide()
    {
        const auto window = PairedWindow();
        window->seSource->setFocus();
        QTest::keyClick(window->seSource, Qt::Key_PageDown);
        const int top = Top(window->seSource);
        const int gutter = window->seSource->marginWidth(0);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(window->seSource, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(Top(window->seSource), top);
        QTRY_COMPARE(Top(window->seDestination), top);
        QVERIFY(window->seSource->marginWidth(0) > gutter);
        QCOMPARE(window->seDestination->marginWidth(0), window->seSource->marginWidth(0));
        QTest::keyClick(window->seSource, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(window->seSource->marginWidth(0), gutter);
    }

    // The end of a run refills the destination where the source stands, tells what the run did,
    // and the wheel then moves both from matching lines.
    void runEndKeepsPositionAndReports()
    {
        TScriptedHttpServer server(Bracketing());
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        window->FileOpen1Accept(Fixture(u"forty.po"_s, Catalogue(40)));
        window->seSource->setFocus();
        window->seSource->setCursorPosition(70, 0);
        window->seSource->ensureLineVisible(70);
        const int top = Top(window->seSource);
        QVERIFY(top > 0);
        QStringList progress;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (window->pbTranslate->isTextVisible())
                progress << window->pbTranslate->text();
        });
        watch.start(1);
        window->actTranslate->trigger();
        watch.stop();
        QCOMPARE(server.RequestCount(), 40);
        QCOMPARE(window->seDestination->lines(), window->seSource->lines());
        QCOMPARE(Top(window->seSource), top);
        QTRY_COMPARE(Top(window->seDestination), top);
        int line = -1, index = -1;
        window->seDestination->getCursorPosition(&line, &index);
        QCOMPARE(line, 70);
        WheelNotch(window->seDestination->viewport(), 1);
        QCOMPARE(Top(window->seSource), top + 3);
        QCOMPARE(Top(window->seDestination), top + 3);

        // Counted in messages, not lines.
        QVERIFY(!progress.isEmpty());
        const QRegularExpression ofForty(u"^\\d+ of 40$"_s);
        for (const QString& text : std::as_const(progress))
            QVERIFY2(ofForty.match(text).hasMatch(), qPrintable(text));
        QVERIFY(!window->pbTranslate->isTextVisible());
        QCOMPARE(window->sbStatusMessage->text(), u"40 translated"_s);
        // A narrow window may cut the panel short; its tool tip keeps the whole text.
        QCOMPARE(window->sbStatusMessage->toolTip(), u"40 translated"_s);
        // Not a command: the message stays. The next command clears it.
        QTest::keyClick(window->seSource, Qt::Key_Right);
        QCOMPARE(window->sbStatusMessage->text(), u"40 translated"_s);
        window->edtSourceSearch->setText(u"Message 39"_s);
        window->actSourceSearch->trigger();
        QVERIFY(window->sbStatusMessage->text().isEmpty());
    }

    // Fuzzy flag lines make the destination longer: every move still shows paired lines.
    void flagLinesKeepPairsAligned()
    {
        TScriptedHttpServer server(Bracketing());
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        QVERIFY(!window->actMarkFuzzy->isChecked());
        window->actMarkFuzzy->setChecked(true);
        window->FileOpen1Accept(Fixture(u"fuzzy.po"_s, Catalogue(60)));
        window->actTranslate->trigger();
        const TLineMap& map = window->ScrollLink().LineMap();
        QCOMPARE(window->seDestination->lines(), window->seSource->lines() + 60);
        QCOMPARE(map.AddedCount(), 60);
        // The lines at the two tops are the same entry's: equal unless a translated msgstr.
        const auto paired = [&] {
            const int top = Top(window->seSource);
            const QString source = window->seSource->text(top);
            const QString destination = window->seDestination->text(Top(window->seDestination));
            return Top(window->seDestination) == map.Destination(top) &&
                   (source.startsWith(u"msgstr"_s) ? destination.startsWith(u"msgstr \"["_s)
                                                   : destination == source);
        };
        window->seSource->setFocus();
        QTest::keyClick(window->seSource, Qt::Key_PageDown);
        QTest::keyClick(window->seSource, Qt::Key_PageDown);
        QTRY_VERIFY(Top(window->seSource) > 0);
        QTRY_VERIFY(paired());
        WheelNotch(window->seSource->viewport(), 2);
        QTRY_VERIFY(paired());
        window->seSource->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QTRY_VERIFY(paired());
        // From the destination, a flag line pairs with the entry below it.
        const int before = Top(window->seSource);
        window->seDestination->verticalScrollBar()->triggerAction(
            QAbstractSlider::SliderPageStepAdd);
        QTRY_VERIFY(Top(window->seSource) > before);
        QTRY_COMPARE(Top(window->seSource), map.Source(Top(window->seDestination)));
        // A file opened afresh has no added lines.
        window->FileOpen1Accept(Fixture(u"plain.po"_s, Catalogue(3)));
        QVERIFY(window->ScrollLink().LineMap().IsIdentity());
    }

    void stoppedRunReports()
    {
        TScriptedHttpServer server(Bracketing(800));
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        window->FileOpen1Accept(Fixture(u"stop.po"_s, Catalogue(3)));
        TMessageBoxWatcher boxes;
        QTimer::singleShot(300, window.get(), [&] { window->actStop->trigger(); });
        window->actTranslate->trigger();
        QCOMPARE(boxes.Seen.Count, 1);
        QCOMPARE(boxes.Seen.Title, u"Quillbridge"_s);
        // The request under way when Stop came still counts.
        QCOMPARE(window->sbStatusMessage->text(), u"Stopped: 1 translated, 2 left untranslated"_s);
    }

    void openDuringRunReportsNothing()
    {
        TScriptedHttpServer server(Bracketing(600));
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        window->FileOpen1Accept(Fixture(u"first.po"_s, Catalogue(3)));
        const QString second = Fixture(u"second.po"_s, Catalogue(2));
        QTimer::singleShot(200, window.get(), [&] { window->FileOpen1Accept(second); });
        window->actTranslate->trigger();
        QVERIFY(window->sbStatusMessage->text().isEmpty());
        QCOMPARE(window->windowTitle(), u"second.po \u2014 Quillbridge"_s);
    }

    void windowTitle_data()
    {
        QTest::addColumn<QString>("sourcePath");
        QTest::addColumn<bool>("sourceText");
        QTest::addColumn<bool>("sourceUnsaved");
        QTest::addColumn<QString>("destinationPath");
        QTest::addColumn<bool>("destinationText");
        QTest::addColumn<bool>("destinationUnsaved");
        QTest::addColumn<QString>("title");
        const QString de = u"/home/t/po/tar.de.po"_s, es = u"/home/t/po/tar.es.po"_s;
        QTest::newRow("nothing") << QString() << false << false << QString() << false << false
                                 << u"Quillbridge"_s;
        QTest::newRow("opened") << de << true << false << QString() << false << false
                                << u"tar.de.po \u2014 Quillbridge"_s;
        QTest::newRow("opened, empty file") << de << false << false << QString() << false << false
                                            << u"tar.de.po \u2014 Quillbridge"_s;
        QTest::newRow("source edited") << de << true << true << QString() << false << false
                                       << u"tar.de.po* \u2014 Quillbridge"_s;
        QTest::newRow("translated, not saved")
            << de << true << false << QString() << true << true
            << u"tar.de.po \u2192 Untitled* \u2014 Quillbridge"_s;
        QTest::newRow("both saved") << de << true << false << es << true << false
                                    << u"tar.de.po \u2192 tar.es.po \u2014 Quillbridge"_s;
        QTest::newRow("destination edited") << de << true << false << es << true << true
                                            << u"tar.de.po \u2192 tar.es.po* \u2014 Quillbridge"_s;
        QTest::newRow("typed without a file") << QString() << true << true << QString() << false
                                              << false << u"Untitled* \u2014 Quillbridge"_s;
    }

    void windowTitle()
    {
        QFETCH(QString, sourcePath);
        QFETCH(bool, sourceText);
        QFETCH(bool, sourceUnsaved);
        QFETCH(QString, destinationPath);
        QFETCH(bool, destinationText);
        QFETCH(bool, destinationUnsaved);
        QFETCH(QString, title);
        QCOMPARE(WindowTitle({sourcePath, sourceText, sourceUnsaved},
                             {destinationPath, destinationText, destinationUnsaved}),
                 title);
    }

    // The title and the panel captions follow the documents through open, edit, run and save.
    void titleFollowsTheDocuments()
    {
        TScriptedHttpServer server(Bracketing());
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        const QString source = Fixture(u"tar.de.po"_s, Catalogue(2));
        window->FileOpen1Accept(source);
        QCOMPARE(window->windowTitle(), u"tar.de.po \u2014 Quillbridge"_s);
        QCOMPARE(window->lblSourceTitle->toolTip(), QDir::toNativeSeparators(source));
        QVERIFY(window->lblDestinationTitle->toolTip().isEmpty());
        window->seSource->setFocus();
        QTest::keyClick(window->seSource, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(window->seSource, Qt::Key_Return);
        QCOMPARE(window->windowTitle(), u"tar.de.po* \u2014 Quillbridge"_s);
        QTest::keyClick(window->seSource, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(window->windowTitle(), u"tar.de.po \u2014 Quillbridge"_s);

        window->actTranslate->trigger();
        QCOMPARE(window->windowTitle(), u"tar.de.po \u2192 Untitled* \u2014 Quillbridge"_s);
        const QString destination = FDir.filePath(u"tar.es.po"_s);
        {
            TFileDialogAnswer answer(destination);
            window->seDestination->setFocus();
            QTest::keyClick(window->seDestination, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(answer.Shown, 1);
        }
        Activate(window.get());
        QCOMPARE(window->windowTitle(), u"tar.de.po \u2192 tar.es.po \u2014 Quillbridge"_s);
        QCOMPARE(window->lblDestinationTitle->toolTip(), QDir::toNativeSeparators(destination));
        window->seDestination->setFocus();
        QTest::keyClick(window->seDestination, Qt::Key_X);
        QCOMPARE(window->windowTitle(), u"tar.de.po \u2192 tar.es.po* \u2014 Quillbridge"_s);
        // A second run writes a new text under the same name, not saved yet.
        QTest::keyClick(window->seDestination, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(window->windowTitle(), u"tar.de.po \u2192 tar.es.po \u2014 Quillbridge"_s);
        window->actTranslate->trigger();
        QCOMPARE(window->windowTitle(), u"tar.de.po \u2192 tar.es.po* \u2014 Quillbridge"_s);
    }

    // Every menu and item has an access key of its own within its menu.
    void menusHaveAccessKeys()
    {
        TfrmMain window;
        QList<QList<QAction*>> levels{window.menuBar()->actions()};
        while (!levels.isEmpty()) {
            const QList<QAction*> actions = levels.takeFirst();
            QSet<QChar> keys;
            for (QAction* action : actions) {
                if (action->isSeparator())
                    continue;
                const QString text = action->text();
                const qsizetype amp = text.indexOf(u'&');
                QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
                const QChar key = text.at(amp + 1).toLower();
                QVERIFY2(!keys.contains(key), qPrintable(text));
                keys.insert(key);
                if (action->menu())
                    levels.append(action->menu()->actions());
            }
        }
    }
};

int RunAlignmentTest(int argc, char** argv)
{
    TAlignmentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_alignment.moc"
