// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/HugePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Trims the block inward to 2 MB boundaries and advises only that range, so memory sharing its
// edge pages is unaffected.
void AdviseHugePages(void* block, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (block == nullptr || bytes < HugePageWorthy)
        return;
    constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    // A 6 MB block starting at 3 MB gives first = 4 MB and last = 8 MB.
    const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = (start + bytes) & ~(HugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // only advice
#else
    (void)block;
    (void)bytes;
#endif
}
