// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TScrollLink.h"

#include <memory>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <Qsci/qsciscintillabase.h>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <vector>

TScrollLink::TScrollLink(QAbstractScrollArea& source, QAbstractScrollArea& destination,
                         QObject* parent)
    : QObject(parent), FSource(source), FDestination(destination), FLeader(&source)
{
    // The rows are measured once the views have been painted: the editor lays its lines out
    // for the width it has only then.
    FFitTimer = new QTimer(this);
    FFitTimer->setSingleShot(true);
    FFitTimer->setInterval(0);
    connect(FFitTimer, &QTimer::timeout, this, &TScrollLink::Fit);
    Attach(FSource, FDestination);
    Attach(FDestination, FSource);
}

TScrollLink::~TScrollLink()
{
    for (QAbstractScrollArea* editor : {&FSource, &FDestination}) {
        editor->viewport()->removeEventFilter(this);
        editor->verticalScrollBar()->removeEventFilter(this);
        editor->horizontalScrollBar()->removeEventFilter(this);
    }
}

void TScrollLink::Attach(QAbstractScrollArea& editor, QAbstractScrollArea& partner)
{
    QScrollBar* vertical = editor.verticalScrollBar();
    QScrollBar* horizontal = editor.horizontalScrollBar();
    connect(vertical, &QScrollBar::actionTriggered, this, [this, &editor, &partner](int action) {
        PassOn(editor, *editor.verticalScrollBar(), *partner.verticalScrollBar(), action);
    });
    connect(horizontal, &QScrollBar::actionTriggered, this, [this, &editor, &partner](int action) {
        PassOn(editor, *editor.horizontalScrollBar(), *partner.horizontalScrollBar(), action);
    });
    // Every other move of the view (the editor sets its bars without signals then) shows in
    // the editor's next update: the view stands elsewhere than the link last saw it.
    if (auto* scintilla = qobject_cast<QsciScintillaBase*>(&editor)) {
        connect(scintilla, &QsciScintillaBase::SCN_UPDATEUI, this,
                [this, &editor] { Moved(editor); });
        connect(scintilla, &QsciScintillaBase::SCN_PAINTED, this, [this] { ScheduleFit(); });
    }
    // The wheel is handled before the bar sees it: a wheel step reaches the bar as a move to
    // an absolute position, but the partner must take the same step from where it stands.
    editor.viewport()->installEventFilter(this);
    vertical->installEventFilter(this);
    horizontal->installEventFilter(this);
}

void TScrollLink::PassOn(QAbstractScrollArea& editor, QScrollBar& bar, QScrollBar& partnerBar,
                         int action)
{
    if (FSyncingEditor || FHolds > 0)
        return; // this action is a repetition, or part of a wheel step handled as a whole
    LineMap();  // its empty rows in place before the positions are read
    FSyncingEditor = &editor;
    const bool vertical = &bar == editor.verticalScrollBar();
    const int partnerBefore = partnerBar.value();
    if (action == QAbstractSlider::SliderMove) {
        // A dragged thumb: the partner's thumb follows to the same position, line for line,
        // and stops at its own end when its text is shorter.
        partnerBar.setSliderPosition(bar.sliderPosition());
    } else if (action != QAbstractSlider::SliderNoAction) {
        partnerBar.triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    }
    if (vertical && bar.sliderPosition() != bar.value())
        FollowMapped(editor, bar.value(), partnerBefore);
    FSyncingEditor = nullptr;
    // The bar takes the action's value only after this signal.
    Record(PartnerOf(editor));
    TPosition& own = Known(editor);
    (vertical ? own.Top : own.X) = bar.sliderPosition();
}

int TScrollLink::PartnerLine(const QAbstractScrollArea& editor, int line) const
{
    if (FWrapped) {
        const auto* from = qobject_cast<const QsciScintillaBase*>(&editor);
        const auto* to = qobject_cast<const QsciScintillaBase*>(&PartnerOf(editor));
        if (from && to)
            return int(WrappedPartnerRow(*from, *to, line));
    }
    return &editor == &FSource ? ViewMap().Destination(line) : ViewMap().Source(line);
}

