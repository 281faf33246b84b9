#pragma once

#include <QString>

// The translation page's host ("name" or "name:port"): the QUILLBRIDGE_SERVICE environment
// variable when set and not empty, else the build-time default.
QString TranslationServiceHost();
