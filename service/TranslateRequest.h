// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

namespace httplib {
struct Request;
}

// One request of the page: the decoded text and the two language codes of the table.
struct TTranslateRequest
{
    QString Text;
    QString Source;
    QString Destination;
};

// Reads the query of GET /translate_t: "text" form-encoded UTF-8 ("+" is a space) and
// "langpair" "source|destination" (the bar raw or as %7C); the other keys of the form (hl, ie,
// oe, submit) are accepted and not needed. Raises EServiceError 400 for a malformed query and
// 413 for a text of more than maxTextBytes bytes of UTF-8.
TTranslateRequest ParseTranslateRequest(const httplib::Request& request, qsizetype maxTextBytes);