const TLineMap& TScrollLink::LineMap() const
{
    // Made on demand: typing changes the text with every key, while the map is needed only
    // when a view moves or the lines change.
    if (FMapStale && FPairing)
        UseMap(FPairing());
    return FLineMap;
}

const TLineMap& TScrollLink::ViewMap() const
{
    LineMap();
    return FViewMap;
}

namespace {

// The first line shown, and how many of its rows (the line, then its annotation's rows) lie
// above the top.
struct TTopLine
{
    long Line = 0;
    long Row = 0;
};

TTopLine TopLine(const QsciScintillaBase& editor)
{
    const long first = editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
    const long line = editor.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, first);
    return {line, first - editor.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line)};
}

// Gives line rows empty rows below it (an annotation of blank rows); false when it had them.
bool SetEmptyRows(QsciScintillaBase& editor, long line, long rows)
{
    if (editor.SendScintilla(QsciScintillaBase::SCI_ANNOTATIONGETLINES, line) == rows)
        return false;
    QByteArray text;
    if (rows > 0) {
        text = QByteArray(qsizetype(rows) * 2 - 1, '\n');
        for (qsizetype i = 0; i < text.size(); i += 2)
            text[i] = ' ';
    }
    editor.SendScintilla(QsciScintillaBase::SCI_ANNOTATIONSETTEXT, line,
                         rows > 0 ? text.constData() : static_cast<const char*>(nullptr));
    return true;
}

} // namespace

void TScrollLink::UseMap(TLineMap map) const
{
    FLineMap = std::move(map);
    FMapStale = false;
    // The rows a wrapped pair is padded with are measured again over the new empty rows.
    FFitStale = true;
    ScheduleFit();
    auto* source = qobject_cast<QsciScintillaBase*>(&FSource);
    auto* destination = qobject_cast<QsciScintillaBase*>(&FDestination);
    if (!source || !destination) {
        FViewMap = FLineMap;
        return;
    }
    // Each view keeps the line it shows at its top while the rows above it change.
    const TTopLine tops[] = {TopLine(*source), TopLine(*destination)};
    // The empty rows each line is to have below it, as annotations of the line.
    std::vector<int> wanted[2];
    for (int side = 0; side < 2; ++side)
        wanted[side].assign(std::size_t((side == 0 ? source : destination)
                                            ->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT)),
                            0);
    FViewMap.Clear();
    for (const TLineMap::TShortfall& shortfall : FLineMap.Shortfalls()) {
        std::vector<int>& rows = wanted[shortfall.InSource ? 1 : 0];
        if (shortfall.Before == 0 || std::size_t(shortfall.Before) > rows.size()) {
            // Nothing stands above a text's first line: the other text's first lines stay a
            // distance between the two views.
            if (shortfall.InSource)
                FViewMap.PairFrom(shortfall.Lines, 0);
            else
                FViewMap.PairFrom(0, shortfall.Lines);
            continue;
        }
        rows[std::size_t(shortfall.Before - 1)] = shortfall.Lines;
    }
    // Only the lines whose rows change are touched: an edit moves the annotations below it with
    // their lines, so that after one most of them are where they belong already.
    for (int side = 0; side < 2; ++side) {
        QsciScintillaBase* editor = side == 0 ? source : destination;
        editor->SendScintilla(QsciScintillaBase::SCI_ANNOTATIONSETVISIBLE,
                              QsciScintillaBase::ANNOTATION_STANDARD);
        for (std::size_t line = 0; line < wanted[side].size(); ++line)
            SetEmptyRows(*editor, long(line), wanted[side][line]);
        editor->SendScintilla(
            QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
            editor->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, tops[side].Line) +
                tops[side].Row);
    }
}

void TScrollLink::TextChanged(QAbstractScrollArea& editor, bool linesChanged)
{
    FMapStale = true;
    FFitStale = true;
    if (linesChanged && FHolds == 0 && !FSyncingEditor) {
        LineMap();
        Align(editor);
    }
}

