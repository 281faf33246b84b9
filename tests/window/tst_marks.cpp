// SPDX-License-Identifier: GPL-3.0-or-later
// The review's marks in the editors' margins and what hovering over them says, the indicators
// over the text, and the check of a saved destination.

#include "base/Languages.h"
#include "common/FreshMemory.h"
#include "common/LineLists.h"
#include "common/ScriptedHttpServer.h"
#include "common/TranslationRequests.h"
#include "po/CatalogueEntries.h"
#include "po/ReviewHighlights.h"
#include "translation/ReviewMarks.h"
#include "window/TPoEditor.h"
#include "window/TReviewIndicators.h"
#include "window/TReviewMargin.h"
#include "WindowTestSupport.h"

#include <optional>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

const QByteArray Header = "msgid \"\"\n"
                          "msgstr \"\"\n"
                          "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                          "\n";

// A header with every field msgfmt -c looks for.
const QByteArray FullHeader = "msgid \"\"\n"
                              "msgstr \"\"\n"
                              "\"Project-Id-Version: marks 1.0\\n\"\n"
                              "\"PO-Revision-Date: 2026-12-18 01:00+0000\\n\"\n"
                              "\"Last-Translator: A Translator <a@example.org>\\n\"\n"
                              "\"Language-Team: German <de@example.org>\\n\"\n"
                              "\"Language: de\\n\"\n"
                              "\"MIME-Version: 1.0\\n\"\n"
                              "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                              "\"Content-Transfer-Encoding: 8bit\\n\"\n"
                              "\n";

// Three messages, the first with a placeholder that a page may lose.
const QByteArray Messages = "msgid \"Open %s\"\n"
                            "msgstr \"\"\n"
                            "\n"
                            "msgid \"Save the file.\"\n"
                            "msgstr \"\"\n"
                            "\n"
                            "msgid \"Close the window.\"\n"
                            "msgstr \"\"\n";

// How the scripted page answers.
enum class TPage
{
    // Upper case, from the engine it names.
    Engine,
    // Upper case, pseudo-localised as the page says.
    Pseudo,
    // As Engine, but the placeholder of "Open %s" is lost.
    LosesPlaceholder,
    // Every request fails with a server error.
    Fails,
};

TScriptedHttpServer::THandler PageOf(TPage page)
{
    return [page](const QByteArray& request, int) {
        if (page == TPage::Fails)
            return TScriptedReply::Bytes(TScriptedHttpServer::Answer("500 Internal Server Error"));
        QString text = RequestedText(request).toUpper();
        if (page == TPage::LosesPlaceholder)
            text.remove(u"[1]"_s);
        const QByteArray engine = page == TPage::Pseudo ? "pseudo; no offline pair for en|de"
                                                        : "apertium; offline pair en|de";
        const QByteArray answer = TScriptedHttpServer::TranslationPage(text);
        QByteArray body = answer.mid(answer.indexOf("\r\n\r\n") + 4);
        body.replace("<head>",
                     "<head><meta name=\"translation-engine\" content=\"" + engine + "\">");
        return TScriptedReply::Bytes(TScriptedHttpServer::Answer("200 OK", body));
    };
}

// The marker mask of each line of editor that has a mark, by line.
QMap<int, int> MarkerMasks(const TPoEditor& editor)
{
    QMap<int, int> masks;
    const long all = (1L << ReviewMarkKinds) - 1;
    for (long line = editor.SendScintilla(Sci::SCI_MARKERNEXT, 0L, all); line >= 0;
         line = editor.SendScintilla(Sci::SCI_MARKERNEXT, line + 1, all))
        masks.insert(int(line), int(editor.SendScintilla(Sci::SCI_MARKERGET, line)));
    return masks;
}

// The lines of editor that carry the mark of kind.
QList<int> LinesMarked(const TPoEditor& editor, TReviewMarkKind kind)
{
    QList<int> lines;
    const QMap<int, int> masks = MarkerMasks(editor);
    for (auto it = masks.begin(); it != masks.end(); ++it)
        if (it.value() & (1 << int(kind)))
            lines << it.key();
    return lines;
}

