// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

class TPoEditor;

// What the review makes stand out in one editor's text, beside its colouring: a fuzzy flag, an
// empty msgstr, a format directive or placeholder that only one of msgid and msgstr has, each
// with an indicator of its own. Only the lines in view (and a screen's worth around them) are
// looked at, again after a scroll, an edit or a load: a catalogue can have a million lines.
class TReviewIndicators : public QObject
{
    Q_OBJECT

public:
    explicit TReviewIndicators(TPoEditor& editor);

    // The indicator number that shows each THighlightKind, in its order.
    int Indicator(int kind) const { return FIndicators[kind]; }
    // Brings the indicators of the lines in view up to date now.
    void Refresh();

private:
    void Schedule();

    TPoEditor& FEditor;
    int FIndicators[3] = {};
    // Scrolls and key presses come in bursts: the lines are looked at once the burst is handled.
    QTimer FTimer;
};
