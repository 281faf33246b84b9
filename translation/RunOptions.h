// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Languages.h"

#include <optional>
#include <QString>
#include <QStringList>

// Where a run looks before it asks the engine: the translation memory (memory/MemoryStore.h).
struct TMemoryOptions
{
    // Consult the memory at all.
    bool Use = true;
    // This machine's installed catalogues of the destination language.
    bool System = true;
    // Their folder; empty for TMemoryStore::DefaultSystemRoot().
    QString SystemRoot;
    // The user's files: nullopt for every file the memory holds (the window's list), else the
    // ones named (the batch's --memory), imported before the run.
    std::optional<QStringList> Files;
    // The least similarity of a near match, in percent; 100 takes exact matches only.
    int NearThreshold = 80;
    // "Fill from memory only": nothing is sent; what the memory does not hold stays untranslated.
    bool MemoryOnly = false;
    // "Learn from saved translations": a save of the destination teaches the memory its
    // translated entries that are not fuzzy.
    bool LearnOnSave = true;
    // The database; empty for TMemoryStore::DefaultPath().
    QString Database;
    // The team's shared memory, a PostgreSQL URL ("postgresql://USER@HOST:PORT/DB"); empty for
    // none. With one, saves and imports go there, the installed catalogues stay in Database,
    // and a run looks in both (memory/CombinedLookup.h).
    QString TeamDatabase;
};

// A run's options as the user set them. The switches are read when the work list is built, the
// languages (ordinals 0..79) before every request (TRunListener::RunLanguages), so that a change
// made during a run affects the requests that follow.
struct TRunOptions
{
    bool UntranslatedOnly = false;
    bool Intelligent = true;
    int SourceLanguage = DefaultSourceLanguage;
    int DestinationLanguage = DefaultDestinationLanguage;
    // Exchanges kept on the wire at once (1 to TTranslationRun::MaxRequestsAtOnce; values
    // outside are clamped).
    int RequestsAtOnce = 1;
    // "Mark translations as fuzzy": every entry whose msgstr the run fills gets the fuzzy flag.
    bool MarkFuzzy = false;
    // Code and markup shielded too; it needs Intelligent.
    bool KeepCode = true;
    TMemoryOptions Memory{};
};