// The msgstr lines of the entries of text that carry a fuzzy flag, the header left out: found
// here with a simple reading of the fixtures, apart from the scan the window uses.
QList<int> FuzzyMsgstrLines(const QStringList& text)
{
    QList<int> lines;
    bool fuzzy = false, header = false;
    for (int i = 0; i < text.size(); ++i) {
        const QString& line = text[i];
        if (line.isEmpty())
            fuzzy = header = false;
        else if (line.startsWith(u"#,"_s) && line.contains(u"fuzzy"_s))
            fuzzy = true;
        else if (line == u"msgid \"\""_s)
            header = true;
        else if (line.startsWith(u"msgstr"_s) && !line.startsWith(u"msgstr[1]"_s) && fuzzy &&
                 !header)
            lines << i;
    }
    return lines;
}

int LineStarting(const TPoEditor& editor, const QString& start)
{
    for (int line = 0; line < editor.lines(); ++line)
        if (editor.text(line).startsWith(start))
            return line;
    return -1;
}

// Where the mouse is put to hover over a line: in the marks' margin, or over the line's text.
QPoint HoverPoint(const TPoEditor& editor, int line, bool margin)
{
    const long start = editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, long(line));
    const int y = int(editor.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, start) +
                      editor.SendScintilla(Sci::SCI_TEXTHEIGHT, long(line)) / 2);
    const int x = margin ? editor.marginWidth(0) + editor.marginWidth(1) / 2
                         : int(editor.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, start + 2));
    return QPoint(x, y);
}

// The stretches of every review indicator of editor, as highlights of its lines.
std::vector<THighlight> IndicatorsShown(TPoEditor& editor, const TReviewIndicators& indicators)
{
    std::vector<THighlight> shown;
    const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
    for (int kind = 0; kind < 3; ++kind) {
        const int number = indicators.Indicator(kind);
        long position = 0;
        while (position < length) {
            const long end = editor.SendScintilla(Sci::SCI_INDICATOREND, number, position);
            if (editor.SendScintilla(Sci::SCI_INDICATORVALUEAT, number, position) != 0) {
                const int line = int(editor.SendScintilla(Sci::SCI_LINEFROMPOSITION, position));
                const long lineStart = editor.SendScintilla(Sci::SCI_POSITIONFROMLINE, long(line));
                shown.push_back(
                    {line, int(position - lineStart), int(end - position), THighlightKind(kind)});
            }
            if (end <= position)
                break;
            position = end;
        }
    }
    std::sort(shown.begin(), shown.end(), [](const THighlight& a, const THighlight& b) {
        return std::tie(a.Line, a.Start) < std::tie(b.Line, b.Start);
    });
    return shown;
}

} // namespace

Q_DECLARE_METATYPE(TPage)

class TMarksTest : public QObject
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

    // A German run of catalogue through the page to its end.
    [[nodiscard]] bool Translate(TfrmMain& window, const QString& path)
    {
        window.cbDestinationLanguage->setCurrentIndex(int(TLanguages::German));
        window.FileOpen1Accept(path);
        window.actTranslate->trigger();
        return WaitForRunEnd(window);
    }

    // Every mark the run gives stands in the destination, with its words, and no other.
    static void VerifyRunMarksShown(TfrmMain& window)
    {
        const TPoEditor& destination = *window.seDestination;
        const TUtf8Lines text = destination.Utf8Lines();
        // The run's marks, and the fuzzy ones of the text the run wrote (a near match is
        // flagged), in the order of their kinds on each line.
        TReviewMarks marks = RunReviewMarks(window.Run());
        const TReviewMarks fuzzy = FuzzyEntryMarks(text, ScanCatalogueEntries(text));
        marks.insert(marks.end(), fuzzy.begin(), fuzzy.end());
        std::stable_sort(
            marks.begin(), marks.end(),
            [](const TReviewMark& a, const TReviewMark& b) { return a.Kind < b.Kind; });
        QMap<int, int> expected;
        QMap<int, QStringList> words;
        for (const TReviewMark& mark : marks) {
            expected[mark.Line] |= 1 << int(mark.Kind);
            words[mark.Line] << mark.Text;
        }
        QCOMPARE(MarkerMasks(destination), expected);
        for (auto it = words.begin(); it != words.end(); ++it)
            QCOMPARE(window.MarkTextAt(destination, it.key()), it.value().join(u'\n'));
    }

