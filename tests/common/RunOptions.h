// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/WorkList.h"

// The options of a run with these choices and no destination language: how most tests build
// their work list.
inline TWorkListOptions RunOptions(bool untranslatedOnly, bool intelligent, bool keepCode = false)
{
    TWorkListOptions options;
    options.UntranslatedOnly = untranslatedOnly;
    options.Intelligent = intelligent;
    options.KeepCode = keepCode;
    return options;
}
