// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a run: where the pair stands afterwards and what the window reports.

#include "AlignmentTest.h"
#include "window/TScrollLink.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>

using namespace Qt::StringLiterals;

// The end of a run refills the destination where the source stands, tells what the run did,
// and the wheel then moves both from matching lines.
void TAlignmentTest::runEndKeepsPositionAndReports()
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
    QVERIFY(WaitForRunEnd(*window));
    watch.stop();
    QCOMPARE(PageRequestCount(server), 40);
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
    // The summary stays until the next run, through keys and other commands.
    QTest::keyClick(window->seSource, Qt::Key_Right);
    QCOMPARE(window->sbStatusMessage->text(), u"40 translated"_s);
    window->edtSourceSearch->setText(u"Message 39"_s);
    window->actSourceSearch->trigger();
    QCOMPARE(window->sbStatusMessage->text(), u"40 translated"_s);
}

// What the two views show row by row, top to bottom, where they differ: "" when every row of
// the screen holds the same line of an entry on both sides (a translated msgstr beside the
// source's, an empty row beside a flag line the other side has not). offset: the destination's
// lines before the source's first, above which no row can go.
QString TAlignmentTest::UnpairedRows(TfrmMain& window, int offset)
{
    const auto rowText = [](TPoEditor* editor, long row) -> std::optional<QString> {
        const long line = editor->SendScintilla(QsciScintilla::SCI_DOCLINEFROMVISIBLE, row);
        if (editor->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, line) != row)
            return std::nullopt; // an empty row
        QString text = editor->text(int(line));
        text.chop(text.endsWith(u'\n') ? 1 : 0);
        return text;
    };
    const long top = Top(window.seSource);
    if (Top(window.seDestination) != top + offset)
        return u"tops %1 and %2"_s.arg(top).arg(Top(window.seDestination));
    const long rows = window.seSource->SendScintilla(QsciScintilla::SCI_LINESONSCREEN);
    for (long row = top; row < top + rows; ++row) {
        const std::optional<QString> source = rowText(window.seSource, row);
        const std::optional<QString> destination = rowText(window.seDestination, row + offset);
        const bool paired = !source        ? destination == u"#, fuzzy"_s
                            : !destination ? *source == u"#, fuzzy"_s
                                           : (source->startsWith(u"msgstr"_s)
                                                  ? destination->startsWith(u"msgstr \"["_s)
                                                  : *destination == *source);
        if (!paired)
            return u"row %1: %2 beside %3"_s.arg(row).arg(source.value_or(u"(empty row)"_s),
                                                          destination.value_or(u"(empty row)"_s));
    }
    return QString();
}

// Fuzzy flag lines make the destination longer: the source shows an empty row beside each, and
// every move shows paired rows from the top of the screen to its bottom.
void TAlignmentTest::flagLinesKeepPairsAligned_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("offset");
    // The first message's flag line stands above the source's first line, where no row can
    // go: the destination is one row ahead of the source throughout.
    QTest::newRow("flag line above the first line") << QByteArray() << 1;
    QTest::newRow("after a header")
        // A header with the fields the destination's says, so that it keeps its lines.
        << QByteArray("msgid \"\"\nmsgstr \"\"\n\"PO-Revision-Date: 2024-05-01 14:03+0200\\n\"\n"
                      "\"Language: af\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                      "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n")
        << 0;
}

void TAlignmentTest::flagLinesKeepPairsAligned()
{
    QFETCH(QByteArray, header);
    QFETCH(int, offset);
    TScriptedHttpServer server(Bracketing());
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    QVERIFY(!window->actMarkFuzzy->isChecked());
    window->actMarkFuzzy->setChecked(true);
    window->FileOpen1Accept(Fixture(u"fuzzy.po"_s, header + Catalogue(60)));
    window->actTranslate->trigger();
    QVERIFY(WaitForRunEnd(*window));
    const TLineMap& map = window->ScrollLink().LineMap();
    const int sourceLines = window->seSource->lines();
    QCOMPARE(window->seDestination->lines(), sourceLines + 60);
    QCOMPARE(map.Destination(sourceLines), sourceLines + 60);
    // Message 41's msgid has an empty row above it for each flag line of the messages before it
    // that does not stand above the first line.
    const long msgid41 = header.count('\n') + 120;
    QCOMPARE(window->seSource->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, msgid41),
             msgid41 + 41 - offset);
    window->seSource->setFocus();
    QTest::keyClick(window->seSource, Qt::Key_PageDown);
    QTest::keyClick(window->seSource, Qt::Key_PageDown);
    QTRY_VERIFY(Top(window->seSource) > 0);
    QTRY_COMPARE(UnpairedRows(*window, offset), QString());
    WheelNotch(window->seSource->viewport(), 2);
    QTRY_COMPARE(UnpairedRows(*window, offset), QString());
    window->seSource->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QTRY_COMPARE(UnpairedRows(*window, offset), QString());
    const int before = Top(window->seSource);
    window->seDestination->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QTRY_VERIFY(Top(window->seSource) > before);
    QTRY_COMPARE(UnpairedRows(*window, offset), QString());
    window->seDestination->verticalScrollBar()->setSliderPosition(100);
    QTRY_COMPARE(UnpairedRows(*window, offset), QString());
    // A file opened afresh has no added lines, nor empty rows.
    window->FileOpen1Accept(Fixture(u"plain.po"_s, Catalogue(3)));
    QVERIFY(window->ScrollLink().LineMap().IsIdentity());
    QCOMPARE(window->seSource->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, 8L), 8L);
}

