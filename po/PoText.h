#pragma once

#include "lines/Utf8Lines.h"

#include <QString>

// Why a text is no PO catalogue to translate: it holds no msgid line, or it holds NUL
// characters (a binary file, or UTF-16 read without its byte-order mark). Empty when it looks
// like one. The window shows any file, as an editor does; the batch refuses these.
QString WhyNotPoText(const TUtf8Lines& lines);
