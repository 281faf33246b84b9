// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/TeamConnection.h"

#include <memory>
#include <optional>
#include <QByteArray>
#include <QString>
#include <vector>

class TLoadedLookup;

// The whole selection, from the view kept on this machine and what was written since it was
// read, kept in folder under key (the database's address and the selection); or nullptr, for
// a run that fetches only what can match its msgids, with counted set when the selection was
// counted (too large to keep). selection is the parameters of TeamSelected, language the first
// target language asked for.
//
// Every write of records upserts their source's row first, in the same transaction, and
// records go only with a write of their source or with the source itself (TTeamMemory's
// writes); so a kept view that no source written since its snapshot and no source gone stands
// as it is, told by one statement on the sources alone. A view out of date is brought up to
// date (the records of the sources written since read again, those of the sources gone
// dropped, the block built again) once the memory is quiet: when nothing was written since the
// last run looked. While it is busy (a team learning at once), each run fetches only what can
// match its msgids, which costs less than building the block again for every run.
std::unique_ptr<TLoadedLookup> KeptTeamLookup(TTeamConnection& connection, const QString& folder,
                                              const QByteArray& key,
                                              const std::vector<TTeamParameter>& selection,
                                              const QString& language, std::optional<int>& counted);