void TScrollLink::FollowMapped(QAbstractScrollArea& leader, int leaderBefore, int partnerBefore)
{
    // The partner took the same step as the leader; where lines were added on one side, it
    // goes instead to the line paired with the leader's new top, keeping whatever distance the
    // pair had (a shorter text that stopped at its end).
    const int leaderAfter = leader.verticalScrollBar()->sliderPosition();
    QScrollBar* bar = PartnerOf(leader).verticalScrollBar();
    if (FWrapped) {
        // The rows of the two texts no longer match by number: the partner goes to the row
        // paired through the lines, as far from it as before.
        const int paired = PartnerLine(leader, leaderAfter);
        bar->setSliderPosition(int(paired + FDistance));
        FLeader = &leader;
        FDistance = bar->sliderPosition() - paired;
        return;
    }
    if (ViewMap().IsIdentity())
        return;
    bar->setSliderPosition(partnerBefore + PartnerLine(leader, leaderAfter) -
                           PartnerLine(leader, leaderBefore));
}

TScrollLink::TPosition TScrollLink::Position(const QAbstractScrollArea& editor)
{
    return {editor.verticalScrollBar()->value(), editor.horizontalScrollBar()->value()};
}

TScrollLink::TPosition& TScrollLink::Known(const QAbstractScrollArea& editor)
{
    return &editor == &FSource ? FKnownSource : FKnownDestination;
}

void TScrollLink::Record(const QAbstractScrollArea& editor)
{
    if (auto* scintilla = qobject_cast<const QsciScintillaBase*>(&editor))
        Known(editor) = {int(scintilla->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)),
                         int(scintilla->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET))};
    else
        Known(editor) = Position(editor);
}

void TScrollLink::Moved(QAbstractScrollArea& editor)
{
    if (FSyncingEditor || FHolds > 0)
        return;
    const TPosition known = Known(editor);
    Record(editor);
    if (Known(editor) != known)
        Align(editor);
}

void TScrollLink::Align(QAbstractScrollArea& leader)
{
    LineMap(); // its empty rows in place before the positions are read
    FLeader = &leader;
    FDistance = 0;
    QAbstractScrollArea& partner = PartnerOf(leader);
    FSyncingEditor = &leader;
    auto* from = qobject_cast<QsciScintillaBase*>(&leader);
    auto* to = qobject_cast<QsciScintillaBase*>(&partner);
    if (from && to) {
        // Through the editor rather than its bars: after a text has just been replaced the
        // partner's bars may not know its new length yet.
        to->SendScintilla(
            QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
            long(PartnerLine(
                leader, int(from->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)))));
        to->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET,
                          from->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET));
    } else {
        partner.verticalScrollBar()->setValue(
            PartnerLine(leader, leader.verticalScrollBar()->value()));
        partner.horizontalScrollBar()->setValue(leader.horizontalScrollBar()->value());
    }
    FSyncingEditor = nullptr;
    Record(leader);
    Record(partner);
}

TScrollLink::THold::THold(TScrollLink& link) : FLink(link)
{
    ++FLink.FHolds;
}

TScrollLink::THold::~THold()
{
    --FLink.FHolds;
}

QAbstractScrollArea* TScrollLink::EditorOf(QObject* watched) const
{
    for (QAbstractScrollArea* editor : {&FSource, &FDestination}) {
        if (watched == editor->viewport() || watched == editor->verticalScrollBar() ||
            watched == editor->horizontalScrollBar())
            return editor;
    }
    return nullptr;
}

QAbstractScrollArea& TScrollLink::PartnerOf(const QAbstractScrollArea& editor) const
{
    return &editor == &FSource ? FDestination : FSource;
}

bool TScrollLink::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || FSyncingEditor || FHolds > 0)
        return false;
    QAbstractScrollArea* editor = EditorOf(watched);
    if (!editor)
        return false;
    LineMap(); // its empty rows in place before the positions are read
    HandleWheel(*editor, PartnerOf(*editor), *watched, static_cast<QWheelEvent&>(*event));
    return true;
}

