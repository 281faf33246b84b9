// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/WorkList.h"

#include <QStringList>

// The messages a run left untranslated because a check refused their translation or every
// attempt failed, each as "FILE:LINE: why", the line the source's own (from 1), as msgfmt
// names the place of a problem: the first limit of them, then a line counting the rest.
QStringList LeftMessageLines(const TWorkList& list, const QString& fileName, int limit = 10);
