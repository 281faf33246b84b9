// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "service/Engine.h"

#include <QByteArray>
#include <QList>

// The answer to GET PagePairsPath: one "SOURCE|DESTINATION ENGINE" line for each offer, in the
// engine's order (its own pairs first, then the one for every other pair), UTF-8.
QByteArray WritePairsList(const QList<TEngine::TOffer>& offers);