void TScrollLink::HandleWheel(QAbstractScrollArea& editor, QAbstractScrollArea& partner,
                              QObject& target, QWheelEvent& wheel)
{
    FSyncingEditor = &editor;
    const int editorBefore = editor.verticalScrollBar()->value();
    const int partnerBefore = partner.verticalScrollBar()->value();
    if (&target == editor.viewport() && (wheel.modifiers() & Qt::ControlModifier)) {
        // Ctrl with the wheel pages both editors rather than zooming one of them.
        const int notches = wheel.angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
        const auto action =
            notches < 0 ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub;
        for (int i = 0; i < std::abs(notches); ++i) {
            editor.verticalScrollBar()->triggerAction(action);
            partner.verticalScrollBar()->triggerAction(action);
        }
        wheel.accept();
    } else {
        QObject* partnerTarget = partner.viewport();
        if (&target == editor.verticalScrollBar())
            partnerTarget = partner.verticalScrollBar();
        else if (&target == editor.horizontalScrollBar())
            partnerTarget = partner.horizontalScrollBar();
        const std::unique_ptr<QWheelEvent> copy(wheel.clone());
        QCoreApplication::sendEvent(&target, &wheel);
        QCoreApplication::sendEvent(partnerTarget, copy.get());
    }
    if (editor.verticalScrollBar()->value() != editorBefore)
        FollowMapped(editor, editorBefore, partnerBefore);
    FSyncingEditor = nullptr;
    Record(editor);
    Record(partner);
}

void TScrollLink::ScheduleFit() const
{
    if (FWrapped)
        FFitTimer->start();
}

void TScrollLink::SetWrapped(bool wrapped)
{
    if (wrapped == FWrapped)
        return;
    FWrapped = wrapped;
    FFitStale = true;
    FDistance = 0;
    auto* source = qobject_cast<QsciScintillaBase*>(&FSource);
    auto* destination = qobject_cast<QsciScintillaBase*>(&FDestination);
    QAbstractScrollArea& leader = FLeader ? *FLeader : FSource;
    if (wrapped || !source || !destination) {
        ScheduleFit();
        return;
    }
    // The editor keeps the number of its first row when its lines stop wrapping, which would
    // be another line then: each view goes back to the line it showed.
    const TTopLine tops[] = {TopLine(*source), TopLine(*destination)};
    for (QsciScintillaBase* editor : {source, destination})
        editor->SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLE, 0UL); // unwraps at once
    UseMap(TLineMap(LineMap()));
    for (int side = 0; side < 2; ++side) {
        QsciScintillaBase* editor = side == 0 ? source : destination;
        editor->SendScintilla(
            QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
            editor->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, tops[side].Line));
    }
    Align(leader);
}

long TScrollLink::WrappedPartnerRow(const QsciScintillaBase& from, const QsciScintillaBase& to,
                                    long row) const
{
    const TLineMap& map = LineMap();
    const bool fromSource = &from == qobject_cast<const QsciScintillaBase*>(&FSource);
    const auto partner = [&](long line) {
        return long(fromSource ? map.Destination(int(line)) : map.Source(int(line)));
    };
    const auto back = [&](long line) {
        return long(fromSource ? map.Source(int(line)) : map.Destination(int(line)));
    };
    // The rows of lines the partner has not follow those of the line above them, which has
    // one; nothing stands above lines without a partner at the very start.
    long line = from.SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, row);
    while (line > 0 && back(partner(line)) != line)
        --line;
    if (back(partner(line)) != line)
        return 0;
    return to.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, partner(line)) + row -
           from.SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, line);
}

