// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// Blocks from this size on are worth backing by huge pages.
inline constexpr std::size_t HugePageWorthy = std::size_t(4) << 20;

// Asks the system to back the whole 2 MB pages inside a large, not yet touched block with
// transparent huge pages. The first touches of tens of megabytes of fresh memory, one 4 KB page
// fault at a time, are much of what opening a large catalogue costs; with huge pages they are a
// few dozen. Does nothing for a small block or where the system has no such pages.
void AdviseHugePages(void* block, std::size_t bytes);
