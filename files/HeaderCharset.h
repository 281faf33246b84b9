// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>

// The charset that a catalogue's header entry names: the value after "charset=" in the msgstr
// of the first entry when its msgid is empty, as gettext takes it (up to a blank or the "\n"
// escape). The bytes are read as ASCII, which every charset a header may name agrees with.
// Empty when the bytes begin with no header entry or it names no charset; nullopt when whole
// is false and the bytes end before the header does, so that more of the file is needed.
std::optional<QByteArray> HeaderCharset(QByteArrayView bytes, bool whole);
