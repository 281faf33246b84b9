// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/PoHeader.h"

#include <QByteArray>
#include <QDateTime>
#include <vector>

// What the destination's header says of the destination, as msginit writes it.
struct TDestinationHeader
{
    // gettext's code of the language, for the Language field; empty leaves the field as it is.
    QByteArray Language;
    // The language's Plural-Forms value.
    QByteArray PluralForms;
    // The time of the run, for PO-Revision-Date; invalid leaves the field as it is.
    QDateTime RevisionTime;
};

// The header entry's msgstr lines for the destination: `msgstr ""` and one line per field, the
// fields of header (none when it does not exist) with Language, Content-Type (charset=UTF-8),
// PO-Revision-Date and Plural-Forms saying the destination's (each added where missing, in
// msginit's order), and a template's placeholders in Last-Translator and Language-Team replaced
// as msginit replaces them when it knows no name. The other fields stay as they are.
std::vector<QByteArray> DestinationHeaderLines(const TPoHeader& header,
                                               const TDestinationHeader& destination);

// A time as gettext writes it in PO-Revision-Date: "2024-05-01 14:03+0200".
QByteArray RevisionDate(const QDateTime& time);
