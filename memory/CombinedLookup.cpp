// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/CombinedLookup.h"

namespace {

// Asks two memories the same question and merges their answers into one. CombinedLookup hands out
// this class only when both lookups exist, so its methods call both pointers without a check.
// Exact and Near each query both sides, return the sole answer if one side has none, and otherwise
// pick a winner.
class TCombinedLookup final : public TMemoryLookup
{
public:
    TCombinedLookup(std::unique_ptr<TMemoryLookup> local, std::unique_ptr<TMemoryLookup> team)
        : FLocal(std::move(local)), FTeam(std::move(team))
    {
    }

    void Prepare(const QStringList& msgids, int nearThreshold) override
    {
        FLocal->Prepare(msgids, nearThreshold);
        FTeam->Prepare(msgids, nearThreshold);
    }

    std::optional<TMemoryMatch> Exact(const std::optional<QString>& context, const QString& msgid,
                                      const QString& msgidPlural, int forms) const override
    {
        std::optional<TMemoryMatch> local = FLocal->Exact(context, msgid, msgidPlural, forms);
        std::optional<TMemoryMatch> team = FTeam->Exact(context, msgid, msgidPlural, forms);
        // With neither found, team is returned, which is empty too.
        if (!local || !team)
            return local ? local : team;
        // What a translator saved outweighs what a file or catalogue says; this machine's own
        // memory comes before the team's among equals.
        std::optional<TMemoryMatch>& chosen = (team->Saved && !local->Saved) ? team : local;
        // chosen refers to one of the two locals, so comparing addresses tells which one lost.
        const std::optional<TMemoryMatch>& other = &chosen == &local ? team : local;
        // The same message translated otherwise by the other memory leaves the choice to the
        // translator.
        if (chosen->Entry.Context == other->Entry.Context &&
            chosen->Entry.Forms != other->Entry.Forms)
            chosen->Disagreeing = true;
        // The losing answer's own disagreement is carried over, or it would vanish with that
        // answer.
        chosen->Disagreeing = chosen->Disagreeing || other->Disagreeing;
        return chosen;
    }

    std::optional<TMemoryMatch> Near(const QString& msgid, const QString& msgidPlural, int forms,
                                     int threshold) const override
    {
        std::optional<TMemoryMatch> local = FLocal->Near(msgid, msgidPlural, forms, threshold);
        std::optional<TMemoryMatch> team = FTeam->Near(msgid, msgidPlural, forms, threshold);
        if (!local || !team)
            return local ? local : team;
        // Local 80 and team 85 give the team's match; at 80 each, the next line decides.
        if (team->Similarity != local->Similarity)
            return team->Similarity > local->Similarity ? team : local;
        return team->Saved && !local->Saved ? team : local;
    }

    // A plain sum: what both memories hold counts twice.
    int Count() const override { return FLocal->Count() + FTeam->Count(); }

    QStringList Problems() const override { return FLocal->Problems() + FTeam->Problems(); }

private:
    std::unique_ptr<TMemoryLookup> FLocal;
    std::unique_ptr<TMemoryLookup> FTeam;
};

} // namespace

std::unique_ptr<TMemoryLookup> CombinedLookup(std::unique_ptr<TMemoryLookup> local,
                                              std::unique_ptr<TMemoryLookup> team)
{
    // With both null this returns local, so the caller gets null.
    if (!team)
        return local;
    if (!local)
        return team;
    return std::make_unique<TCombinedLookup>(std::move(local), std::move(team));
}
