// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether a PostgreSQL URL carries a password: in its user information ("user:secret@host") or
// as its password parameter ("?password=secret"), as libpq would read it. A password on a
// command line or in a settings file is seen by every user of the machine (ps, backups): the
// team memory takes it only from libpq's own sources, PGPASSFILE, ~/.pgpass and PGPASSWORD.
bool TeamMemoryUrlHoldsPassword(const QString& url);

// The sentence that refuses such a URL; it never repeats the URL.
QString TeamMemoryPasswordRefusedText();
