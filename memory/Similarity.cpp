#include "memory/Similarity.h"

#include <algorithm>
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
