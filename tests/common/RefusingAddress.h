// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// "127.0.0.1:port" where every connection is refused for the rest of the test program: the port
// is held by a socket that is bound but never listens, so no other program can take it while the
// tests run (a fixed port such as 1, or a port released after probing, could be taken).
QString RefusingAddress();
