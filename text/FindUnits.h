// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLatin1StringView>
#include <QStringView>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// FindFirstOf one unit at a time: the portable form, and the tail of the fast one.
inline qsizetype FindFirstOfScalar(QStringView text, qsizetype from, QLatin1StringView set,
                                   bool controls = false)
{
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = from; i < size; ++i) {
        if (controls && data[i] < 0x20)
            return i;
        for (const char c : set)
            if (data[i] == char16_t(static_cast<unsigned char>(c)))
                return i;
    }
    return size;
}

// Index of the first unit of text at or after from that is one of the ASCII characters of set
// (at most eight of them), or, when controls is true, a control character below U+0020; the
// size of text when there is none. Messages and translations are scanned with it for the few
// characters that matter to them, so it looks at eight units at a time where SSE2 is there (the
// standard find_first_of on UTF-16 compares unit by unit); the item and quoting benchmarks show
// the difference. It is inline so that a constant set becomes a fixed row of comparisons.
inline qsizetype FindFirstOf(QStringView text, qsizetype from, QLatin1StringView set,
                             bool controls = false)
{
    Q_ASSERT(set.size() <= 8);
    const char16_t* data = text.utf16();
    const qsizetype size = text.size();
    qsizetype i = from;
#if defined(__SSE2__)
    __m128i wanted[8];
    for (qsizetype k = 0; k < set.size(); ++k)
        wanted[k] = _mm_set1_epi16(static_cast<short>(set[k].unicode()));
    const __m128i lastControl = _mm_set1_epi16(0x1F);
    for (; i + 8 <= size; i += 8) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // A unit of 0x1F or less leaves nothing when 0x1F is taken from it (unsigned).
        __m128i hits =
            controls ? _mm_cmpeq_epi16(_mm_subs_epu16(block, lastControl), _mm_setzero_si128())
                     : _mm_setzero_si128();
        for (qsizetype k = 0; k < set.size(); ++k)
            hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, wanted[k]));
        if (const int mask = _mm_movemask_epi8(hits))
            return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
#endif
    return FindFirstOfScalar(text, i, set, controls);
}
