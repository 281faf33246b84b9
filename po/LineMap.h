#pragma once

#include <algorithm>
#include <vector>

// Which destination line stands for each source line, when the destination has lines the
// source has not (a new flag line before an entry). Without added lines it is the identity.
class TLineMap
{
public:
    bool IsIdentity() const { return FAddedBefore.empty(); }
    // A line is added before source line (in the order of the lines).
    void AddBefore(int sourceLine) { FAddedBefore.push_back(sourceLine); }
    void Clear() { FAddedBefore.clear(); }
    int AddedCount() const { return static_cast<int>(FAddedBefore.size()); }

    // The destination line of source line.
    int Destination(int sourceLine) const
    {
        const auto added = std::upper_bound(FAddedBefore.begin(), FAddedBefore.end(), sourceLine);
        return sourceLine + static_cast<int>(added - FAddedBefore.begin());
    }
    // The source line of destination line; an added line pairs with the source line it was
    // added before.
    int Source(int destinationLine) const
    {
        int low = 0;
        int high = std::max(destinationLine, 0);
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (Destination(middle) >= destinationLine)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }

    bool operator==(const TLineMap&) const = default;

private:
    // Sorted; a source line appears once for each line added before it.
    std::vector<int> FAddedBefore;
};
