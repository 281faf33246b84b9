// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <QString>
#include <QStringList>

// One message and its translation as a translation memory holds it: the texts as the compiled
// catalogue holds them (PO escapes resolved, "\n" a real line break), UTF-16.
struct TMemoryEntry
{
    // The msgctxt; nullopt for an entry without one (msgctxt "" is a context of its own).
    std::optional<QString> Context;
    QString Msgid;
    // Empty for a message without plural forms.
    QString MsgidPlural;
    // msgstr, or msgstr[0] .. msgstr[N-1] of a plural entry.
    QStringList Forms;

    bool operator==(const TMemoryEntry&) const = default;
};

// Where the records of the memory came from.
enum class TMemoryOrigin
{
    // An installed catalogue of this machine (/usr/share/locale/LL/LC_MESSAGES/*.mo).
    System,
    // A PO, MO or TMX file the user named.
    File,
    // A destination the translator saved.
    Saved,
};

// Which of the memory's records a lookup uses.
struct TMemorySelection
{
    // Source and target language, as gettext writes them ("en", "es", "pt_BR"). A target with a
    // country also finds the records of its language alone ("pt_BR", then "pt").
    QString SourceLanguage = QStringLiteral("en");
    QString TargetLanguage;
    // The installed catalogues of this machine.
    bool System = true;
    // The user's files: nullopt for every file the memory holds, else those named (paths as
    // given to ImportFile).
    std::optional<QStringList> Files;
    // What translators saved (always wanted, except by a test).
    bool Saved = true;
};

// What a lookup found for a message.
struct TMemoryMatch
{
    // The message the memory holds and its translation; Forms has as many forms as were asked.
    TMemoryEntry Entry;
    // The similarity of the msgids, 0 to 100 (an edit-distance measure); 100 for an exact match.
    int Similarity = 100;
    // Exact only: the sources hold other translations of the same message too.
    bool Disagreeing = false;
    // The translation was saved by a translator (TMemoryOrigin::Saved).
    bool Saved = false;
    // The file or catalogue it came from.
    QString Source;
};

// What an import or an indexing did: records read, and the problems met, one sentence each that
// names the file ("/tmp/x.mo: not an MO file"). A source with a problem is left out; the rest of
// the memory is kept.
struct TMemoryImport
{
    int Files = 0;
    int Records = 0;
    QStringList Problems;
};
