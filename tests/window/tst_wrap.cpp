// SPDX-License-Identifier: GPL-3.0-or-later
// View > Wrap long lines: both editors wrap, and paired lines still start on the same row.

#include "common/FreshMemory.h"
#include "common/ScriptedHttpServer.h"
#include "window/TPoEditor.h"
#include "window/TScrollLink.h"
#include "WindowTest.h"

#include <optional>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

long Send(TPoEditor* editor, unsigned int message, unsigned long value = 0)
{
    return editor->SendScintilla(message, value);
}

long Top(TPoEditor* editor)
{
    return Send(editor, QsciScintilla::SCI_GETFIRSTVISIBLELINE);
}

QByteArray Words(int count)
{
    static const char* const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta"};
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray(i > 0 ? " " : "") + words[i % 6];
    return text;
}

// A header that the run keeps as it is, then count messages: every third msgid is long, and
// the page answers every second one with a long translation, so that on some lines the source
// takes more rows, on others the destination, on some both.
QByteArray LongCatalogue(int count)
{
    QByteArray text = "msgid \"\"\nmsgstr \"\"\n\"PO-Revision-Date: 2024-05-01 14:03+0200\\n\"\n"
                      "\"Language: af\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                      "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
    for (int i = 1; i <= count; ++i)
        text += "msgid \"Message " + QByteArray::number(i) +
                (i % 3 == 0 ? " " + Words(50) : QByteArray()) + "\"\nmsgstr \"\"\n\n";
    return text;
}

TScriptedHttpServer::THandler LongAnswers()
{
    return [](const QByteArray& request, int) {
        const QString text = RequestText(request);
        const QRegularExpressionMatch number = QRegularExpression(u"Message (\\d+)"_s).match(text);
        const bool longer = number.hasMatch() && number.captured(1).toInt() % 2 == 0;
        TScriptedReply reply;
        reply.parts.append({TScriptedHttpServer::TranslationPage(
                                u"["_s + text + u"]"_s +
                                (longer ? u" "_s + QString::fromLatin1(Words(70)) : QString())),
                            0});
        return reply;
    };
}

// "" when every line of the source's screen that has a partner starts on the same row of its
// view as that partner, and the msgid lines stand beside the same msgid; else the first pair
// that does not.
QString UnpairedLines(TfrmMain& window)
{
    TPoEditor* source = window.seSource;
    TPoEditor* destination = window.seDestination;
    const TLineMap& map = window.ScrollLink().LineMap();
    const long sourceTop = Top(source);
    const long destinationTop = Top(destination);
    const long rows = Send(source, QsciScintilla::SCI_LINESONSCREEN);
    const long first = Send(source, QsciScintilla::SCI_DOCLINEFROMVISIBLE, sourceTop);
    const long last = Send(source, QsciScintilla::SCI_DOCLINEFROMVISIBLE, sourceTop + rows - 1);
    for (long line = first; line <= last; ++line) {
        const int partner = map.Destination(int(line));
        if (map.Source(partner) != line)
            continue;
        const long sourceRow =
            Send(source, QsciScintilla::SCI_VISIBLEFROMDOCLINE, line) - sourceTop;
        const long destinationRow =
            Send(destination, QsciScintilla::SCI_VISIBLEFROMDOCLINE, partner) - destinationTop;
        const QString text = source->text(int(line));
        if (sourceRow != destinationRow ||
            (text.startsWith(u"msgid"_s) && destination->text(partner) != text))
            return u"line %1 on row %2, line %3 on row %4"_s.arg(line)
                .arg(sourceRow)
                .arg(partner)
                .arg(destinationRow);
    }
    return QString();
}

// How many lines on the source's screen take another number of rows than their partners: the
// pairing has something to do only where there are some.
int DifferentlyWrapped(TfrmMain& window)
{
    TPoEditor* source = window.seSource;
    TPoEditor* destination = window.seDestination;
    const TLineMap& map = window.ScrollLink().LineMap();
    const long top = Top(source);
    const long first = Send(source, QsciScintilla::SCI_DOCLINEFROMVISIBLE, top);
    const long last = Send(source, QsciScintilla::SCI_DOCLINEFROMVISIBLE,
                           top + Send(source, QsciScintilla::SCI_LINESONSCREEN) - 1);
    int count = 0;
    for (long line = first; line <= last; ++line)
        count += Send(source, QsciScintilla::SCI_WRAPCOUNT, line) !=
                 Send(destination, QsciScintilla::SCI_WRAPCOUNT, map.Destination(int(line)));
    return count;
}

// Every line's empty rows, the first line shown and the horizontal offset of one editor.
struct TView
{
    std::vector<long> EmptyRows;
    long TopLine = 0;
    long XOffset = 0;
    bool operator==(const TView&) const = default;
};

