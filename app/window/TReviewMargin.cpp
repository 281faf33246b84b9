// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TReviewMargin.h"

#include "po/CatalogueEntries.h"
#include "translation/ReviewMarks.h"
#include "window/TPoEditor.h"

#include <algorithm>
#include <QColor>
#include <QTextDocument>
#include <QToolTip>

namespace {

// Beside the line numbers (margin 0): where each entry of the last run came from, then the
// entry's state (fuzzy, a problem of the save check). In two columns, so that a near match that
// is fuzzy shows both symbols whole rather than one drawn over the other.
constexpr int MarkMargin = 1;
constexpr int StateMargin = 2;
constexpr long StateMask =
    (1L << int(TReviewMarkKind::Fuzzy)) | (1L << int(TReviewMarkKind::Problem));

// The look of each kind: its symbol tells it apart where its colour does not (a reader who does
// not see red from green), and every colour is dark enough to stand on the white margin.
struct TMarkLook
{
    TReviewMarkKind Kind;
    int Symbol;
    QColor Fore;
    QColor Back;
};

const TMarkLook MarkLooks[] = {
    {TReviewMarkKind::MemoryExact, QsciScintillaBase::SC_MARK_CIRCLE, QColor(0x1B, 0x5E, 0x20),
     QColor(0x2E, 0x7D, 0x32)},
    {TReviewMarkKind::MemoryNear, QsciScintillaBase::SC_MARK_ROUNDRECT, QColor(0x00, 0x60, 0x64),
     QColor(0x4D, 0xB6, 0xAC)},
    {TReviewMarkKind::Engine, QsciScintillaBase::SC_MARK_SHORTARROW, QColor(0x0D, 0x47, 0xA1),
     QColor(0x19, 0x76, 0xD2)},
    {TReviewMarkKind::Pseudo, QsciScintillaBase::SC_MARK_ARROWS, QColor(0x6A, 0x1B, 0x9A),
     QColor(Qt::white)},
    {TReviewMarkKind::Refused, QsciScintillaBase::SC_MARK_ARROWDOWN, QColor(0x7F, 0x00, 0x00),
     QColor(0xC6, 0x28, 0x28)},
    {TReviewMarkKind::Untranslated, QsciScintillaBase::SC_MARK_LEFTRECT, QColor(0xC6, 0x28, 0x28),
     QColor(0xD3, 0x2F, 0x2F)},
    {TReviewMarkKind::Fuzzy, QsciScintillaBase::SC_MARK_BOOKMARK, QColor(0xBF, 0x36, 0x0C),
     QColor(0xEF, 0x6C, 0x00)},
    {TReviewMarkKind::Problem, QsciScintillaBase::SC_MARK_BOXPLUS, QColor(0xFF, 0xCD, 0xD2),
     QColor(0xB7, 0x1C, 0x1C)},
};
static_assert(std::size(MarkLooks) == ReviewMarkKinds);

long Rgb(const QColor& colour)
{
    // Scintilla's colours are 0xBBGGRR.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

// The kinds each group places.
bool InGroup(TReviewMargin::TGroup group, TReviewMarkKind kind)
{
    switch (group) {
    case TReviewMargin::TGroup::Fuzzy:
        return kind == TReviewMarkKind::Fuzzy;
    case TReviewMargin::TGroup::Problem:
        return kind == TReviewMarkKind::Problem;
    case TReviewMargin::TGroup::Run:
        return kind != TReviewMarkKind::Fuzzy && kind != TReviewMarkKind::Problem;
    }
    return false;
}

} // namespace

TReviewMargin::TReviewMargin(TPoEditor& editor) : QObject(&editor), FEditor(editor)
{
    DefineMarkers();
    FFuzzyTimer.setSingleShot(true);
    FFuzzyTimer.setInterval(FuzzyDelay);
    connect(&FFuzzyTimer, &QTimer::timeout, this, &TReviewMargin::RefreshFuzzy);
    connect(&FEditor, &QsciScintilla::textChanged, &FFuzzyTimer, qOverload<>(&QTimer::start));
    connect(&FEditor, &TPoEditor::TextReplaced, this, &TReviewMargin::TextReplaced);
    connect(&FEditor, &QsciScintillaBase::SCN_ZOOM, this, &TReviewMargin::UpdateWidth);
    // Scintilla tells when the mouse rests anywhere in the editor, over the margin too.
    FEditor.SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, long(HoverDelay));
    connect(&FEditor, &QsciScintillaBase::SCN_DWELLSTART, this,
            [this](int, int x, int y) { ShowHover(x, y); });
    connect(&FEditor, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

void TReviewMargin::DefineMarkers()
{
    for (const TMarkLook& look : MarkLooks) {
        const unsigned long number = static_cast<unsigned long>(look.Kind);
        FEditor.SendScintilla(QsciScintillaBase::SCI_MARKERDEFINE, number, long(look.Symbol));
        FEditor.SendScintilla(QsciScintillaBase::SCI_MARKERSETFORE, number, Rgb(look.Fore));
        FEditor.SendScintilla(QsciScintillaBase::SCI_MARKERSETBACK, number, Rgb(look.Back));
    }
    for (const int margin : {MarkMargin, StateMargin})
        FEditor.SendScintilla(QsciScintillaBase::SCI_SETMARGINTYPEN, margin,
                              long(QsciScintillaBase::SC_MARGIN_SYMBOL));
    FEditor.SendScintilla(QsciScintillaBase::SCI_SETMARGINMASKN, MarkMargin,
                          long((1 << ReviewMarkKinds) - 1) & ~StateMask);
    FEditor.SendScintilla(QsciScintillaBase::SCI_SETMARGINMASKN, StateMargin, StateMask);
    UpdateWidth();
}

void TReviewMargin::UpdateWidth()
{
    // As wide as a line is high, so that the symbols, which grow with the zoom, keep their shape.
    const long height = FEditor.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    for (const int margin : {MarkMargin, StateMargin})
        FEditor.SendScintilla(QsciScintillaBase::SCI_SETMARGINWIDTHN, margin,
                              std::max(height, 12L) + 2);
}

void TReviewMargin::SetMarks(TGroup group, const TReviewMarks& marks)
{
    std::vector<TPlaced>& placed = FPlaced[int(group)];
    for (int kind = 0; kind < ReviewMarkKinds; ++kind)
        if (InGroup(group, TReviewMarkKind(kind)))
            FEditor.SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, long(kind));
    placed.clear();
    // Placed in the order of their lines, so that a line's marks are found by halving later.
    std::vector<const TReviewMark*> ordered;
    ordered.reserve(marks.size());
    for (const TReviewMark& mark : marks)
        ordered.push_back(&mark);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TReviewMark* a, const TReviewMark* b) { return a->Line < b->Line; });
    placed.reserve(marks.size());
    const int lines = FEditor.lines();
    for (const TReviewMark* mark : ordered) {
        if (!InGroup(group, mark->Kind) || mark->Line < 0 || mark->Line >= lines)
            continue;
        const int handle = int(FEditor.SendScintilla(QsciScintillaBase::SCI_MARKERADD,
                                                     long(mark->Line), long(mark->Kind)));
        if (handle >= 0)
            placed.push_back({handle, mark->Kind, mark->Text});
    }
}

