// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/SourceRecords.h"

#include <QByteArrayView>
#include <QString>

// A compiled GNU catalogue (MO), either byte order: its translated messages, msgctxt before
// \x04, msgid_plural after \0, forms split at \0, decoded from the header's charset. name is
// the file named in a problem ("/x.mo: not an MO file").
TSourceRecords ReadMo(QByteArrayView bytes, const QString& name);
// Reads the file, then ReadMo.
TSourceRecords ReadMoFile(const QString& path);
