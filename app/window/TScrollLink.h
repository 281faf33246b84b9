#pragma once

#include "po/LineMap.h"

#include <functional>
#include <QObject>

class QAbstractScrollArea;
class QScrollBar;
class QWheelEvent;

// Keeps two editors in step: every scroll-bar action (line or page step, jump to an end, thumb
// drag) and every wheel step of one is repeated on the other exactly once and never sent back,
// so a shorter text stops at its end and the two stay that far apart until scrolled back. Any
// other move of the view (keyboard, caret, search, typing, zoom) brings the partner to the same
// first line and horizontal offset, so the pair shows matching lines again. When the destination
// has lines the source has not (flag lines a run added), or lacks some, "the same line" is the
// one the line map pairs with it; the map is made again from the two texts after they change.
class TScrollLink : public QObject
{
    Q_OBJECT

public:
    TScrollLink(QAbstractScrollArea& source, QAbstractScrollArea& destination,
                QObject* parent = nullptr);
    ~TScrollLink() override;

    // The editor whose action is being repeated on its partner at this moment, or none.
    QAbstractScrollArea* SyncingEditor() const { return FSyncingEditor; }

    // While a hold lives, moves of either view are not passed on: for a text that is replaced
    // as a whole, whose passing states (empty, at its top) the partner must not follow.
    class THold
    {
    public:
        explicit THold(TScrollLink& link);
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TScrollLink& FLink;
    };

    // Gives leader's partner the same first line (through the line map) and horizontal offset
    // as leader.
    void Align(QAbstractScrollArea& leader);

    // Where the source's lines stand in the destination; the identity until set. Where one
    // text has lines the other has not, the other shows as many empty rows (annotations of the
    // line above), so that the two views match row by row; only lines the source or the
    // destination has more at its very start, above which no row can go, remain a distance
    // between the two first lines.
    void SetLineMap(TLineMap map) { UseMap(std::move(map)); }
    // Makes the map from the two texts as they stand; called when the map is needed after
    // TextChanged.
    void SetPairing(std::function<TLineMap()> pairing) { FPairing = std::move(pairing); }
    // The text of editor changed: the map is made again when next needed. When lines were
    // added or removed, it is made at once and the partner goes to the row paired with
    // editor's first row, so that the pairs below an edit stay matched.
    void TextChanged(QAbstractScrollArea& editor, bool linesChanged);
    const TLineMap& LineMap() const;
    // The partner's row paired with row line of editor (rows: lines and the empty rows shown
    // beside the lines the partner has more).
    int PartnerLine(const QAbstractScrollArea& editor, int line) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Attach(QAbstractScrollArea& editor, QAbstractScrollArea& partner);
    void PassOn(QAbstractScrollArea& editor, QScrollBar& bar, QScrollBar& partnerBar, int action);
    struct TPosition
    {
        int Top = 0; // first visible line
        int X = 0;   // horizontal offset
        bool operator==(const TPosition&) const = default;
    };
    void Moved(QAbstractScrollArea& editor);
    void FollowMapped(QAbstractScrollArea& leader, int leaderBefore, int partnerBefore);
    static TPosition Position(const QAbstractScrollArea& editor);
    TPosition& Known(const QAbstractScrollArea& editor);
    void Record(const QAbstractScrollArea& editor);
    void HandleWheel(QAbstractScrollArea& editor, QAbstractScrollArea& partner, QObject& target,
                     QWheelEvent& wheel);
    QAbstractScrollArea* EditorOf(QObject* watched) const;
    QAbstractScrollArea& PartnerOf(const QAbstractScrollArea& editor) const;

    QAbstractScrollArea& FSource;
    QAbstractScrollArea& FDestination;
    QAbstractScrollArea* FSyncingEditor = nullptr;
    // Where each view stood when the link last passed a move on: a view found elsewhere has
    // moved by itself since.
    TPosition FKnownSource;
    TPosition FKnownDestination;
    int FHolds = 0;
    void UseMap(TLineMap map) const;
    const TLineMap& ViewMap() const;

    mutable TLineMap FLineMap;
    // The same in rows, once the empty rows are shown: the identity but for a start that no
    // row can pair.
    mutable TLineMap FViewMap;
    mutable bool FMapStale = false;
    std::function<TLineMap()> FPairing;
};
