#pragma once

#include <QString>

// Writes one line to standard error, with the time (UTC); lines of parallel requests never mix.
void LogLine(const QString& line);