// The pairs follow the texts as they are edited after the run: a flag line deleted by hand in
// the destination, or an entry deleted in the source, moves the pairs below it.
void TAlignmentTest::pairsFollowEdits_data()
{
    QTest::addColumn<bool>("inSource");
    QTest::newRow("fuzzy line deleted in the destination") << false;
    QTest::newRow("entry deleted in the source") << true;
}

void TAlignmentTest::pairsFollowEdits()
{
    QFETCH(bool, inSource);
    TScriptedHttpServer server(Bracketing());
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->actMarkFuzzy->setChecked(true);
    window->FileOpen1Accept(Fixture(u"edited.po"_s, Catalogue(60)));
    window->actTranslate->trigger();
    QVERIFY(WaitForRunEnd(*window));
    QCOMPARE(window->seDestination->lines(), window->seSource->lines() + 60);

    // Message 11 starts on source line 30 and destination line 40, its flag line before it.
    TPoEditor* edited = inSource ? window->seSource : window->seDestination;
    const int first = inSource ? 30 : 40;
    QCOMPARE(edited->text(first), inSource ? u"msgid \"Message 11\"\n"_s : u"#, fuzzy\n"_s);
    edited->setFocus();
    edited->setCursorPosition(first, 0);
    for (int i = 0; i < (inSource ? 3 : 1); ++i)
        QTest::keyClick(edited, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(edited, Qt::Key_Delete);
    QCOMPARE(window->seDestination->lines(), window->seSource->lines() + (inSource ? 63 : 59));

    // Every source line below the edit stands beside its own line.
    const TLineMap& map = window->ScrollLink().LineMap();
    for (int line = 0; line < window->seSource->lines() - 1; ++line) {
        const QString source = window->seSource->text(line);
        const QString destination = window->seDestination->text(map.Destination(line));
        QVERIFY2(source.startsWith(u"msgstr"_s) ? destination.startsWith(u"msgstr \"["_s)
                                                : destination == source,
                 qPrintable(u"%1: %2 beside %3"_s.arg(line).arg(source, destination)));
    }
    // And the views show it row by row: keys in the source, the wheel in the destination.
    window->seSource->setFocus();
    window->seSource->setCursorPosition(0, 0);
    QTRY_COMPARE(UnpairedRows(*window, 1), QString());
    QTest::keyClick(window->seSource, Qt::Key_PageDown);
    QTest::keyClick(window->seSource, Qt::Key_PageDown);
    QTRY_VERIFY(Top(window->seSource) > 30);
    QTRY_COMPARE(UnpairedRows(*window, 1), QString());
    WheelNotch(window->seDestination->viewport(), 2);
    QTRY_COMPARE(UnpairedRows(*window, 1), QString());
}

// A Russian destination of an English template has a third form in every plural entry, and
// header lines the source has not: the source shows an empty row beside each, and every msgid
// stays beside its own, at the end of the run and after keys, the wheel and the bar.
void TAlignmentTest::pluralFormsKeepPairsAligned()
{
    TScriptedHttpServer server(Bracketing());
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    QByteArray text = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    for (int i = 1; i <= 40; ++i)
        text += "msgid \"One " + QByteArray::number(i) + "\"\nmsgid_plural \"Many " +
                QByteArray::number(i) + "\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n";
    window->FileOpen1Accept(Fixture(u"plural.pot"_s, text));
    window->cbDestinationLanguage->setCurrentIndex(static_cast<int>(TLanguages::Russian));
    window->actTranslate->trigger();
    QVERIFY(WaitForRunEnd(*window));
    // A third form in each entry; PO-Revision-Date, Language and Plural-Forms in the header.
    QCOMPARE(window->seDestination->lines(), window->seSource->lines() + 40 + 3);
    QVERIFY(window->seDestination->text(9).startsWith(u"msgstr[0] \"[One 1"_s));
    QVERIFY(window->seDestination->text(11).startsWith(u"msgstr[2] \"[Many 1"_s));

    const auto paired = [&window]() -> QString {
        const TLineMap& map = window->ScrollLink().LineMap();
        if (Top(window->seSource) != Top(window->seDestination))
            return u"tops %1 and %2"_s.arg(Top(window->seSource)).arg(Top(window->seDestination));
        for (int line = 0; line < window->seSource->lines() - 1; ++line) {
            const QString source = window->seSource->text(line);
            if (!source.startsWith(u"msgid"_s))
                continue;
            const int partner = map.Destination(line);
            if (window->seDestination->text(partner) != source ||
                window->seSource->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE, line) !=
                    window->seDestination->SendScintilla(QsciScintilla::SCI_VISIBLEFROMDOCLINE,
                                                         partner))
                return u"%1: %2 beside %3"_s.arg(line).arg(source,
                                                           window->seDestination->text(partner));
        }
        return QString();
    };
    QTRY_COMPARE(paired(), QString());
    window->seSource->setFocus();
    QTest::keyClick(window->seSource, Qt::Key_PageDown);
    QTest::keyClick(window->seSource, Qt::Key_PageDown);
    QTRY_VERIFY(Top(window->seSource) > 0);
    QTRY_COMPARE(paired(), QString());
    WheelNotch(window->seDestination->viewport(), 2);
    QTRY_COMPARE(paired(), QString());
    window->seDestination->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QTRY_COMPARE(paired(), QString());
}

