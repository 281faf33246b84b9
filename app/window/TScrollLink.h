#pragma once

#include <QObject>

class QAbstractScrollArea;
class QScrollBar;
class QWheelEvent;

// Keeps two editors in step: every scroll-bar action (line or page step, jump to an end, thumb
// drag) and every wheel step of one is repeated on the other exactly once and never sent back.
// Scrolling that does not come from a scroll bar or the wheel (keyboard, caret, search, loading)
// moves only the editor concerned, because it changes the bar's value without an action.
class TScrollLink : public QObject
{
    Q_OBJECT

public:
    TScrollLink(QAbstractScrollArea& source, QAbstractScrollArea& destination,
                QObject* parent = nullptr);
    ~TScrollLink() override;

    // The editor whose action is being repeated on its partner at this moment, or none.
    QAbstractScrollArea* SyncingEditor() const { return FSyncingEditor; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Attach(QAbstractScrollArea& editor, QAbstractScrollArea& partner);
    void PassOn(QAbstractScrollArea& editor, QScrollBar& bar, QScrollBar& partnerBar, int action);
    void HandleWheel(QAbstractScrollArea& editor, QAbstractScrollArea& partner, QObject& target,
                     QWheelEvent& wheel);
    QAbstractScrollArea* EditorOf(QObject* watched) const;
    QAbstractScrollArea& PartnerOf(const QAbstractScrollArea& editor) const;

    QAbstractScrollArea& FSource;
    QAbstractScrollArea& FDestination;
    QAbstractScrollArea* FSyncingEditor = nullptr;
};
