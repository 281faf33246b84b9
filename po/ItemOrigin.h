#pragma once

#include "po/TranslationChecks.h"

#include <cstdint>

// Where an item's translation came from, kept for the review that follows a run.
enum class TItemSource : std::uint8_t
{
    // No translation (yet).
    None,
    // The translation memory held the same message.
    MemoryExact,
    // The memory held a similar one (Similarity percent); the entry is marked fuzzy.
    MemoryNear,
    // The translation page.
    Engine,
    // The page's pseudo-localisation: no translation, so always marked fuzzy.
    Pseudo,
};

struct TItemOrigin
{
    TItemSource Source = TItemSource::None;
    std::uint8_t Similarity = 0;
    // The check that refused the last translation offered (the memory's or the page's).
    TCheckFailure Refused = TCheckFailure::None;
};
