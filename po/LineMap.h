// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <vector>

// Which destination line stands for each source line, when the two texts do not have the same
// lines: the destination has lines the source has not (a new flag line before an entry), or
// lacks some the source has (a flag line deleted by hand). Lines pair one to one from the start
// and from every anchor on; a line without a partner, which stands just before an anchor,
// pairs with the anchor's line. Without anchors it is the identity.
class TLineMap
{
public:
    bool IsIdentity() const { return FAnchors.empty(); }
    // A line is added before source line (in the order of the lines).
    void AddBefore(int sourceLine)
    {
        if (!FAnchors.empty() && FAnchors.back().Source == sourceLine) {
            ++FAnchors.back().Destination;
            return;
        }
        FAnchors.push_back({sourceLine, sourceLine + AddedCount() + 1});
    }
    // From source line and destination line on, the lines pair one to one again (anchors in the
    // order of the lines, each after the last in both texts).
    void PairFrom(int sourceLine, int destinationLine)
    {
        if (destinationLine - sourceLine != AddedCount())
            FAnchors.push_back({sourceLine, destinationLine});
    }
    void Clear() { FAnchors.clear(); }

    // The destination line of source line.
    int Destination(int sourceLine) const
    {
        return Partner(sourceLine, &TAnchor::Source, &TAnchor::Destination);
    }
    // The source line of destination line; an added line pairs with the source line it was
    // added before.
    int Source(int destinationLine) const
    {
        return Partner(destinationLine, &TAnchor::Destination, &TAnchor::Source);
    }

    // Where one text has lines without a partner, more than the other has there: just before
    // source line Before (InSource false: the destination has Lines more) or destination line
    // Before (InSource true: the source has Lines more).
    struct TShortfall
    {
        bool InSource = false;
        int Before = 0;
        int Lines = 0;
    };
    std::vector<TShortfall> Shortfalls() const
    {
        std::vector<TShortfall> shortfalls;
        TAnchor previous;
        for (const TAnchor& anchor : FAnchors) {
            const int more =
                (anchor.Destination - previous.Destination) - (anchor.Source - previous.Source);
            if (more > 0)
                shortfalls.push_back({false, anchor.Source, more});
            else if (more < 0)
                shortfalls.push_back({true, anchor.Destination, -more});
            previous = anchor;
        }
        return shortfalls;
    }

    // The map of this map followed by next: for each line of this map's source, the line of
    // next's destination that stands for it (next's source being this map's destination).
    TLineMap Then(const TLineMap& next) const
    {
        if (IsIdentity())
            return next;
        if (next.IsIdentity())
            return *this;
        // Where either map starts to pair anew, the two together do; anchors in the order of
        // the lines, the later of two at one source line winning, as AddBefore counts them.
        std::vector<TAnchor> anchors;
        for (const TAnchor& anchor : FAnchors)
            anchors.push_back({anchor.Source, next.Destination(anchor.Destination)});
        for (const TAnchor& anchor : next.FAnchors)
            anchors.push_back({Source(anchor.Source), anchor.Destination});
        std::sort(anchors.begin(), anchors.end(), [](const TAnchor& a, const TAnchor& b) {
            return a.Source != b.Source ? a.Source < b.Source : a.Destination < b.Destination;
        });
        TLineMap map;
        for (std::size_t k = 0; k < anchors.size(); ++k) {
            if (k + 1 < anchors.size() && anchors[k + 1].Source == anchors[k].Source)
                continue;
            if (!map.FAnchors.empty() && anchors[k].Destination < map.FAnchors.back().Destination)
                continue;
            map.PairFrom(anchors[k].Source, anchors[k].Destination);
        }
        return map;
    }

    bool operator==(const TLineMap&) const = default;

private:
    struct TAnchor
    {
        int Source = 0;
        int Destination = 0;
        bool operator==(const TAnchor&) const = default;
    };

    // How many lines more the destination has than the source, less those it lacks, after the
    // last anchor.
    int AddedCount() const
    {
        return FAnchors.empty() ? 0 : FAnchors.back().Destination - FAnchors.back().Source;
    }

    int Partner(int line, int TAnchor::*own, int TAnchor::*other) const
    {
        // The last anchor at or before line (the start of both texts when none), and the next.
        const auto next = std::upper_bound(
            FAnchors.begin(), FAnchors.end(), line,
            [own](int value, const TAnchor& anchor) { return value < anchor.*own; });
        const TAnchor start = next == FAnchors.begin() ? TAnchor{} : *(next - 1);
        const int partner = start.*other + (line - start.*own);
        return next == FAnchors.end() ? partner : std::min(partner, (*next).*other);
    }

    // In the order of both texts.
    std::vector<TAnchor> FAnchors;
};
