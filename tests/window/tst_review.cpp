// SPDX-License-Identifier: GPL-3.0-or-later
// The review of a draft in the window: the Go menu's moves from entry to entry in either
// editor, Accept translation and Revert with their undo, the statistics in the status bar, and
// the run's summary that lasts until the next run.

#include "common/FreshMemory.h"
#include "common/LineLists.h"
#include "common/ScriptedHttpServer.h"
#include "po/CatalogueEntries.h"
#include "po/LinePairing.h"
#include "po/ReviewMark.h"
#include "window/TPoEditor.h"
#include "window/TScrollLink.h"
#include "WindowTestSupport.h"

#include <optional>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Linux-PAM's Russian messages: three fuzzy (" from %.*s", "%s failed: exit code %d",
// "...Time is running out...\n"), three untranslated (" on %.*s", the plural "(%d minute left
// to unlock)", "A valid context for %s could not be obtained."), six translated.
const QString Review = QStringLiteral(QB_TEST_DATA_DIR "/pam.review.ru.po");

QByteArray ReviewBytes()
{
    return ReadFile(Review);
}

// The first line of editor that starts with start, or -1.
int LineOf(const TPoEditor* editor, const QString& start)
{
    const QStringList lines = LinesOf(editor->Lines());
    for (int line = 0; line < lines.size(); ++line)
        if (lines[line].startsWith(start))
            return line;
    return -1;
}

// The msgstr (or msgstr[0]) line of the entry of msgid in editor.
int MsgstrOf(const TPoEditor* editor, const QString& msgid)
{
    const int line = LineOf(editor, u"msgid \""_s + msgid + u'"');
    if (line < 0)
        return -1;
    const QStringList lines = LinesOf(editor->Lines());
    for (int next = line + 1; next < lines.size(); ++next)
        if (lines[next].startsWith(u"msgstr"_s))
            return next;
    return -1;
}

int CaretLine(const TPoEditor* editor)
{
    int line = -1, index = -1;
    editor->getCursorPosition(&line, &index);
    return line;
}

// The row of the screen's rows (lines and the empty rows beside the partner's extra lines)
// that line stands on.
int RowOf(const TPoEditor* editor, int line)
{
    return int(editor->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, long(line)));
}

int Top(const TPoEditor* editor)
{
    return int(editor->SendScintilla(QsciScintilla::SCI_GETFIRSTVISIBLELINE));
}

TPoEditor* EditorOf(TfrmMain& window, const QString& side)
{
    return side == u"source"_s ? window.seSource : window.seDestination;
}

QByteArray DestinationText(const TfrmMain& window)
{
    return LinesOf(window.seDestination->Lines()).join(u'\n').toUtf8();
}

// text once each pair's first text, where it first stands, has been replaced by its second.
QByteArray Edited(QByteArray text, const QList<std::pair<QByteArray, QByteArray>>& edits)
{
    for (const auto& [from, to] : edits) {
        const qsizetype at = text.indexOf(from);
        Q_ASSERT(at >= 0);
        text.replace(at, from.size(), to);
    }
    return text;
}

// The review's fixture as the source and the destination, loaded as a saved draft would be.
std::unique_ptr<TfrmMain> ReviewWindow(const QByteArray& destination = ReviewBytes())
{
    auto window = ShowMainWindow();
    window->FileOpen1Accept(Review);
    TLineList lines;
    lines.SetText(QString::fromUtf8(destination));
    window->seDestination->LoadLines(lines);
    window->ScrollLink().SetLineMap(
        PairLines(window->seSource->Utf8LinesView(), window->seDestination->Utf8LinesView()));
    window->resize(900, 400);
    return window;
}

// Puts editor's caret at the start of line, or selects from the start of first to the end of
// last.
void Select(TPoEditor* editor, int first, int last = -1)
{
    if (last < 0) {
        editor->setCursorPosition(first, 0);
        return;
    }
    editor->setSelection(first, 0, last, int(editor->text(last).size()));
}

// The page for a run that refuses one entry: every message back in capitals, the one with
// "unknown status" without its token.
TScriptedReply CapitalsLosingAToken(const QByteArray& request, int)
{
    QString text = RequestText(request);
    if (text.contains(u"unknown status"_s))
        text.remove(u"[1]"_s);
    return TScriptedReply::Bytes(TScriptedHttpServer::TranslationPage(text.toUpper()));
}