void TScrollLink::Fit()
{
    auto* source = qobject_cast<QsciScintillaBase*>(&FSource);
    auto* destination = qobject_cast<QsciScintillaBase*>(&FDestination);
    if (!FWrapped || FHolds > 0 || FSyncingEditor || !source || !destination)
        return;
    // Nothing beside an empty text needs rows of its own.
    if (source->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) == 0 ||
        destination->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) == 0)
        return;
    const TLineMap& map = LineMap();
    const TTopLine tops[] = {TopLine(*source), TopLine(*destination)};
    const TFitKey key{tops[0].Line, tops[1].Line, FSource.viewport()->width(),
                      FDestination.viewport()->width(),
                      source->SendScintilla(QsciScintillaBase::SCI_GETZOOM)};
    if (key == FFitKey && !FFitStale)
        return; // a paint of the caret, or of what was fitted last
    FFitKey = key;
    FFitStale = false;

    const long sourceLines = source->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long destinationLines = destination->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    // The source lines of both views, and a screen above and below them, in which scrolling a
    // page or a few wheel notches finds its rows measured.
    const long screen = std::max(source->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN),
                                 destination->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN)) +
                        1;
    const auto bottom = [screen](const QsciScintillaBase& editor) {
        return editor.SendScintilla(
            QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
            editor.SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) + screen);
    };
    const auto paired = [&map](long line) {
        return map.Source(map.Destination(int(line))) == line;
    };
    long first = std::min(tops[0].Line, long(map.Source(int(tops[1].Line)))) - screen;
    long last = std::max(bottom(*source), long(map.Source(int(bottom(*destination))))) + screen;
    first = std::clamp(first, 0L, sourceLines - 1);
    last = std::clamp(last, 0L, sourceLines - 1);
    while (first > 0 && !paired(first))
        --first;
    while (first < sourceLines && !paired(first))
        ++first;

    // Each pair with the lines without a partner below it on either side: the side whose rows
    // are fewer shows the difference as empty rows below its last line.
    const auto rows = [](QsciScintillaBase& editor, long from, long to) {
        long count = 0;
        for (long line = from; line < to; ++line)
            count += editor.SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, line);
        return count;
    };
    std::vector<std::pair<long, long>> wanted[2];
    for (long line = first; line <= last;) {
        long next = line + 1;
        while (next < sourceLines && !paired(next))
            ++next;
        const long partner = map.Destination(int(line));
        if (partner >= destinationLines)
            break; // the source's lines beyond the destination's end
        const long partnerEnd =
            std::clamp(next < sourceLines ? long(map.Destination(int(next))) : destinationLines,
                       partner + 1, destinationLines);
        const long sourceRows = rows(*source, line, next);
        const long destinationRows = rows(*destination, partner, partnerEnd);
        for (long own = line; own < next; ++own)
            wanted[0].emplace_back(own,
                                   own + 1 < next ? 0 : std::max(0L, destinationRows - sourceRows));
        for (long own = partner; own < partnerEnd; ++own)
            wanted[1].emplace_back(
                own, own + 1 < partnerEnd ? 0 : std::max(0L, sourceRows - destinationRows));
        line = next;
    }
    bool changed = false;
    for (int side = 0; side < 2; ++side) {
        QsciScintillaBase* editor = side == 0 ? source : destination;
        for (const auto& [line, want] : wanted[side]) {
            changed |= SetEmptyRows(*editor, line, want);
        }
    }
    if (changed) {
        for (int side = 0; side < 2; ++side) {
            QsciScintillaBase* editor = side == 0 ? source : destination;
            editor->SendScintilla(
                QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                editor->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, tops[side].Line) +
                    tops[side].Row);
        }
    }
    // The partner of the view that led last stands beside it again.
    QAbstractScrollArea& leader = FLeader ? *FLeader : FSource;
    auto* from = qobject_cast<QsciScintillaBase*>(&leader);
    auto* to = qobject_cast<QsciScintillaBase*>(&PartnerOf(leader));
    const long row = std::max(
        0L, WrappedPartnerRow(*from, *to,
                              from->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE)) +
                FDistance);
    if (to->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) != row) {
        FSyncingEditor = &leader;
        to->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, row);
        FSyncingEditor = nullptr;
    }
    Record(FSource);
    Record(FDestination);
}
