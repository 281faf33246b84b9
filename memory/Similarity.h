#pragma once

#include <QStringView>

// The Levenshtein distance of a and b in UTF-16 units, if it is at most limit; else limit + 1.
// Only the band of the table within limit of its diagonal is computed, and the computation
// ends as soon as no cell of a row is within limit, so a far string costs little.
int BoundedEditDistance(QStringView a, QStringView b, int limit);

// The similarity of two msgids in percent: 100 × (1 − distance / the longer length), rounded
// down; 100 for two empty strings.
int Similarity(QStringView a, QStringView b);

// The greatest edit distance at which two strings, the longer of length longer, are still at
// least threshold percent similar.
inline int MostEdits(int longer, int threshold)
{
    return (100 - threshold) * longer / 100;
}
