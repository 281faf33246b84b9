#include "window/TScrollLink.h"

#include <memory>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <Qsci/qsciscintillabase.h>
#include <QScrollBar>
#include <QWheelEvent>
#include <vector>

TScrollLink::TScrollLink(QAbstractScrollArea& source, QAbstractScrollArea& destination,
                         QObject* parent)
    : QObject(parent), FSource(source), FDestination(destination)
{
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
    if (auto* scintilla = qobject_cast<QsciScintillaBase*>(&editor))
        connect(scintilla, &QsciScintillaBase::SCN_UPDATEUI, this,
                [this, &editor] { Moved(editor); });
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

} // namespace

void TScrollLink::UseMap(TLineMap map) const
{
    FLineMap = std::move(map);
    FMapStale = false;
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
        for (std::size_t line = 0; line < wanted[side].size(); ++line) {
            const int want = wanted[side][line];
            if (editor->SendScintilla(QsciScintillaBase::SCI_ANNOTATIONGETLINES, line) == want)
                continue;
            QByteArray rows;
            if (want > 0) {
                rows = QByteArray(qsizetype(want) * 2 - 1, '\n');
                for (qsizetype i = 0; i < rows.size(); i += 2)
                    rows[i] = ' ';
            }
            editor->SendScintilla(QsciScintillaBase::SCI_ANNOTATIONSETTEXT, line,
                                  want > 0 ? rows.constData() : static_cast<const char*>(nullptr));
        }
        editor->SendScintilla(
            QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
            editor->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, tops[side].Line) +
                tops[side].Row);
    }
}

void TScrollLink::TextChanged(QAbstractScrollArea& editor, bool linesChanged)
{
    FMapStale = true;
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
    if (ViewMap().IsIdentity())
        return;
    const int leaderAfter = leader.verticalScrollBar()->sliderPosition();
    QScrollBar* bar = PartnerOf(leader).verticalScrollBar();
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