// Opens the review catalogue and translates it, replacing its translations; false when the run
// did not end.
[[nodiscard]] bool TranslateReview(TfrmMain& window)
{
    window.FileOpen1Accept(Review);
    TMessageBoxWatcher boxes;
    boxes.Answers.insert(u"ReplaceQuestion"_s, QMessageBox::Yes);
    window.actTranslate->trigger();
    return WaitForRunEnd(window);
}

} // namespace

class TReviewTest : public QObject
{
    Q_OBJECT

    std::optional<TFreshMemory> FMemory;
    QTemporaryDir FDir;

private slots:
    void init()
    {
        qunsetenv("QUILLBRIDGE_SERVICE");
        FMemory.emplace();
    }
    void cleanup() { FMemory.reset(); }

    void goMenuShowsTheKeys();
    void navigation_data();
    void navigation();
    void navigationKeysBeatTheEditor_data();
    void navigationKeysBeatTheEditor();
    void refusedEntryOfARun();
    void acceptAndRevert_data();
    void acceptAndRevert();
    void statisticsFollowEdits();
    void summaryLastsUntilTheNextRun();
};

void TReviewTest::goMenuShowsTheKeys()
{
    const auto window = ShowMainWindow();
    QStringList menus;
    for (const QAction* menu : window->menuBar()->actions())
        menus << menu->text();
    // Between the files and the run.
    const qsizetype go = menus.indexOf(u"&Go"_s);
    QVERIFY2(go > menus.indexOf(u"&File"_s), qPrintable(menus.join(u' ')));
    QCOMPARE(menus.indexOf(u"&Entry"_s), go + 1);
    QCOMPARE(menus.indexOf(u"&Translation"_s), go + 2);
    const QList<std::pair<QAction*, QKeySequence>> keys{
        {window->actNextUntranslated, QKeySequence(Qt::ALT | Qt::Key_PageDown)},
        {window->actPreviousUntranslated, QKeySequence(Qt::ALT | Qt::Key_PageUp)},
        {window->actNextFuzzy, QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {window->actPreviousFuzzy, QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {window->actNextNeedsWork, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageDown)},
        {window->actPreviousNeedsWork, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_PageUp)},
        {window->actAcceptTranslation, QKeySequence(Qt::CTRL | Qt::Key_U)},
        {window->actRevertTranslation, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)}};
    for (const auto& [action, key] : keys) {
        QVERIFY(action);
        QCOMPARE(action->shortcut(), key);
        QVERIFY2(action->text().contains(u'&'), qPrintable(action->text()));
        QMenu* menu =
            action == window->actAcceptTranslation || action == window->actRevertTranslation
                ? window->miEntry
                : window->miGo;
        QVERIFY2(menu->actions().contains(action), qPrintable(action->text()));
    }
}

