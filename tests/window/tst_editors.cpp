#include "window/TPoEditor.h"
#include "window/TPoLexer.h"
#include "window/TScrollLink.h"
#include "WindowTestSupport.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

TLineList Numbered(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << u"line %1"_s.arg(i) + QString(i % 7 == 0 ? 200 : 0, u'x');
    TLineList list;
    list.SetText(lines.join(u"\r\n"_s));
    return list;
}

TLineList FromText(const QString& text)
{
    TLineList list;
    list.SetText(text);
    return list;
}

QPoint ControlPoint(QScrollBar* bar, QStyle::SubControl control)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar).center();
}

void ClickControl(QScrollBar* bar, QStyle::SubControl control)
{
    const QPoint point = ControlPoint(bar, control);
    QTest::mousePress(bar, Qt::LeftButton, {}, point);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, point);
}

void DragThumb(QScrollBar* bar, int pixels)
{
    const QPoint start = ControlPoint(bar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(bar, start + QPoint(0, pixels * step / 4));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(0, pixels));
}

void WheelNotch(QWidget* target, int notches, Qt::KeyboardModifiers modifiers = {})
{
    const QPointF position = QPointF(target->rect().center());
    QWheelEvent wheel(position, target->mapToGlobal(position), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

int Top(TPoEditor* editor)
{
    return editor->verticalScrollBar()->value();
}

} // namespace

class TEditorsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { qunsetenv("QUILLBRIDGE_SERVICE"); }

    void textKeptExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("CR LF, tabs and trailing blanks") << u"a\tb  \r\n\tc \r\n"_s;
        QTest::newRow("LF") << u"msgid \"x\"\nmsgstr \"\"\n"_s;
        QTest::newRow("CR") << u"a\rb"_s;
        QTest::newRow("line separator") << u"a\u2028b\u2028"_s;
        QTest::newRow("mixed breaks come back as CR LF") << u"a\r\nb\nc"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("single line, no break") << u"only"_s;
        QTest::newRow("non-ASCII") << u"msgstr \"Grüße – 日本語 😀\""_s;
        // How the reader keeps bytes that are not UTF-8: one code point U+DC80 + byte each.
        QTest::newRow("bytes that are not UTF-8")
            << u"msgstr \"caf"_s + QChar(char16_t(0xDCE9)) + u"\"\n"_s + QChar(char16_t(0xDCFF));
        QString large;
        for (int i = 0; i < 50000; ++i)
            large += u"#: src/file%1.c:12\r\nmsgid \"Grüße %1\"\r\n"_s.arg(i);
        QTest::newRow("more than the editor takes in one piece") << large;
    }

    void textKeptExactly()
    {
        QFETCH(QString, text);
        TPoEditor editor;
        const TLineList loaded = FromText(text);
        editor.LoadLines(loaded);
        const TLineList back = editor.Lines();
        QCOMPARE(back.Lines(), loaded.Lines());
        QCOMPARE(back.GetFileText(), loaded.GetFileText());
        QVERIFY(!editor.isModified());
        QVERIFY(!editor.isUndoAvailable());
    }

    // The writer hands the editor its text in pieces of about a megabyte, whatever room it was
    // told to expect: lines given as text, as UTF-8 and as runs of UTF-8 lines (short ones, and
    // one of more than a megabyte that goes in on its own) come out whole across the pieces.
    void writerFillsInPieces()
    {
        TPoEditor editor;
        editor.LoadLines(FromText(u"old text"_s));
        QStringList expected;
        TUtf8Lines run;
        for (int i = 0; i < 50000; ++i)
            run.Add(u"#: src/run/line.c:%1 ü"_s.arg(i));
        QVERIFY(run.TextSize() > 1024 * 1024);
        {
            TPoEditor::TLineWriter writer(editor, LineBreakStyle::CRLF);
            writer.Expect(10, 1); // far too little: the editor grows as it must
            for (int i = 0; i < 60000; ++i) {
                const QString line = u"msgstr \"Grüße %1 😀\""_s.arg(i);
                expected << line;
                if (i % 3 == 1) {
                    writer.Add(line);
                } else if (i % 3 == 2) {
                    writer.AddUtf8(line.toUtf8());
                } else {
                    TUtf8Lines pair;
                    pair.Add(line);
                    pair.Add(u"# after %1"_s.arg(i));
                    writer.AddUtf8Lines(pair, 0, 1);
                    expected << u"# after %1"_s.arg(i);
                }
                if (i == 30000) {
                    writer.AddUtf8Lines(run, 0, run.Count() - 1);
                    for (int j = 0; j < run.Count(); ++j)
                        expected << run.Get(j);
                }
            }
        }
        QCOMPARE(editor.lines(), expected.size());
        QCOMPARE(editor.Lines().Lines(), expected);
        const TUtf8Lines utf8 = editor.Utf8Lines();
        QCOMPARE(utf8.Count(), expected.size());
        QCOMPARE(utf8.Get(utf8.Count() - 1), expected.constLast());
        QVERIFY(!editor.isModified());
        QVERIFY(!editor.isUndoAvailable());
    }

    void typedTabStaysTab()
    {
        const auto window = ShowMainWindow();
        window->seSource->setFocus();
        QTest::keyClick(window->seSource, Qt::Key_Tab);
        QTest::keyClicks(window->seSource, u"x  "_s);
        QCOMPARE(window->seSource->text(), u"\tx  "_s);
    }

    void editorSettings()
    {
        TPoEditor editor;
        const QString family = TPoEditor::MonospaceFamily();
        QVERIFY2(family == u"Courier New" || family == u"Liberation Mono" ||
                     family == u"DejaVu Sans Mono" || !family.isEmpty(),
                 qPrintable(family));
        QCOMPARE(editor.lexer()->font(TPoLexer::Default).family(), family);
        QVERIFY(editor.lexer()->font(TPoLexer::Symbol).bold());
        QVERIFY(!editor.lexer()->font(TPoLexer::String).bold());
        QCOMPARE(editor.edgeMode(), QsciScintilla::EdgeNone);
        QCOMPARE(editor.eolMode(), QsciScintilla::EolUnix);
        QVERIFY(editor.marginLineNumbers(0));
        QCOMPARE(editor.lexer()->color(TPoLexer::Comment), QColor(0, 0, 255));
        QCOMPARE(editor.lexer()->color(TPoLexer::String), QColor(0, 128, 128));
        QCOMPARE(editor.lexer()->color(TPoLexer::ReservedWord), QColor(128, 0, 255));
        QCOMPARE(editor.lexer()->color(TPoLexer::BuiltInFunction), QColor(128, 128, 64));
        QCOMPARE(editor.lexer()->color(TPoLexer::SpecialVariable), QColor(255, 128, 0));
    }

    void gutterFollowsDigits_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("digits");
        QTest::newRow("1 line") << 1 << 2;
        QTest::newRow("99 lines") << 99 << 2;
        QTest::newRow("100 lines") << 100 << 3;
        QTest::newRow("12345 lines") << 12345 << 5;
    }

    void gutterFollowsDigits()
    {
        QFETCH(int, lines);
        QFETCH(int, digits);
        TPoEditor editor;
        editor.LoadLines(Numbered(lines));
        QCOMPARE(editor.GutterDigits(), digits);
        const int width = editor.marginWidth(0);
        editor.LoadLines(Numbered(1));
        QCOMPARE(editor.GutterDigits(), 2);
        QVERIFY(editor.marginWidth(0) <= width);
    }

    void colouring_data()
    {
        using S = TPoLexer;
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("styles"); // one digit per byte
        auto digits = [](std::initializer_list<std::pair<int, int>> runs) {
            QByteArray out;
            for (auto [style, count] : runs)
                out += QByteArray(count, char('0' + style));
            return out;
        };
        QTest::newRow("comment") << QByteArray("#: main.c:10") << digits({{S::Comment, 12}});
        QTest::newRow("msgid and string")
            << QByteArray("msgid \"a b\"")
            << digits({{S::Identifier, 5}, {S::Default, 1}, {S::String, 5}});
        QTest::newRow("escaped quote inside string")
            << QByteArray("\"a\\\"b\" x")
            << digits({{S::String, 6}, {S::Default, 1}, {S::Identifier, 1}});
        QTest::newRow("unclosed string stays plain")
            << QByteArray("msgstr \"abc") << digits({{S::Identifier, 6}, {S::Default, 5}});
        QTest::newRow("single quote opens, double closes")
            << QByteArray("'it\"") << digits({{S::String, 4}});
        QTest::newRow("symbols bold") << QByteArray("a[1]=2")
                                      << digits({{S::Identifier, 1},
                                                 {S::Symbol, 1},
                                                 {S::Number, 1},
                                                 {S::Symbol, 2},
                                                 {S::Number, 1}});
        QTest::newRow("awk words") << QByteArray("BEGIN length NR")
                                   << digits({{S::ReservedWord, 5},
                                              {S::Default, 1},
                                              {S::BuiltInFunction, 6},
                                              {S::Default, 1},
                                              {S::SpecialVariable, 2}});
        QTest::newRow("words match with case")
            << QByteArray("begin") << digits({{S::Identifier, 5}});
        QTest::newRow("comment after code")
            << QByteArray("x #y") << digits({{S::Identifier, 1}, {S::Default, 1}, {S::Comment, 2}});
    }

    void colouring()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, styles);
        QByteArray got = TPoLexer::StyleLine(line);
        for (char& c : got)
            c = char('0' + c);
        QCOMPARE(got, styles);
    }

    void colouringInTheEditor()
    {
        TPoEditor editor;
        editor.LoadLines(FromText(u"# note\r\nmsgid \"Grüße\"\r\nmsgstr \"\""_s));
        editor.SendScintilla(QsciScintilla::SCI_COLOURISE, 0UL, -1L);
        auto styleAt = [&](int line, int index) {
            return int(editor.SendScintilla(
                QsciScintilla::SCI_GETSTYLEAT,
                static_cast<unsigned long>(editor.positionFromLineIndex(line, index))));
        };
        QCOMPARE(styleAt(0, 2), int(TPoLexer::Comment));
        QCOMPARE(styleAt(1, 0), int(TPoLexer::Identifier));
        QCOMPARE(styleAt(1, 7), int(TPoLexer::String));
        QCOMPARE(styleAt(1, 12), int(TPoLexer::String)); // the closing quote, after "ü" and "ß"
        QCOMPARE(styleAt(2, 7), int(TPoLexer::String));
    }

    // Search: case-insensitive, forward from the caret, then once from the top; beep and
    // collapse when nothing matches.
    void searchFindsCapitalsAndWrapsAtLastMatch()
    {
        const auto window = ShowMainWindow();
        TPoEditor* editor = window->seSource;
        editor->LoadLines(FromText(u"msgid \"a\"\nmsgstr \"\"\nmsgid \"b\"\nmsgstr \"\""_s));
        window->edtSourceSearch->setText(u"MSGID"_s);
        editor->setFocus();
        TBeepCounter beeps;
        QTest::keyClick(editor, Qt::Key_F3);
        QCOMPARE(editor->selectedText(), u"msgid"_s);
        int line = -1, index = -1;
        editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        QCOMPARE(index, 5);
        QTest::keyClick(editor, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(editor->selectedText(), u"msgid"_s);
        editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 2);
        QCOMPARE(index, 5);
        QCOMPARE(beeps.Count, 0);
        // Past the last match the search goes on from the top, without a beep.
        QTest::keyClick(editor, Qt::Key_F3);
        QCOMPARE(beeps.Count, 0);
        QCOMPARE(editor->selectedText(), u"msgid"_s);
        editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        QCOMPARE(index, 5);
        window->edtSourceSearch->setText(u"msgctxt"_s);
        QTest::keyClick(editor, Qt::Key_F3);
        QCOMPARE(beeps.Count, 1);
        QVERIFY(!editor->hasSelectedText());
        editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        QCOMPARE(index, 5);
        QCOMPARE(editor->text().size(), 39); // F3 typed nothing
    }

    void searchMatchStartsAtOrAfterCaret()
    {
        TPoEditor editor;
        editor.LoadLines(FromText(u"abcabc"_s));
        editor.setCursorPosition(0, 1);
        TBeepCounter beeps;
        QVERIFY(SearchEditor(editor, u"abc"_s));
        int from = -1, fromIndex = -1, to = -1, toIndex = -1;
        editor.getSelection(&from, &fromIndex, &to, &toIndex);
        QCOMPARE(fromIndex, 3);
        QCOMPARE(toIndex, 6);
    }

    void emptySearchBeepsAndCollapsesSelection()
    {
        const auto window = ShowMainWindow();
        TPoEditor* editor = window->seDestination;
        editor->LoadLines(FromText(u"msgid \"a\"\r\nmsgstr \"b\""_s));
        editor->setSelection(0, 1, 1, 3);
        editor->setFocus();
        TBeepCounter beeps;
        QTest::keyClick(editor, Qt::Key_F3);
        QCOMPARE(beeps.Count, 1);
        QVERIFY(!editor->hasSelectedText());
        int line = -1, index = -1;
        editor->getCursorPosition(&line, &index);
        QCOMPARE(line, 1);
        QCOMPARE(index, 3);
    }

    void enterInSearchBoxSearchesItsSideOnly()
    {
        const auto window = ShowMainWindow();
        const TLineList text = FromText(u"one\ntwo\none\ntwo"_s);
        window->seSource->LoadLines(text);
        window->seDestination->LoadLines(text);
        window->seDestination->setCursorPosition(1, 0);
        window->edtDestinationSearch->setFocus();
        QTest::keyClicks(window->edtDestinationSearch, u"ONE"_s);
        TBeepCounter beeps;
        QTest::keyClick(window->edtDestinationSearch, Qt::Key_Return);
        int line = -1, index = -1;
        window->seDestination->getCursorPosition(&line, &index);
        QCOMPARE(line, 2);
        QCOMPARE(index, 3);
        QVERIFY(!window->seSource->hasSelectedText());
        window->seSource->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        QCOMPARE(window->edtDestinationSearch->text(), u"ONE"_s);
        QCOMPARE(beeps.Count, 0);
        // The small button beside the box runs the same command: past the last match, on from
        // the top.
        QTest::mouseClick(window->TntBitBtn2, Qt::LeftButton);
        window->seDestination->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        QCOMPARE(index, 3);
        QCOMPARE(beeps.Count, 0);
    }

    void searchBringsFarMatchToTheMiddle()
    {
        const auto window = ShowMainWindow();
        window->seSource->LoadLines(Numbered(400));
        window->seDestination->LoadLines(Numbered(400));
        QVERIFY(SearchEditor(*window->seSource, u"line 300"_s));
        const int onScreen = window->seSource->SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
        QCOMPARE(Top(window->seSource), 299 - onScreen / 2);
        // The partner shows the matching lines.
        QTRY_COMPARE(Top(window->seDestination), Top(window->seSource));
    }

    void ctrlFMovesToSearchBox()
    {
        const auto window = ShowMainWindow();
        window->seSource->LoadLines(FromText(u"abc"_s));
        window->seSource->setFocus();
        QTest::keyClick(window->seSource, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(QApplication::focusWidget(), window->edtSourceSearch);
        QCOMPARE(window->seSource->text(), u"abc"_s);
        window->seDestination->setFocus();
        QTest::keyClick(window->seDestination, Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(QApplication::focusWidget(), window->edtDestinationSearch);
        QVERIFY(window->edtDestinationSearch->text().isEmpty());
    }

    // The scroll link: every scroll-bar action and wheel step of one editor moves the other
    // exactly once, in either direction.
    void scrollLink_data()
    {
        QTest::addColumn<bool>("fromSource");
        QTest::addColumn<QString>("action");
        for (bool fromSource : {true, false}) {
            const char* side = fromSource ? "source" : "destination";
            for (const char* action :
                 {"line", "page", "thumb", "wheel", "ctrl wheel", "end", "horizontal line"})
                QTest::addRow("%s, %s", side, action) << fromSource << QString::fromUtf8(action);
        }
    }

    void scrollLink()
    {
        QFETCH(bool, fromSource);
        QFETCH(QString, action);
        const auto window = ShowMainWindow();
        window->seSource->LoadLines(Numbered(300));
        window->seDestination->LoadLines(Numbered(300));
        TPoEditor* from = fromSource ? window->seSource : window->seDestination;
        TPoEditor* other = fromSource ? window->seDestination : window->seSource;
        QScrollBar* bar = from->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible() && other->verticalScrollBar()->isVisible());
        QTRY_VERIFY(from->horizontalScrollBar()->isVisible());
        const int page = bar->pageStep();
        QVERIFY(page > 3);
        if (action == u"line") {
            ClickControl(bar, QStyle::SC_ScrollBarAddLine);
            QCOMPARE(Top(from), 1);
            QCOMPARE(Top(other), 1);
        } else if (action == u"page") {
            ClickControl(bar, QStyle::SC_ScrollBarAddPage);
            QCOMPARE(Top(from), page);
            QCOMPARE(Top(other), page);
        } else if (action == u"thumb") {
            DragThumb(bar, 80);
            QVERIFY(Top(from) > 10);
            QCOMPARE(Top(other), Top(from));
            QCOMPARE(other->verticalScrollBar()->sliderPosition(), bar->sliderPosition());
        } else if (action == u"wheel") {
            WheelNotch(from->viewport(), 1);
            QCOMPARE(Top(from), 3);
            QCOMPARE(Top(other), 3);
            WheelNotch(from->viewport(), -1);
            QCOMPARE(Top(from), 0);
            QCOMPARE(Top(other), 0);
        } else if (action == u"ctrl wheel") {
            WheelNotch(from->viewport(), 1, Qt::ControlModifier);
            QCOMPARE(Top(from), page);
            QCOMPARE(Top(other), page);
        } else if (action == u"end") {
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
            QCOMPARE(Top(from), bar->maximum());
            QCOMPARE(Top(other), other->verticalScrollBar()->maximum());
        } else if (action == u"horizontal line") {
            QScrollBar* horizontal = from->horizontalScrollBar();
            QVERIFY(horizontal->maximum() > 0);
            ClickControl(horizontal, QStyle::SC_ScrollBarAddLine);
            QVERIFY(horizontal->value() > 0);
            QCOMPARE(other->horizontalScrollBar()->value(), horizontal->value());
        }
        QVERIFY(!window->ScrollLink().SyncingEditor());
    }

    void keyboardScrollsBothEditors()
    {
        const auto window = ShowMainWindow();
        window->seSource->LoadLines(Numbered(300));
        window->seDestination->LoadLines(Numbered(300));
        for (TPoEditor* editor : {window->seSource, window->seDestination}) {
            TPoEditor* other =
                editor == window->seSource ? window->seDestination : window->seSource;
            editor->setFocus();
            QTest::keyClick(editor, Qt::Key_PageDown);
            QTest::keyClick(editor, Qt::Key_PageDown);
            QVERIFY(Top(editor) > 0);
            QTRY_COMPARE(Top(other), Top(editor));
        }
    }

    void shorterEditorStopsAtItsEnd()
    {
        const auto window = ShowMainWindow();
        window->seSource->LoadLines(Numbered(300));
        window->seDestination->LoadLines(Numbered(60));
        QScrollBar* source = window->seSource->verticalScrollBar();
        QScrollBar* destination = window->seDestination->verticalScrollBar();
        QTRY_VERIFY(source->isVisible() && destination->isVisible());
        const int page = source->pageStep();
        const int pages = 60 / page + 2;
        for (int i = 0; i < pages; ++i)
            ClickControl(source, QStyle::SC_ScrollBarAddPage);
        QCOMPARE(Top(window->seSource), pages * page);
        QCOMPARE(Top(window->seDestination), destination->maximum());
        // Out of step now: a line back moves each from where it stands.
        const int gap = Top(window->seSource) - Top(window->seDestination);
        ClickControl(source, QStyle::SC_ScrollBarSubLine);
        QCOMPARE(Top(window->seSource) - Top(window->seDestination), gap);
        QCOMPARE(Top(window->seDestination), destination->maximum() - 1);
    }
};

int RunEditorsTest(int argc, char** argv)
{
    TEditorsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editors.moc"
