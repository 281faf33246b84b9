#pragma once

#include "base/Languages.h"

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
};
