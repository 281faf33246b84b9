// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Writes one line to standard error, with the time (UTC); lines of parallel requests never mix.
void LogLine(const QString& line);
