// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/TranslationChecks.h"

#include <cstdint>
#include <QString>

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

// Why an item without a translation was left so, where no check refused it. An item the run
// did not reach before it was stopped has nothing recorded.
enum class TItemLeft : std::uint8_t
{
    None,
    // Every attempt failed, up to the run's limit (the item's note says how many and why).
    GivenUp,
    // Filled from the memory alone, which does not hold the message.
    NotInMemory,
    // A form of its plural entry got no translation: the entry is written as the source has it.
    IncompletePlural,
};

// Kept for every item, so four bytes: a large catalogue has a million.
struct TItemOrigin
{
    TItemSource Source = TItemSource::None;
    std::uint8_t Similarity = 0;
    // The check that refused the last translation offered (the memory's or the page's).
    TCheckFailure Refused = TCheckFailure::None;
    TItemLeft Left = TItemLeft::None;
};
static_assert(sizeof(TItemOrigin) == 4);

// What the few items a run left untranslated need said beyond their origin: the tokens a
// check missed or libgettextpo's words (Text), or for an item given up, its attempts and the
// last failure.
struct TItemNote
{
    int Attempts = 0;
    QString Text;
};
