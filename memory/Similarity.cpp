// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/Similarity.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <vector>

int BoundedEditDistance(QStringView a, QStringView b, int limit)
{
    if (a.size() > b.size())
        std::swap(a, b);
    const int n = int(a.size());
    const int m = int(b.size());
    if (m - n > limit)
        return limit + 1;
    if (n == 0)
        return m;
    if (n <= 64)
        return TEditPattern(a).Distance(b, limit);
    // Each edit changes the count of at most one character on each side, so the characters one
    // string holds beyond the other are a lower bound that costs one pass.
    {
        thread_local int counts[256];
        std::fill(std::begin(counts), std::end(counts), 0);
        for (const QChar c : a)
            ++counts[c.unicode() & 0xff];
        for (const QChar c : b)
            --counts[c.unicode() & 0xff];
        int more = 0;
        int fewer = 0;
        for (const int count : counts)
            (count > 0 ? more : fewer) += std::abs(count);
        if (std::max(more, fewer) > limit)
            return limit + 1;
    }
    // row[j] is the distance of a[0..i) and b[0..j); cells outside the band count as limit + 1.
    const int outside = limit + 1;
    thread_local std::vector<int> row;
    row.assign(size_t(m) + 1, outside);
    for (int j = 0; j <= std::min(m, limit); ++j)
        row[size_t(j)] = j;
    for (int i = 1; i <= n; ++i) {
        const int from = std::max(1, i - limit);
        const int to = std::min(m, i + limit);
        int diagonal = row[size_t(from) - 1];
        row[size_t(from) - 1] = from - 1 == 0 && i <= limit ? i : outside;
        int best = row[size_t(from) - 1];
        const char16_t unit = a[i - 1].unicode();
        for (int j = from; j <= to; ++j) {
            const int above = row[size_t(j)];
            int cell = diagonal + (unit == b[j - 1].unicode() ? 0 : 1);
            cell = std::min({cell, above + 1, row[size_t(j) - 1] + 1, outside});
            diagonal = above;
            row[size_t(j)] = cell;
            best = std::min(best, cell);
        }
        if (to < m)
            row[size_t(to) + 1] = outside;
        if (best > limit)
            return outside;
    }
    return std::min(row[size_t(m)], outside);
}

int Similarity(QStringView a, QStringView b)
{
    const int longer = int(std::max(a.size(), b.size()));
    if (longer == 0)
        return 100;
    const int distance = BoundedEditDistance(a, b, longer);
    return 100 * (longer - distance) / longer;
}

TEditPattern::TEditPattern(QStringView pattern) : FLength(int(pattern.size()))
{
    if (!Usable())
        return;
    for (int at = 0; at < FLength; ++at) {
        const char16_t unit = pattern[at].unicode();
        const uint64_t bit = uint64_t(1) << at;
        if (unit < 256) {
            FLow[unit] |= bit;
            continue;
        }
        int found = 0;
        while (found < FHighs && FHighUnits[found] != unit)
            ++found;
        if (found == FHighs) {
            FHighUnits[FHighs] = unit;
            FHighMasks[FHighs++] = 0;
        }
        FHighMasks[found] |= bit;
    }
}

// Hyyrö's form of Myers' method: the column's vertical steps as two bit vectors, the last row's
// value kept; ends early once the last row cannot come back within limit.
int TEditPattern::Distance(QStringView text, int limit) const
{
    const int m = FLength;
    const int n = int(text.size());
    if (std::abs(n - m) > limit)
        return limit + 1;
    const uint64_t last = uint64_t(1) << (m - 1);
    uint64_t positive = m == 64 ? ~uint64_t(0) : (uint64_t(1) << m) - 1;
    uint64_t negative = 0;
    int score = m;
    for (int j = 0; j < n; ++j) {
        const char16_t unit = text[j].unicode();
        uint64_t equal = 0;
        if (unit < 256) {
            equal = FLow[unit];
        } else {
            for (int at = 0; at < FHighs; ++at)
                if (FHighUnits[at] == unit)
                    equal = FHighMasks[at];
        }
        const uint64_t vertical = equal | negative;
        const uint64_t horizontal = (((equal & positive) + positive) ^ positive) | equal;
        uint64_t up = negative | ~(horizontal | positive);
        uint64_t down = positive & horizontal;
        if (up & last)
            ++score;
        else if (down & last)
            --score;
        // The first row of the table grows by one per column.
        up = (up << 1) | 1;
        down <<= 1;
        positive = down | ~(vertical | up);
        negative = up & vertical;
        if (score - (n - j - 1) > limit)
            return limit + 1;
    }
    return std::min(score, limit + 1);
}
