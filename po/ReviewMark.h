// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <QString>
#include <vector>

// The kinds of marks the review puts in an editor's margin, each with its own symbol and
// colour.
enum class TReviewMarkKind : std::uint8_t
{
    // From the last run: the translation memory held the same message, or a similar one.
    MemoryExact,
    MemoryNear,
    // The page's engine translated it.
    Engine,
    // The page pseudo-localised it (no engine for the languages).
    Pseudo,
    // A check refused the translation offered (the memory's or the page's).
    Refused,
    // The run left the message untranslated: stopped before it, given up, a NUL, a plural entry
    // with another number of forms, not in the memory.
    Untranslated,
    // An entry of the text that carries the fuzzy flag (in either editor).
    Fuzzy,
    // A problem msgfmt -c reports at the line, found when the destination was saved.
    Problem,
};

inline constexpr int ReviewMarkKinds = int(TReviewMarkKind::Problem) + 1;

// One mark: the line it stands on (0-based) and, in words, why it is there ("near match 86% of
// "Open the file"", "placeholders lost: [2]").
struct TReviewMark
{
    int Line = 0;
    TReviewMarkKind Kind = TReviewMarkKind::Fuzzy;
    QString Text;
    bool operator==(const TReviewMark&) const = default;
};
using TReviewMarks = std::vector<TReviewMark>;