void TAlignmentTest::stoppedRunReports()
{
    TScriptedHttpServer server(Bracketing(800));
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"stop.po"_s, Catalogue(3)));
    TMessageBoxWatcher boxes;
    // Stop shows its box while the request under way may still complete; the stop is taken at
    // once (Stop is no longer enabled), the summary comes when the run has ended, and stays.
    QString statusWhileShown = u"unseen"_s;
    bool stopEnabledWhileShown = true;
    boxes.WhileShown = [&] {
        statusWhileShown = window->sbStatusMessage->text();
        stopEnabledWhileShown = window->actStop->isEnabled();
    };
    QTimer::singleShot(300, window.get(), [&] { window->actStop->trigger(); });
    window->actTranslate->trigger();
    QVERIFY(WaitForRunEnd(*window));
    QCOMPARE(boxes.Seen.Count, 1);
    QCOMPARE(boxes.Seen.Title, u"Quillbridge"_s);
    QCOMPARE(boxes.Seen.Text, u"Operation aborted"_s);
    QCOMPARE(boxes.Seen.Icon, QMessageBox::Information);
    QVERIFY(statusWhileShown.isEmpty());
    QVERIFY(!stopEnabledWhileShown);
    // The request under way when Stop came still counts.
    const QString summary = u"Stopped: 1 translated, 2 left untranslated"_s;
    QCOMPARE(window->sbStatusMessage->text(), summary);
    QVERIFY(!window->actStop->isEnabled());
    QTest::qWait(100);
    window->seSource->setFocus();
    QTest::keyClick(window->seSource, Qt::Key_Down);
    QCOMPARE(window->sbStatusMessage->text(), summary);
}

void TAlignmentTest::openDuringRunReportsNothing()
{
    TScriptedHttpServer server(Bracketing(600));
    qputenv("QUILLBRIDGE_SERVICE", server.HostAndPort().toUtf8());
    const auto window = ShowMainWindow();
    window->FileOpen1Accept(Fixture(u"first.po"_s, Catalogue(3)));
    const QString second = Fixture(u"second.po"_s, Catalogue(2));
    QTimer::singleShot(200, window.get(), [&] { window->FileOpen1Accept(second); });
    window->actTranslate->trigger();
    QVERIFY(WaitForRunEnd(*window));
    QVERIFY(window->sbStatusMessage->text().isEmpty());
    QCOMPARE(window->windowTitle(), u"second.po \u2014 Quillbridge"_s);
}