// Each move from a caret line in either editor: to the msgstr of the entry named (or, for an
// empty one, nowhere: a beep, the caret where it was), with the partner's caret and view on the
// paired line. The destination carries a refused mark on "%s failed: unknown status 0x%x",
// which only its own "needs work" moves meet.
void TReviewTest::navigation_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("command");
    // The msgid whose line the caret starts on ("" for the first line, "end" for the last).
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    const QString on = u" on %.*s"_s, plural = u"(%d minute left to unlock)"_s,
                  context = u"A valid context for %s could not be obtained."_s;
    const QString from = u" from %.*s"_s, exitCode = u"%s failed: exit code %d"_s,
                  runningOut = u"...Time is running out...\\n"_s;
    const QString refused = u"%s failed: unknown status 0x%x"_s;
    for (const QString& side : {u"destination"_s, u"source"_s}) {
        const QByteArray s = side.toUtf8();
        auto row = [&](const char* name, const char* command, const QString& start,
                       const QString& target) {
            QTest::addRow("%s: %s", s.constData(), name)
                << side << QString::fromLatin1(command) << start << target;
        };
        row("next untranslated from the top", "actNextUntranslated", QString(), on);
        row("next untranslated after one", "actNextUntranslated", on, plural);
        row("next untranslated after the plural", "actNextUntranslated", plural, context);
        row("no untranslated after the last", "actNextUntranslated", context, QString());
        row("previous untranslated from the end", "actPreviousUntranslated", u"end"_s, context);
        row("previous untranslated before one", "actPreviousUntranslated", context, plural);
        row("no untranslated before the first", "actPreviousUntranslated", on, QString());
        row("next fuzzy from the top", "actNextFuzzy", QString(), from);
        row("next fuzzy after one", "actNextFuzzy", from, exitCode);
        row("next fuzzy from a translated entry", "actNextFuzzy", refused, runningOut);
        row("no fuzzy after the last", "actNextFuzzy", runningOut, QString());
        row("previous fuzzy", "actPreviousFuzzy", context, runningOut);
        row("no fuzzy before the first", "actPreviousFuzzy", from, QString());
        row("needs work: fuzzy", "actNextNeedsWork", QString(), from);
        row("needs work: untranslated", "actNextNeedsWork", from, on);
        row("needs work: after the last", "actNextNeedsWork", context, QString());
        row("previous needs work", "actPreviousNeedsWork", u"end"_s, context);
        row("previous needs work before the first", "actPreviousNeedsWork", from, QString());
    }
    // The refused mark stands in the destination's margin alone.
    QTest::newRow("destination: needs work: refused")
        << u"destination"_s << u"actNextNeedsWork"_s << exitCode << refused;
    QTest::newRow("destination: previous needs work: refused")
        << u"destination"_s << u"actPreviousNeedsWork"_s << plural << refused;
    QTest::newRow("source: needs work: no refused mark")
        << u"source"_s << u"actNextNeedsWork"_s << exitCode << plural;
}

void TReviewTest::navigation()
{
    QFETCH(QString, side);
    QFETCH(QString, command);
    QFETCH(QString, from);
    QFETCH(QString, to);
    // The destination has a flag line less than the source before the refused entry (an
    // accepted " from %.*s"), so that the pairs are not the lines' numbers.
    const auto window = ReviewWindow(Edited(ReviewBytes(), {{"#| msgid \" from %s\"\n", ""}}));
    const int refusedLine = MsgstrOf(window->seDestination, u"%s failed: unknown status 0x%x"_s);
    window->seDestination->SendScintilla(QsciScintilla::SCI_MARKERADD, long(refusedLine),
                                         long(TReviewMarkKind::Refused));
    TPoEditor* editor = EditorOf(*window, side);
    TPoEditor* partner = editor == window->seSource ? window->seDestination : window->seSource;
    editor->setFocus();
    const int start = from.isEmpty()     ? 0
                      : from == u"end"_s ? editor->lines() - 1
                                         : LineOf(editor, u"msgid \""_s + from + u'"');
    QVERIFY(start >= 0);
    Select(editor, start);
    partner->setCursorPosition(0, 0);
    auto* action = window->findChild<QAction*>(command);
    QVERIFY(action);

    TBeepCounter beeps;
    action->trigger();
    if (to.isEmpty()) {
        QCOMPARE(beeps.Count, 1);
        QCOMPARE(CaretLine(editor), start);
        const QString kind = command.contains(u"Untranslated"_s) ? u"untranslated entry"_s
                             : command.contains(u"Fuzzy"_s)      ? u"fuzzy entry"_s
                                                                 : u"entry that needs work"_s;
        QCOMPARE(window->sbCommandMessage->text(),
                 u"No %1 %2 the caret"_s.arg(kind, command.startsWith(u"actNext"_s) ? u"after"_s
                                                                                    : u"before"_s));
        return;
    }
    QCOMPARE(beeps.Count, 0);
    const int target = MsgstrOf(editor, to);
    QCOMPARE(CaretLine(editor), target);
    // At the start of the msgstr's text, after its quote.
    int line = -1, index = -1;
    editor->getCursorPosition(&line, &index);
    QCOMPARE(index, int(editor->text(target).indexOf(u'"')) + 1);
    QVERIFY(Top(editor) <= RowOf(editor, target));
    QVERIFY(RowOf(editor, target) <
            Top(editor) + int(editor->SendScintilla(QsciScintilla::SCI_LINESONSCREEN)));
    // The partner's caret on the paired line, its view beside the editor's.
    const int paired = MsgstrOf(partner, to);
    QCOMPARE(CaretLine(partner), paired);
    QTRY_COMPARE(Top(partner), window->ScrollLink().PartnerLine(*editor, Top(editor)));
    QCOMPARE(RowOf(partner, paired), RowOf(editor, target));
}

