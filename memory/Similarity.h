// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <QStringView>

// The Levenshtein distance of a and b in UTF-16 units, if it is at most limit; else limit + 1.
// Only the band of the table within limit of its diagonal is computed, and the computation
// ends as soon as no cell of a row is within limit, so a far string costs little.
int BoundedEditDistance(QStringView a, QStringView b, int limit);

// A msgid of at most 64 units prepared for many distances against it (Myers' bit-parallel
// method: one machine word per column of the table).
class TEditPattern
{
public:
    explicit TEditPattern(QStringView pattern);
    // Whether the pattern fits in a word (and is not empty).
    bool Usable() const { return FLength > 0 && FLength <= 64; }
    // As BoundedEditDistance(pattern, text, limit).
    int Distance(QStringView text, int limit) const;

private:
    uint64_t FLow[256] = {};
    uint64_t FHighMasks[64] = {};
    char16_t FHighUnits[64] = {};
    int FHighs = 0;
    int FLength = 0;
};

// The similarity of two msgids in percent: 100 × (1 − distance / the longer length), rounded
// down; 100 for two empty strings.
int Similarity(QStringView a, QStringView b);

// The greatest edit distance at which two strings, the longer of length longer, are still at
// least threshold percent similar.
inline int MostEdits(int longer, int threshold)
{
    return (100 - threshold) * longer / 100;
}
