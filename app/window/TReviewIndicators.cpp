// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TReviewIndicators.h"

#include "po/ReviewHighlights.h"
#include "window/TPoEditor.h"

#include <QColor>
#include <QScrollBar>

namespace {

// How each kind stands out: a frame round the flag, a faint fill across the empty msgstr, a
// squiggle under the directive, so that they differ in shape and not only in colour.
struct TIndicatorLook
{
    THighlightKind Kind;
    QsciScintilla::IndicatorStyle Style;
    QColor Colour;
    int FillAlpha;
};

const TIndicatorLook IndicatorLooks[] = {
    {THighlightKind::FuzzyFlag, QsciScintilla::BoxIndicator, QColor(0xE6, 0x51, 0x00), 0},
    {THighlightKind::EmptyMsgstr, QsciScintilla::FullBoxIndicator, QColor(0xE5, 0x39, 0x35), 40},
    {THighlightKind::PlaceholderMismatch, QsciScintilla::SquiggleIndicator,
     QColor(0xC6, 0x28, 0x28), 0},
};

// Lines beyond those in view that are looked at too, so that a short scroll shows them at once.
constexpr int ExtraLines = 60;
// How far up the start of the entry of the first line looked at is searched for: a blank line
// parts entries in every catalogue msgcat or xgettext writes.
constexpr int EntrySearchLimit = 2000;

} // namespace

TReviewIndicators::TReviewIndicators(TPoEditor& editor) : QObject(&editor), FEditor(editor)
{
    for (const TIndicatorLook& look : IndicatorLooks) {
        const int number = FEditor.indicatorDefine(look.Style);
        FIndicators[int(look.Kind)] = number;
        FEditor.setIndicatorForegroundColor(look.Colour, number);
        FEditor.SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, number, long(look.FillAlpha));
        FEditor.SendScintilla(QsciScintillaBase::SCI_INDICSETOUTLINEALPHA, number,
                              long(look.FillAlpha == 0 ? 255 : 120));
        // Under the text, which stays readable with its colours.
        FEditor.SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, number, 1L);
    }
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TReviewIndicators::Refresh);
    connect(&FEditor, &QsciScintilla::textChanged, this, &TReviewIndicators::Schedule);
    connect(&FEditor, &TPoEditor::TextReplaced, this, &TReviewIndicators::Schedule);
    connect(FEditor.verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TReviewIndicators::Schedule);
    connect(&FEditor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        // A scroll, or a resize that brings more lines into view; not the content, which the
        // indicators themselves change.
        if (updated & QsciScintillaBase::SC_UPDATE_V_SCROLL)
            Schedule();
    });
}

void TReviewIndicators::Schedule()
{
    if (!FTimer.isActive())
        FTimer.start();
}

void TReviewIndicators::Refresh()
{
    FTimer.stop();
    const long length = FEditor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (const int number : FIndicators) {
        FEditor.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, number);
        FEditor.SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, length);
    }
    const int count = FEditor.lines();
    if (length == 0 || count == 0)
        return;
    const long top = FEditor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long rows = FEditor.SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    const int first = std::max(
        int(FEditor.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, top)) - ExtraLines, 0);
    const int last =
        std::min(int(FEditor.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, top + rows)) +
                     ExtraLines,
                 count - 1);
    // The entry of the first line is read from its start, which a blank line comes before.
    int start = first;
    const auto lineLength = [this](int line) {
        return FEditor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, long(line)) -
               FEditor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line));
    };
    while (start > 0 && first - start < EntrySearchLimit && lineLength(start - 1) != 0)
        --start;
    // Only these lines are split, over the editor's own buffer.
    const long from = FEditor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(start));
    const long to = FEditor.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, long(last));
    if (to <= from)
        return;
    const char* bytes = reinterpret_cast<const char*>(
        FEditor.SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, from, to - from));
    TUtf8Lines lines;
    lines.SetText(QByteArray::fromRawData(bytes, to - from));
    for (const THighlight& highlight : ReviewHighlights(lines, first - start, last - start)) {
        const long position = FEditor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                    long(start) + highlight.Line) +
                              highlight.Start;
        FEditor.SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT,
                              FIndicators[int(highlight.Kind)]);
        FEditor.SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, position,
                              long(highlight.Length));
    }
}
