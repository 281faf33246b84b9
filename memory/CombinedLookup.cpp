// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/CombinedLookup.h"

std::unique_ptr<TMemoryLookup> CombinedLookup(std::unique_ptr<TMemoryLookup> local,
                                              std::unique_ptr<TMemoryLookup> team)
{
    // Not built yet: the local memory alone.
    Q_UNUSED(team);
    return local;
}
