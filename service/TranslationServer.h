// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "service/Engine.h"

class TConnectionWatch;

namespace httplib {
class Server;
}

// Sets server up to answer GET /translate_t through engine: the translation page on success, a
// short plain-text reason with a 4xx or 5xx status otherwise, and one log line per request; and
// GET PagePairsPath with the list of the engine's pairs (base/PageProtocol.h).
// Each request's start and end go to watch. The library's limits: a pool of
// ServerWorkers threads, so that slow clients leave others room; each read of a request waits
// at most 5 s, an idle keep-alive connection is closed after 3 s.
void ConfigureTranslationServer(httplib::Server& server, TEngine& engine, qsizetype maxTextBytes,
                                TConnectionWatch& watch);

inline constexpr int ServerWorkers = 32;
