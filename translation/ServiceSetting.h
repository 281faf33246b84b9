// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The translation page's host ("name" or "name:port"): the QUILLBRIDGE_SERVICE environment
// variable when set and not empty, else the build-time default.
QString TranslationServiceHost();

// Whether the QUILLBRIDGE_SERVICE environment variable names the page (set and not empty): the
// user's choice, which the window never replaces by a service of its own.
bool ServiceHostIsSet();

// Whether host is of the form host[:port] that the page's address is made of: a host name or an
// IPv4 address, or an IPv6 address in brackets, and a port from 1 to 65535 when one is given.
bool IsServiceHost(const QString& host);

// Throws EQuillbridgeError when host is not of that form, naming the setting it came from and
// the form it should have: every request to it would fail, and the run try again for ever.
void CheckServiceHost(const QString& host);
