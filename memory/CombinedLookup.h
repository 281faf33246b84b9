// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/TranslationMemory.h"

#include <memory>

// The lookups of a run that has two memories: this machine's own (its installed catalogues) and
// the team's. An exact match that a translator saved comes first, from either; then the local
// one; then the team's. A near match is the more similar of the two, the saved one and then the
// local one on a tie. Disagreeing when either disagrees or both hold the message with other
// translations. Prepare and Problems reach both.
std::unique_ptr<TMemoryLookup> CombinedLookup(std::unique_ptr<TMemoryLookup> local,
                                              std::unique_ptr<TMemoryLookup> team);
