// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/LineMap.h"

#include <functional>
#include <QObject>

class QAbstractScrollArea;
class QsciScintillaBase;
class QScrollBar;
class QTimer;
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
    // The partner's row paired with row line of editor (rows: lines, the empty rows shown
    // beside the lines the partner has more, and while lines wrap the rows of each line).
    int PartnerLine(const QAbstractScrollArea& editor, int line) const;

    // Long lines wrap in both editors (the caller sets their wrap mode first): one line then
    // takes as many rows as its width needs, a different number on each side, and the side
    // whose lines of a pair take fewer rows shows empty rows below them, so that paired lines
    // start on the same row again. The rows are measured for the lines in and near the two
    // views, each time the views have been painted after a move, an edit, a resize or a zoom:
    // measuring every line of a large text would take seconds. Rows then pair through the
    // lines they belong to rather than by number, since the lines far from the view are not
    // padded. Turned off, every line has the empty rows of the line map alone again.
    void SetWrapped(bool wrapped);
    bool Wrapped() const { return FWrapped; }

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

    // While lines wrap: the row of to that stands beside row of from, through their lines.
    long WrappedPartnerRow(const QsciScintillaBase& from, const QsciScintillaBase& to,
                           long row) const;
    // Pads the pairs in and near the views to the same rows, then puts the partner of the view
    // that led last back beside it.
    void Fit();
    void ScheduleFit() const;
    bool FWrapped = false;
    QTimer* FFitTimer = nullptr;
    // What the rows were last measured for: the first line of each view, the views' widths
    // and the zoom; and whether a text or the map changed since.
    struct TFitKey
    {
        long SourceLine = -1;
        long DestinationLine = -1;
        int SourceWidth = -1;
        int DestinationWidth = -1;
        long Zoom = 0;
        bool operator==(const TFitKey&) const = default;
    };
    TFitKey FFitKey;
    mutable bool FFitStale = true;
    // The view the other was last placed after, and how many rows the other stands below the
    // row paired with its top (less than none when a shorter text stopped at its end).
    QAbstractScrollArea* FLeader = nullptr;
    long FDistance = 0;
};