// The keys reach the commands from inside either editor, before the editor's own key map.
void TReviewTest::navigationKeysBeatTheEditor_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("to");
    for (const QString& side : {u"destination"_s, u"source"_s}) {
        const QByteArray s = side.toUtf8();
        QTest::addRow("%s: Ctrl+PgDown", s.constData())
            << side << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << u" from %.*s"_s;
        QTest::addRow("%s: Alt+PgDown", s.constData())
            << side << int(Qt::Key_PageDown) << int(Qt::AltModifier) << u" on %.*s"_s;
        QTest::addRow("%s: Ctrl+Shift+PgDown", s.constData())
            << side << int(Qt::Key_PageDown) << int(Qt::ControlModifier | Qt::ShiftModifier)
            << u" from %.*s"_s;
        QTest::addRow("%s: Ctrl+PgUp", s.constData())
            << side << int(Qt::Key_PageUp) << int(Qt::ControlModifier)
            << u"...Time is running out...\\n"_s;
    }
}

void TReviewTest::navigationKeysBeatTheEditor()
{
    QFETCH(QString, side);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, to);
    const auto window = ReviewWindow();
    TPoEditor* editor = EditorOf(*window, side);
    editor->setFocus();
    Select(editor, key == Qt::Key_PageUp ? editor->lines() - 1 : 0);
    QTest::keyClick(editor, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(CaretLine(editor), MsgstrOf(editor, to));
}

// A run through a page that loses a placeholder marks the refused entry, which "needs work"
// reaches though its msgstr is the source's translation.
void TReviewTest::refusedEntryOfARun()
{
    TScriptedHttpServer server(CapitalsLosingAToken);
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    QVERIFY(TranslateReview(*window));
    QVERIFY2(window->sbStatusMessage->text().contains(u"placeholders lost"_s),
             qPrintable(window->sbStatusMessage->text()));
    const int refused = MsgstrOf(window->seDestination, u"%s failed: unknown status 0x%x"_s);
    QVERIFY(refused > 0);
    window->seDestination->setFocus();
    Select(window->seDestination, 0);
    // From entry to entry that needs work until the last: the refused one is among them.
    TBeepCounter beeps;
    QList<int> visited;
    for (int moves = 0; moves < 20 && beeps.Count == 0; ++moves) {
        window->actNextNeedsWork->trigger();
        visited << CaretLine(window->seDestination);
    }
    QCOMPARE(beeps.Count, 1);
    QVERIFY2(visited.contains(refused), qPrintable(QString::number(refused)));
}

// Accept and Revert on the entries at the caret or in the selection of either editor: the text
// they leave, one undo back to the text before, and the rows paired all along.
void TReviewTest::acceptAndRevert_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("side");
    // The destination before the command, the msgids of the selection's first and last entry
    // (the caret's alone when they are the same), the destination after ("" when nothing
    // changes, with a beep).
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QByteArray>("after");
    const QByteArray review = ReviewBytes();
    const QByteArray fromAccepted =
        Edited(review, {{"#, fuzzy, c-format\n#| msgid \" from %s\"\n", "#, c-format\n"}});
    const QString from = u" from %.*s"_s, exitCode = u"%s failed: exit code %d"_s,
                  runningOut = u"...Time is running out...\\n"_s;
    const QByteArray allAccepted = Edited(fromAccepted, {{"#, fuzzy\n", ""}, {"#, fuzzy\n", ""}});
    const QByteArray runningOutAccepted =
        Edited(review, {{"#, fuzzy\nmsgid \"...Time", "msgid \"...Time"}});
    for (const QString& side : {u"destination"_s, u"source"_s}) {
        const QByteArray s = side.toUtf8();
        if (side == u"destination"_s) {
            QTest::addRow("accept in %s: flag and previous msgid", s.constData())
                << u"accept"_s << side << review << from << from << fromAccepted;
            QTest::addRow("accept in %s: several entries", s.constData())
                << u"accept"_s << side << review << u" %a %b %e %H:%M:%S %Z %Y"_s << runningOut
                << allAccepted;
            QTest::addRow("accept in %s: a fuzzy line alone", s.constData())
                << u"accept"_s << side << review << exitCode << exitCode
                << Edited(review,
                          {{"#, fuzzy\nmsgid \"%s failed: exit", "msgid \"%s failed: exit"}});
            QTest::addRow("accept in %s: not fuzzy", s.constData())
                << u"accept"_s << side << review << u" on %.*s"_s << u" on %.*s"_s << QByteArray();
        }
        // Revert puts back the source's entry, whichever editor the caret is in.
        const QByteArray edited =
            Edited(allAccepted, {{"msgstr \"\"\n\n#, c-format\nmsgid \"%s failed: caught",
                                  "msgstr \"на %.*s\"\n\n#, c-format\nmsgid \"%s failed: caught"},
                                 {"Получен сигнал", "сигнал"}});
        QTest::addRow("revert from %s: a translation", s.constData())
            << u"revert"_s << side << edited << u"%s failed: caught signal %d%s"_s
            << u"%s failed: caught signal %d%s"_s << Edited(edited, {{"сигнал", "Получен сигнал"}});
        QTest::addRow("revert from %s: several entries", s.constData())
            << u"revert"_s << side << edited << from << exitCode << runningOutAccepted;
        QTest::addRow("revert from %s: as the source has it", s.constData())
            << u"revert"_s << side << review << from << from << QByteArray();
    }
}