TView View(TPoEditor* editor)
{
    TView view;
    for (long line = 0; line < editor->lines(); ++line)
        view.EmptyRows.push_back(Send(editor, QsciScintilla::SCI_ANNOTATIONGETLINES, line));
    view.TopLine = Send(editor, QsciScintilla::SCI_DOCLINEFROMVISIBLE, Top(editor));
    view.XOffset = Send(editor, QsciScintilla::SCI_GETXOFFSET);
    return view;
}

} // namespace

class TWrapTest : public QObject
{
    Q_OBJECT

    QTemporaryDir FDir;
    std::optional<TFreshMemory> FMemory;

    // A window with the long catalogue open and translated, flag lines added to the
    // destination; wrapped before the run when wrapFirst.
    std::unique_ptr<TfrmMain> Translated(TScriptedHttpServer& server, bool wrapFirst)
    {
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        auto window = ShowMainWindow();
        window->actMarkFuzzy->setChecked(true);
        const QString path = FDir.filePath(u"long.po"_s);
        WriteFile(path, LongCatalogue(60));
        window->FileOpen1Accept(path);
        window->actWrapLines->setChecked(wrapFirst);
        window->actTranslate->trigger();
        if (!WaitForRunEnd(*window))
            return nullptr;
        window->actWrapLines->setChecked(true);
        return window;
    }

private slots:
    void init()
    {
        qunsetenv("QUILLBRIDGE_SERVICE");
        FMemory.emplace();
    }
    void cleanup() { FMemory.reset(); }

    void commandInViewMenu();
    void pairsStartOnOneRow_data();
    void pairsStartOnOneRow();
    void unwrappingGivesTheViewBack();
};

// View > Wrap long lines, unchecked at start; Alt+Z turns it on and off from an editor too.
void TWrapTest::commandInViewMenu()
{
    const auto window = ShowMainWindow();
    QCOMPARE(window->miView->title(), u"&View"_s);
    QCOMPARE(window->menuBar()->actions().value(1), window->miView->menuAction());
    QVERIFY(window->miView->actions().contains(window->actWrapLines));
    QCOMPARE(window->actWrapLines->text(), u"&Wrap long lines"_s);
    QVERIFY(window->actWrapLines->isCheckable());
    QVERIFY(!window->actWrapLines->isChecked());
    QCOMPARE(window->actWrapLines->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Z));
    for (TPoEditor* editor : {window->seSource, window->seDestination}) {
        QCOMPARE(editor->wrapMode(), QsciScintilla::WrapNone);
        QVERIFY(Send(editor, QsciScintilla::SCI_GETHSCROLLBAR));
    }
    window->seDestination->LoadLines(Numbered(50));
    window->seDestination->setFocus();
    QTest::keyClick(window->seDestination, Qt::Key_Z, Qt::AltModifier);
    QVERIFY(window->actWrapLines->isChecked());
    QVERIFY(window->ScrollLink().Wrapped());
    for (TPoEditor* editor : {window->seSource, window->seDestination}) {
        QCOMPARE(editor->wrapMode(), QsciScintilla::WrapWord);
        QVERIFY(!Send(editor, QsciScintilla::SCI_GETHSCROLLBAR));
    }
    // The key typed nothing.
    QCOMPARE(window->seDestination->text(0), u"line 1\n"_s);
    QTest::keyClick(window->seDestination, Qt::Key_Z, Qt::AltModifier);
    QVERIFY(!window->actWrapLines->isChecked());
    QCOMPARE(window->seSource->wrapMode(), QsciScintilla::WrapNone);
}

// With wrapping on, after a run and after every kind of move, each line on the screen starts
// on the same row as its partner, where the two take different numbers of rows.
void TWrapTest::pairsStartOnOneRow_data()
{
    QTest::addColumn<QString>("move");
    for (const char* move :
         {"run end", "wrapped after the run", "wheel", "page down key", "bar page step", "thumb",
          "search in the source", "search in the destination", "end of text", "typing",
          "narrower window", "zoom"})
        QTest::newRow(move) << QString::fromUtf8(move);
}