private slots:
    void init()
    {
        qunsetenv("QUILLBRIDGE_SERVICE");
        FMemory.emplace();
        QToolTip::hideText();
    }
    void cleanup() { FMemory.reset(); }

    void runMarksByOrigin_data()
    {
        QTest::addColumn<TPage>("page");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<QString>("firstWords");

        const int engine = int(TReviewMarkKind::Engine);
        const int pseudo = int(TReviewMarkKind::Pseudo);
        const int untranslated = int(TReviewMarkKind::Untranslated);
        QTest::newRow("engine") << TPage::Engine << QList<int>{engine, engine, engine}
                                << u"translated by Apertium (en→de)"_s;
        QTest::newRow("pseudo-localised")
            << TPage::Pseudo << QList<int>{pseudo, pseudo, pseudo} << u"pseudo-localised"_s;
        QTest::newRow("refused with its token")
            << TPage::LosesPlaceholder << QList<int>{int(TReviewMarkKind::Refused), engine, engine}
            << u"[1]"_s;
        QTest::newRow("given up") << TPage::Fails
                                  << QList<int>{untranslated, untranslated, untranslated}
                                  << u"given up after 1 attempts"_s;
    }

    // After a run through the page each message's msgstr line has the mark of its origin, and
    // the destination shows every mark the run gives, with its words.
    void runMarksByOrigin()
    {
        QFETCH(TPage, page);
        QFETCH(QList<int>, kinds);
        QFETCH(QString, firstWords);

        TScriptedHttpServer server(PageOf(page));
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        window->Run().SetAttemptLimit(1);
        TMessageBoxWatcher boxes;
        QVERIFY(Translate(*window, Fixture(u"origins.po"_s, Header + Messages)));

        const TPoEditor& destination = *window->seDestination;
        const QList<int> msgstrs = {LineStarting(destination, u"msgid \"Open"_s) + 1,
                                    LineStarting(destination, u"msgid \"Save"_s) + 1,
                                    LineStarting(destination, u"msgid \"Close"_s) + 1};
        const QMap<int, int> masks = MarkerMasks(destination);
        // A pseudo-localised entry is flagged fuzzy too: that mark is the text's.
        for (int i = 0; i < msgstrs.size(); ++i)
            QCOMPARE(masks.value(msgstrs[i]) & ~(1 << int(TReviewMarkKind::Fuzzy)), 1 << kinds[i]);
        const QString words = window->MarkTextAt(destination, msgstrs[0]);
        QVERIFY2(words.contains(firstWords), qPrintable(words));
        VerifyRunMarksShown(*window);
        // No mark stands in the source, which the run did not write.
        QVERIFY(MarkerMasks(*window->seSource).isEmpty());
    }

    // A run from the memory alone: the same message, a similar one with its percentage, and
    // one the memory does not hold.
    void memoryMarks()
    {
        const QString memory =
            Fixture(u"memory.po"_s, Header + "msgid \"Open %s\"\n"
                                             "msgstr \"%s öffnen\"\n"
                                             "\n"
                                             "msgid \"Save the files.\"\n"
                                             "msgstr \"Die Dateien speichern.\"\n");
        const auto window = ShowMainWindow();
        QCOMPARE(window->Memory().ImportFile(memory, u"en"_s, u"de"_s).Records, 2);
        window->actMemoryOnly->setChecked(true);
        TMessageBoxWatcher boxes;
        QVERIFY(Translate(*window, Fixture(u"recall.po"_s, Header + Messages)));

        const TPoEditor& destination = *window->seDestination;
        const int exact = LineStarting(destination, u"msgid \"Open"_s) + 1;
        const int near = LineStarting(destination, u"msgid \"Save"_s) + 1;
        const int missing = LineStarting(destination, u"msgid \"Close"_s) + 1;
        QCOMPARE(LinesMarked(destination, TReviewMarkKind::MemoryExact), QList<int>{exact});
        QCOMPARE(LinesMarked(destination, TReviewMarkKind::MemoryNear), QList<int>{near});
        QCOMPARE(LinesMarked(destination, TReviewMarkKind::Untranslated), QList<int>{missing});
        const QString words = window->MarkTextAt(destination, near);
        QVERIFY2(words.contains(u'%') && words.contains(u"\"Save the files.\""_s),
                 qPrintable(words));
        VerifyRunMarksShown(*window);
    }

    void hoverSaysTheWords_data()
    {
        QTest::addColumn<bool>("margin");

        QTest::newRow("over the mark") << true;
        QTest::newRow("over the line's text") << false;
    }

    // Every mark of a line is said, one a row, in a tool tip over the margin or the line; a line
    // without a mark says nothing, and marks move with their lines as the text is edited.
    void hoverSaysTheWords()
    {
        QFETCH(bool, margin);

        const auto window = ShowMainWindow();
        window->FileOpen1Accept(Fixture(u"hover.po"_s, Header + Messages));
        TPoEditor& editor = *window->seSource;
        TReviewMargin& marks = window->MarginOf(editor);
        const QString near = u"near match 86% of \"Open <the> file\""_s;
        marks.SetMarks(TReviewMargin::TGroup::Run,
                       {{7, TReviewMarkKind::Refused, u"placeholders lost: [2]"_s},
                        {4, TReviewMarkKind::MemoryNear, near}});
        marks.SetMarks(TReviewMargin::TGroup::Problem,
                       {{4, TReviewMarkKind::Problem, u"a problem"_s}});
        QCOMPARE(window->MarkTextAt(editor, 4), near + u"\na problem"_s);
        QCOMPARE(window->MarkTextAt(editor, 5), QString());

        QTest::mouseMove(editor.viewport(), HoverPoint(editor, 4, margin));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(),
                 Qt::convertFromPlainText(near + u"\na problem"_s, Qt::WhiteSpaceNormal));
        QTest::mouseMove(editor.viewport(), HoverPoint(editor, 7, margin));
        QTRY_VERIFY(QToolTip::text().contains(u"placeholders lost: [2]"_s));

        // Two lines added above: the marks go down with their lines.
        editor.insertAt(u"# one\n# two\n"_s, 0, 0);
        QCOMPARE(window->MarkTextAt(editor, 9), u"placeholders lost: [2]"_s);
        QCOMPARE(window->MarkTextAt(editor, 7), QString());
        // The problem group is replaced on its own.
        marks.ClearMarks(TReviewMargin::TGroup::Problem);
        QCOMPARE(window->MarkTextAt(editor, 6), near);
    }

    // The fuzzy entries of a catalogue are marked in the source when it opens, and in the
    // destination a run wrote with the fuzzy flag; the marks follow edits once typing pauses.
    void fuzzyMarksInBothEditors()
    {
        const QByteArray fuzzy = Header + "#, fuzzy\n"
                                          "#| msgid \"Open a file\"\n"
                                          "msgid \"Open the file.\"\n"
                                          "msgstr \"Die Datei öffnen.\"\n"
                                          "\n"
                                          "msgid \"Save the file.\"\n"
                                          "msgstr \"Die Datei speichern.\"\n"
                                          "\n"
                                          "#, fuzzy, c-format\n"
                                          "msgid \"%d files\"\n"
                                          "msgstr \"%d Dateien\"\n";
        TScriptedHttpServer server(PageOf(TPage::Engine));
        qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
        const auto window = ShowMainWindow();
        TPoEditor& source = *window->seSource;
        window->FileOpen1Accept(Fixture(u"fuzzy.po"_s, fuzzy));
        QCOMPARE(LinesMarked(source, TReviewMarkKind::Fuzzy), (QList<int>{7, 14}));
        QCOMPARE(LinesMarked(source, TReviewMarkKind::Fuzzy),
                 FuzzyMsgstrLines(LinesOf(source.Lines())));
        QVERIFY2(window->MarkTextAt(source, 7).contains(u"\"Open a file\""_s),
                 qPrintable(window->MarkTextAt(source, 7)));

        // The flag of the first entry goes, the second entry gets one.
        source.setSelection(4, 0, 5, 0);
        source.removeSelectedText();
        source.insertAt(u"#, fuzzy\n"_s, 8, 0);
        QTRY_COMPARE(LinesMarked(source, TReviewMarkKind::Fuzzy), (QList<int>{10, 14}));

        // A run that flags what it translates: every translated entry of the destination.
        window->actMarkFuzzy->setChecked(true);
        window->actUntranslatedOnly->setChecked(false);
        TMessageBoxWatcher boxes;
        boxes.Answers.insert(u"ReplaceQuestion"_s, QMessageBox::Yes);
        window->actTranslate->trigger();
        QVERIFY(WaitForRunEnd(*window));
        TPoEditor& destination = *window->seDestination;
        const QList<int> flagged = FuzzyMsgstrLines(LinesOf(destination.Lines()));
        QCOMPARE(flagged.size(), 3);
        QCOMPARE(LinesMarked(destination, TReviewMarkKind::Fuzzy), flagged);
        // The flag taken off by hand: its mark goes after the pause.
        const int flag = flagged[1] - 2;
        QVERIFY2(destination.text(flag).startsWith(u"#,"_s), qPrintable(destination.text(flag)));
        destination.setSelection(flag, 0, flag + 1, 0);
        destination.removeSelectedText();
        QTRY_COMPARE(LinesMarked(destination, TReviewMarkKind::Fuzzy),
                     FuzzyMsgstrLines(LinesOf(destination.Lines())));
        QCOMPARE(LinesMarked(destination, TReviewMarkKind::Fuzzy).size(), 2);
    }

    // A fuzzy flag, an empty msgstr and a placeholder the msgstr lacks stand out with their
    // indicators.
    void indicatorsOnAFixture()
    {
        const QByteArray text = "#, fuzzy, c-format\n"
                                "msgid \"%d files in %s\"\n"
                                "msgstr \"%d Dateien\"\n"
                                "\n"
                                "msgid \"Close\"\n"
                                "msgstr \"\"\n";
        const auto window = ShowMainWindow();
        window->FileOpen1Accept(Fixture(u"indicators.po"_s, text));
        TPoEditor& source = *window->seSource;
        const auto* indicators = source.findChild<TReviewIndicators*>();
        QVERIFY(indicators);
        const std::vector<THighlight> expected = {
            {0, 3, 5, THighlightKind::FuzzyFlag},
            {1, 19, 2, THighlightKind::PlaceholderMismatch},
            {5, 0, 9, THighlightKind::EmptyMsgstr},
        };
        QTRY_COMPARE(IndicatorsShown(source, *indicators), expected);
        // An edit that mends the msgstr takes its mismatch away.
        source.insertAt(u" in %s"_s, 2, 18);
        QTRY_COMPARE(IndicatorsShown(source, *indicators).size(), std::size_t(2));
    }

    // Only the lines in view (and some around them) are looked at, again after a scroll.
    void indicatorsFollowTheView()
    {
        QByteArray text;
        for (int i = 0; i < 1000; ++i)
            text += "msgid \"Message " + QByteArray::number(i) + "\"\nmsgstr \"\"\n\n";
        const auto window = ShowMainWindow();
        window->FileOpen1Accept(Fixture(u"long.po"_s, text));
        TPoEditor& source = *window->seSource;
        const auto* indicators = source.findChild<TReviewIndicators*>();
        QVERIFY(indicators);
        const auto emptyAt = [&](int line) {
            const long position = source.SendScintilla(Sci::SCI_POSITIONFROMLINE, long(line));
            return source.SendScintilla(Sci::SCI_INDICATORVALUEAT,
                                        indicators->Indicator(int(THighlightKind::EmptyMsgstr)),
                                        position) != 0;
        };
        QTRY_VERIFY(emptyAt(1));
        QVERIFY(!emptyAt(2500));
        source.setFirstVisibleLine(2490);
        QTRY_VERIFY(emptyAt(2500));
        QVERIFY(!emptyAt(1));
    }

    // A saved destination that msgfmt -c finds fault with is saved all the same; the status bar
    // names the line, which has a mark with gettext's words, until a save without the fault.
    void saveCheckNamesTheLine()
    {
        const auto window = ShowMainWindow();
        TPoEditor& destination = *window->seDestination;
        const QByteArray wrong = FullHeader + "msgid \"Open the file.\"\n"
                                              "msgstr \"Die Datei öffnen.\"\n"
                                              "\n"
                                              "#, c-format\n"
                                              "msgid \"%d files\"\n"
                                              "msgstr \"%s Dateien\"\n";
        destination.setText(QString::fromUtf8(wrong));
        const QString path = FDir.filePath(u"checked.de.po"_s);
        {
            TFileDialogAnswer answer(path);
            window->actSaveDestinationAs->trigger();
            QCOMPARE(answer.Shown, 1);
        }
        QCOMPARE(ReadFile(path).replace("\r\n", "\n"), wrong);
        QVERIFY(window->sbCheck->isVisible());
        const QString status = window->sbCheck->text();
        QVERIFY2(status.startsWith(u"msgfmt -c: line 17"_s), qPrintable(status));
        QCOMPARE(LinesMarked(destination, TReviewMarkKind::Problem), QList<int>{16});
        const QString words = window->MarkTextAt(destination, 16);
        QVERIFY2(words.contains(u"format"_s), qPrintable(words));

        // Mended and saved again: the check has nothing to say.
        destination.setSelection(16, 8, 16, 10);
        destination.replaceSelectedText(u"%d"_s);
        window->actSaveDestination->trigger();
        QVERIFY(!window->sbCheck->isVisible());
        QVERIFY(window->sbCheck->text().isEmpty());
        QVERIFY(LinesMarked(destination, TReviewMarkKind::Problem).isEmpty());
    }
};

int RunMarksTest(int argc, char** argv)
{
    TMarksTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_marks.moc"