void TReviewTest::acceptAndRevert()
{
    QFETCH(QString, command);
    QFETCH(QString, side);
    QFETCH(QByteArray, before);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QByteArray, after);
    const auto window = ReviewWindow(before);
    TPoEditor* editor = EditorOf(*window, side);
    const QByteArray shown = DestinationText(*window);
    editor->setFocus();
    const int firstLine = LineOf(editor, u"msgid \""_s + first + u'"');
    const int lastLine = MsgstrOf(editor, last);
    QVERIFY(firstLine >= 0 && lastLine >= 0);
    if (first == last)
        Select(editor, firstLine);
    else
        Select(editor, firstLine, lastLine);
    // Rows of the first and the last entry's msgstr line, equal on both sides.
    auto paired = [&window](const QString& msgid) {
        return RowOf(window->seSource, MsgstrOf(window->seSource, msgid)) ==
               RowOf(window->seDestination, MsgstrOf(window->seDestination, msgid));
    };
    const QString later = u"Access has been granted (last access was %ld seconds ago)."_s;
    QTRY_VERIFY(paired(last) && paired(later));

    TBeepCounter beeps;
    QAction* action =
        command == u"accept"_s ? window->actAcceptTranslation : window->actRevertTranslation;
    action->trigger();
    if (after.isEmpty()) {
        QCOMPARE(beeps.Count, 1);
        QCOMPARE(DestinationText(*window), shown);
        QVERIFY(!window->sbCommandMessage->text().isEmpty());
        return;
    }
    QCOMPARE(beeps.Count, 0);
    QCOMPARE(DestinationText(*window), after);
    // The caret stays in its entry.
    if (first == last) {
        const std::vector<TCatalogueEntry> entries = ScanCatalogueEntries(editor->Utf8Lines());
        const int entry = EntryAtLine(entries, CaretLine(editor));
        QVERIFY(entry >= 0);
        QCOMPARE(entries[std::size_t(entry)].Msgid, LineOf(editor, u"msgid \""_s + first + u'"'));
    }
    QTRY_VERIFY(paired(first) && paired(last) && paired(later));
    // One undo takes the whole command back.
    window->seDestination->undo();
    QCOMPARE(DestinationText(*window), shown);
    QTRY_VERIFY(paired(first) && paired(last) && paired(later));
}

