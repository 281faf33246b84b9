// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The numeric address and the port of a connected socket's peer, or of its own end, as the
// request's remote_addr carries them and the connection watch looks them up; false when fd is
// no IPv4 or IPv6 socket.
bool PeerAddress(int fd, std::string& address, int& port);
bool LocalAddress(int fd, std::string& address, int& port);
