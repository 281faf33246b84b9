// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/TranslatableItem.h"

#include <cstdint>
#include <QString>
#include <QStringList>

// The checks a translation passes before it is used, the way msgfmt -c would judge the
// catalogue: the item's tokens each come back once (a token the page spaced out or wrote with
// other brackets is put right), a leading or trailing line break of the message is matched and
// the message's own blanks (spaces, tabs) at its ends replace the translation's (both put right
// mechanically), and the format directives of an entry flagged with a format agree with
// the msgid's (judged by GNU libgettextpo, the library behind msgfmt).
enum class TCheckFailure : std::uint8_t
{
    None,
    // A token of the item did not come back, not even altered.
    PlaceholdersLost,
    // A token came back more than once.
    PlaceholdersRepeated,
    // The format directives do not match the msgid's.
    FormatDirectives,
    // The translation, as the destination will carry it, stands for a NUL character: a
    // backslash and a zero that the page wrote as text make that PO escape, and the compiled
    // message would end there.
    NulCharacter,
    // Nothing is left of the answer once restored (it was no more than the full stop or the
    // brackets the item added, or blanks).
    Empty,
};

struct TCheckedTranslation
{
    // The translation to use, restored and repaired; empty when a check failed.
    QString Text;
    TCheckFailure Failure = TCheckFailure::None;
    // What the failed check found: the tokens lost or repeated ("[2], [#1]"), or what
    // libgettextpo said of the format directives.
    QString Detail;
    // For a failed check: the translation restored as far as it goes, line breaks matched, to
    // be written marked fuzzy when the user wants every guess written.
    QString Rejected;

    bool Accepted() const { return Failure == TCheckFailure::None; }
};

// Checks one translation of item: translation is the text as the page gave it (before
// restoration; for a message with several forms, each form's text on its own), msgid the
// message as written in the source (escapes as written), formatFlags the entry's format flags
// ("c-format"...). Restores the translation on the way.
TCheckedTranslation CheckTranslation(const TTranslatableItem& item, const QString& msgid,
                                     const QStringList& formatFlags, const QString& translation);

// "placeholders lost", lower case for a summary line.
QString CheckFailureText(TCheckFailure failure);

// The bytes a PO string stands for: its escapes (as written between the quotes) resolved, the
// rest as UTF-8; a backslash that starts no escape stays.
QByteArray PoUnescaped(QStringView text);

// Checks a translation recalled from a translation memory for item: translation is the
// memory's text as a PO string writes it (PoEscaped), msgid and formatFlags as for
// CheckTranslation. The same rules, for a human's text: the blanks and line breaks at the ends
// matched, no NUL, the format directives accepted, and for the translation of a similar message
// (sameMessage false) every placeholder word of the message present.
TCheckedTranslation CheckRecalledTranslation(const TTranslatableItem& item, const QString& msgid,
                                             const QStringList& formatFlags,
                                             const QString& translation, bool sameMessage);
