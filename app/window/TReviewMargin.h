// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/ReviewMark.h"

#include <QObject>
#include <QTimer>

class TPoEditor;

// The review's marks in one editor's margin, beside the line numbers: one marker per kind of
// TReviewMark (marker number int(kind)), each with a symbol and a colour of its own, and the
// words of each mark, which hovering over the mark or its line shows. The marks of the last
// run, of the save check and of the text's fuzzy entries are set apart, each replacing only its
// own; they move with their lines as the text is edited. The fuzzy marks follow the text: after
// a load at once, after edits once the typing pauses. A text replaced as a whole (loaded,
// refilled, cleared) takes every mark with it.
class TReviewMargin : public QObject
{
    Q_OBJECT

public:
    // The sets of marks that are replaced together.
    enum class TGroup
    {
        Run,
        Fuzzy,
        Problem,
    };

    explicit TReviewMargin(TPoEditor& editor);

    // Replaces the marks of group by marks (lines of the editor's text as it stands).
    void SetMarks(TGroup group, const TReviewMarks& marks);
    void ClearMarks(TGroup group) { SetMarks(group, {}); }
    // The words of every mark on line, one per row, in the order of their kinds; empty when the
    // line has none.
    QString TextAt(int line) const;
    // The editor line under a point of its viewport, margin included, or -1 below the text or
    // beside it in the empty rows that pair it with the other editor.
    int LineAtPoint(QPoint point) const;
    // Brings the fuzzy marks up to date with the text now, without waiting for the pause.
    void RefreshFuzzy();

    // How long typing pauses before the fuzzy marks follow it: a catalogue can have a million
    // lines, which are not scanned again on every key.
    static constexpr int FuzzyDelay = 300;
    // How long the mouse rests before its mark's words show.
    static constexpr int HoverDelay = 500;

private:
    struct TPlaced
    {
        int Handle = 0;
        TReviewMarkKind Kind = TReviewMarkKind::Fuzzy;
        QString Text;
    };

    void DefineMarkers();
    void UpdateWidth();
    void TextReplaced();
    void ShowHover(int x, int y);
    std::vector<const TPlaced*> PlacedAt(int line) const;

    TPoEditor& FEditor;
    // Each group's marks in the order of their lines, which edits keep: a marker moves with its
    // line, and the markers of deleted lines join the line above.
    std::vector<TPlaced> FPlaced[3];
    QTimer FFuzzyTimer;
};