// The destination's counts follow its edits once they pause; before a run the source's stand
// there, said to be the source's.
void TReviewTest::statisticsFollowEdits()
{
    TScriptedHttpServer server([](const QByteArray& request, int) {
        return TScriptedReply::Bytes(
            TScriptedHttpServer::TranslationPage(RequestText(request).toUpper()));
    });
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    QVERIFY(window->sbStatus->isAncestorOf(window->sbStatistics));
    QVERIFY(window->sbStatistics->text().isEmpty());
    window->FileOpen1Accept(Review);
    QCOMPARE(window->sbStatistics->text(),
             u"Source: 6 translated \u00b7 3 fuzzy \u00b7 3 untranslated"_s);

    window->actUntranslatedOnly->setChecked(true);
    window->actTranslate->trigger();
    QVERIFY(WaitForRunEnd(*window));
    const QString afterRun = StatisticsText(
        CountCatalogueEntries(ScanCatalogueEntries(window->seDestination->Utf8Lines())));
    QCOMPARE(window->sbStatistics->text(), afterRun);
    QVERIFY(!afterRun.startsWith(u"Source"_s));

    // Emptying the translation of the last entry: counted once the typing pauses.
    const int msgstr = MsgstrOf(window->seDestination,
                                u"Access has been granted (last access was %ld seconds ago)."_s);
    window->seDestination->setFocus();
    window->seDestination->setSelection(msgstr, 8, msgstr,
                                        int(window->seDestination->text(msgstr).size()) - 2);
    QTest::keyClick(window->seDestination, Qt::Key_Delete);
    QCOMPARE(window->seDestination->text(msgstr).trimmed(), u"msgstr \"\""_s);
    QCOMPARE(window->sbStatistics->text(), afterRun);
    const TCatalogueStatistics edited =
        CountCatalogueEntries(ScanCatalogueEntries(window->seDestination->Utf8Lines()));
    QTRY_COMPARE(window->sbStatistics->text(), StatisticsText(edited));
    // Accept is an edit too.
    window->seDestination->setCursorPosition(
        LineOf(window->seDestination, u"msgid \"%s failed: exit code %d\""_s), 0);
    window->actAcceptTranslation->trigger();
    QTRY_COMPARE(window->sbStatistics->text(),
                 StatisticsText({edited.Translated + 1, edited.Fuzzy - 1, edited.Untranslated}));
}

// The summary of a run stays through searches, moves and edits until the next run; what a
// search has to say stands beside it, and the summary is shown whole beside the engine.
void TReviewTest::summaryLastsUntilTheNextRun()
{
    TScriptedHttpServer server(CapitalsLosingAToken);
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Review);
    TMessageBoxWatcher boxes;
    boxes.Answers.insert(u"ReplaceQuestion"_s, QMessageBox::Yes);
    window->actTranslate->trigger();
    QVERIFY(WaitForRunEnd(*window));
    const QString summary = window->sbStatusMessage->text();
    QVERIFY2(summary.contains(u"placeholders lost"_s), qPrintable(summary));

    TBeepCounter beeps;
    window->edtDestinationSearch->setText(u"no such text"_s);
    window->actDestinationSearch->trigger();
    QCOMPARE(window->sbCommandMessage->text(), u"Not found: \"no such text\""_s);
    QCOMPARE(window->sbStatusMessage->text(), summary);
    window->seDestination->setFocus();
    window->actNextNeedsWork->trigger();
    window->actAcceptTranslation->trigger();
    QTest::keyClick(window->seDestination, Qt::Key_Down);
    // The next command takes the search's word away, not the summary.
    QVERIFY(window->sbCommandMessage->text().isEmpty());
    QCOMPARE(window->sbStatusMessage->text(), summary);

    // Whole, beside the engine's name and the statistics, in the window's own width.
    window->sbEngine->setText(u"Translated by the engine of a translation page with a long name"_s);
    QTRY_VERIFY(window->sbStatusMessage->width() >=
                window->sbStatusMessage->fontMetrics().horizontalAdvance(summary));
    QVERIFY(window->sbStatistics->geometry().left() > window->sbStatusMessage->geometry().right());

    // A run that is not started (its question cancelled) leaves it; the next run starts
    // without it.
    window->actUntranslatedOnly->setChecked(true);
    window->actTranslate->trigger();
    QCOMPARE(boxes.Seen.Texts.size(), 2);
    QVERIFY(!window->Run().IsRunning());
    QCOMPARE(window->sbStatusMessage->text(), summary);
    boxes.UnsavedAnswer = QMessageBox::Discard;
    window->actTranslate->trigger();
    QVERIFY(window->Run().IsRunning());
    QVERIFY(window->sbStatusMessage->text().isEmpty());
    QVERIFY(WaitForRunEnd(*window));
    QVERIFY(!window->sbStatusMessage->text().isEmpty());
}

int RunReviewTest(int argc, char** argv)
{
    TReviewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_review.moc"
