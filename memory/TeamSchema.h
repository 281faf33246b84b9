// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

class TTeamConnection;

// The statements that make each version of the team memory's schema from the one before: the
// first makes version 1 from nothing. Each may hold several statements.
const std::vector<const char*>& TeamMigrations();

// Makes the schema of a database that has none, or migrates an older one to
// TTeamMemory::SchemaVersion, in one transaction under an advisory lock, so that two first uses
// at once do not race. A database of a newer version is left as it is. Raises ETeamError.
void MakeTeamSchema(TTeamConnection& connection);
