// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/SourceRecords.h"

#include <QByteArray>
#include <QString>

// The translated messages of a PO file as GNU libgettextpo reads it, decoded from the charset
// its header names: fuzzy, obsolete and untranslated entries and the header are left out. A
// file with syntax errors raises EQuillbridgeError naming the file and line of the first one,
// in gettext's form ("/x.po:12: missing 'msgstr' section").
TSourceRecords ReadPoFile(const QString& path);
// The same for a catalogue's bytes; name is the file named in a problem.
TSourceRecords ReadPoText(const QByteArray& text, const QString& name);
