// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The language table's code equal to code, ignoring case, in the table's own spelling
// ("zh-cn" gives "zh-CN"); an empty string for a code the table does not hold.
QString CanonicalLanguageCode(const QString& code);
