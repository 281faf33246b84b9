// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/TranslationMemory.h"

#include <memory>
#include <QString>

class TTeamConnection;

// The team memory's view of selection: it counts what the selection may use when made. In
// Prepare it brings the view kept in keptFolder up to date (see TTeamKeptView), or, with no
// folder or a memory too large to keep, fetches the records that can match the run's msgids
// (see TTeamMemory::Lookup).
std::unique_ptr<TMemoryLookup> TeamLookup(std::shared_ptr<TTeamConnection> connection,
                                          const TMemorySelection& selection,
                                          const QString& keptFolder);

// What every statement of a team memory's view asks of the records (r) and their sources (s):
// $1 the target languages, $2 the source language's base, $3 the kinds of source, $4 the files
// named (NULL for all).
extern const char* const TeamSelected;

// The least pg_trgm similarity of a msgid with distinct trigrams (as pg_trgm counts them) to
// any msgid within threshold percent of it by edit distance, where the longer of the two may
// have longest UTF-16 units; 0 when there is none to rely on.
double LeastTrigramSimilarity(int trigrams, int longest, int threshold);
