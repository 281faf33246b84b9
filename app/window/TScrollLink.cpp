#include "window/TScrollLink.h"

#include <memory>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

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
    // The wheel is handled before the bar sees it: a wheel step reaches the bar as a move to
    // an absolute position, but the partner must take the same step from where it stands.
    editor.viewport()->installEventFilter(this);
    vertical->installEventFilter(this);
    horizontal->installEventFilter(this);
}

void TScrollLink::PassOn(QAbstractScrollArea& editor, QScrollBar& bar, QScrollBar& partnerBar,
                         int action)
{
    if (FSyncingEditor)
        return; // this action is a repetition, or part of a wheel step handled as a whole
    FSyncingEditor = &editor;
    if (action == QAbstractSlider::SliderMove) {
        // A dragged thumb: the partner's thumb follows to the same position, line for line,
        // and stops at its own end when its text is shorter.
        partnerBar.setSliderPosition(bar.sliderPosition());
    } else if (action != QAbstractSlider::SliderNoAction) {
        partnerBar.triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    }
    FSyncingEditor = nullptr;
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
    if (event->type() != QEvent::Wheel || FSyncingEditor)
        return false;
    QAbstractScrollArea* editor = EditorOf(watched);
    if (!editor)
        return false;
    HandleWheel(*editor, PartnerOf(*editor), *watched, static_cast<QWheelEvent&>(*event));
    return true;
}

void TScrollLink::HandleWheel(QAbstractScrollArea& editor, QAbstractScrollArea& partner,
                              QObject& target, QWheelEvent& wheel)
{
    FSyncingEditor = &editor;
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
    FSyncingEditor = nullptr;
}