void TWrapTest::pairsStartOnOneRow()
{
    QFETCH(QString, move);
    TScriptedHttpServer server(LongAnswers());
    const auto window = Translated(server, move != u"wrapped after the run");
    QVERIFY(window);
    QCOMPARE(window->seDestination->lines(), window->seSource->lines() + 60);
    TPoEditor* source = window->seSource;
    TPoEditor* destination = window->seDestination;
    // Some lines take more rows on one side once the editors have laid them out.
    QTRY_VERIFY(DifferentlyWrapped(*window) > 0);
    QTRY_COMPARE(UnpairedLines(*window), QString());

    if (move == u"wheel") {
        WheelNotch(source->viewport(), 5);
    } else if (move == u"page down key") {
        destination->setFocus();
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(destination, Qt::Key_PageDown);
    } else if (move == u"bar page step") {
        for (int i = 0; i < 3; ++i)
            destination->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (move == u"thumb") {
        source->verticalScrollBar()->setSliderPosition(source->verticalScrollBar()->maximum() / 2);
    } else if (move == u"search in the source" || move == u"search in the destination") {
        const bool inSource = move == u"search in the source";
        QLineEdit* box = inSource ? window->edtSourceSearch : window->edtDestinationSearch;
        box->setText(u"Message 45"_s);
        (inSource ? window->actSourceSearch : window->actDestinationSearch)->trigger();
        TPoEditor* searched = inSource ? source : destination;
        QVERIFY(searched->selectedText() == u"Message 45"_s);
        int line = 0, index = 0;
        searched->getCursorPosition(&line, &index);
        const long row = Send(searched, QsciScintilla::SCI_VISIBLEFROMDOCLINE, line);
        QTRY_VERIFY(row >= Top(searched) &&
                    row < Top(searched) + Send(searched, QsciScintilla::SCI_LINESONSCREEN));
    } else if (move == u"end of text") {
        source->setFocus();
        QTest::keyClick(source, Qt::Key_End, Qt::ControlModifier);
    } else if (move == u"typing") {
        // A translation made longer by hand takes more rows; the source shows more empty ones.
        int line = destination->lines() / 2;
        while (!destination->text(line).startsWith(u"msgstr"_s))
            ++line;
        destination->setFocus();
        destination->setCursorPosition(line, destination->text(line).size() - 2);
        QTest::keyClicks(destination, u" "_s + QString::fromLatin1(Words(30)));
    } else if (move == u"narrower window") {
        window->resize(640, window->height());
    } else if (move == u"zoom") {
        window->ZoomEditors(3);
    }
    QTRY_COMPARE(UnpairedLines(*window), QString());
    QVERIFY(DifferentlyWrapped(*window) > 0);
    if (move != u"run end" && move != u"wrapped after the run" && move != u"typing" &&
        move != u"narrower window" && move != u"zoom")
        QVERIFY(Top(source) > 0);
    QCOMPARE(Send(source, QsciScintilla::SCI_GETXOFFSET), 0L);
    QVERIFY(!window->ScrollLink().SyncingEditor());
    // A wheel step from there keeps the pairs side by side.
    WheelNotch(destination->viewport(), -2);
    QTRY_COMPARE(UnpairedLines(*window), QString());
}

// Turning wrapping off gives back the view it found: the same empty rows beside the flag
// lines alone, the same first line, one row a line, the horizontal scroll bar.
void TWrapTest::unwrappingGivesTheViewBack()
{
    TScriptedHttpServer server(LongAnswers());
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->actMarkFuzzy->setChecked(true);
    const QString path = FDir.filePath(u"long.po"_s);
    WriteFile(path, LongCatalogue(60));
    window->FileOpen1Accept(path);
    window->actTranslate->trigger();
    QVERIFY(WaitForRunEnd(*window));
    TPoEditor* source = window->seSource;
    TPoEditor* destination = window->seDestination;
    source->setFocus();
    source->setCursorPosition(100, 0);
    source->ensureLineVisible(100);
    QTRY_VERIFY(Top(source) > 0);
    QTRY_COMPARE(Top(destination), Top(source) + 0);
    const TView sourceView = View(source);
    const TView destinationView = View(destination);
    QVERIFY(sourceView.EmptyRows != std::vector<long>(sourceView.EmptyRows.size(), 0L));

    window->actWrapLines->setChecked(true);
    QTRY_COMPARE(UnpairedLines(*window), QString());
    QTRY_VERIFY(View(source).EmptyRows != sourceView.EmptyRows);
    QVERIFY(DifferentlyWrapped(*window) > 0);
    // The line at the top stays there.
    QCOMPARE(View(source).TopLine, sourceView.TopLine);

    window->actWrapLines->setChecked(false);
    QCOMPARE(View(source), sourceView);
    QCOMPARE(View(destination), destinationView);
    QCOMPARE(Top(source), Send(source, QsciScintilla::SCI_VISIBLEFROMDOCLINE, sourceView.TopLine));
    for (TPoEditor* editor : {source, destination}) {
        QCOMPARE(editor->wrapMode(), QsciScintilla::WrapNone);
        QVERIFY(Send(editor, QsciScintilla::SCI_GETHSCROLLBAR));
    }
    // It stays so once painted.
    QTest::qWait(50);
    QCOMPARE(View(source), sourceView);
    QCOMPARE(View(destination), destinationView);
}

int RunWrapTest(int argc, char** argv)
{
    TWrapTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_wrap.moc"