std::vector<const TReviewMargin::TPlaced*> TReviewMargin::PlacedAt(int line) const
{
    std::vector<const TPlaced*> found;
    // Most lines have no mark: the marker mask says so without a search.
    if (line < 0 || FEditor.SendScintilla(QsciScintillaBase::SCI_MARKERGET, long(line)) == 0)
        return found;
    const auto lineOf = [this](const TPlaced& placed) {
        return int(FEditor.SendScintilla(QsciScintillaBase::SCI_MARKERLINEFROMHANDLE,
                                         long(placed.Handle)));
    };
    for (const std::vector<TPlaced>& group : FPlaced) {
        auto it = std::partition_point(group.begin(), group.end(), [&](const TPlaced& placed) {
            return lineOf(placed) < line;
        });
        for (; it != group.end() && lineOf(*it) == line; ++it)
            found.push_back(&*it);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const TPlaced* a, const TPlaced* b) { return a->Kind < b->Kind; });
    return found;
}

QString TReviewMargin::TextAt(int line) const
{
    QStringList rows;
    for (const TPlaced* placed : PlacedAt(line))
        rows << placed->Text;
    return rows.join(u'\n');
}

int TReviewMargin::LineAtPoint(QPoint point) const
{
    // The nearest position of the row under the point, wherever it is across the row.
    const long position =
        FEditor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, 0UL, long(point.y()));
    const int line = int(FEditor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    const long start = FEditor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, long(line));
    const long top = FEditor.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, start);
    // The line's own rows (more than one when it wraps), not the empty rows under it.
    const long rows = FEditor.SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, long(line));
    const long height = FEditor.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, long(line));
    if (point.y() < top || point.y() >= top + std::max(rows, 1L) * height)
        return -1;
    return line;
}

void TReviewMargin::ShowHover(int x, int y)
{
    const QPoint point(x, y);
    const QString text = TextAt(LineAtPoint(point));
    if (text.isEmpty())
        return;
    // The words are shown as they are: a msgid quoted in them may hold markup characters.
    QToolTip::showText(FEditor.viewport()->mapToGlobal(point),
                       Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), FEditor.viewport());
}

void TReviewMargin::RefreshFuzzy()
{
    FFuzzyTimer.stop();
    const TUtf8Lines text = FEditor.Utf8LinesView();
    SetMarks(TGroup::Fuzzy, FuzzyEntryMarks(text, ScanCatalogueEntries(text)));
}

void TReviewMargin::TextReplaced()
{
    // The editor's markers went with its text (or merged into its first line): none of the
    // handles kept stands for a mark any longer.
    FEditor.SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, -1L);
    for (std::vector<TPlaced>& group : FPlaced)
        group.clear();
    RefreshFuzzy();
}
