#pragma once

#include "service/Engine.h"

namespace httplib {
class Server;
}

// Sets server up to answer GET /translate_t through engine: the translation page on success, a
// short plain-text reason with a 4xx or 5xx status otherwise, and one log line per request.
void ConfigureTranslationServer(httplib::Server& server, TEngine& engine, qsizetype maxTextBytes);
