// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/Placeholder.h"

#include <QString>

// One message of the source PO text that is to be translated: the text sent to the translation
// page (protected when "intelligent"), the translation received, and the restoration of that
// translation for the destination msgstr line.
class TTranslatableItem
{
public:
    // text: the msgid text, never empty; intelligent: the option's state at creation. A text
    // handed over with std::move becomes the item's own without a copy. keepCode (only with
    // intelligent) shields code and markup too (po/CodeShield.h); its tokens follow the
    // placeholders' in Placeholders() and are restored the same way.
    TTranslatableItem(QString text, bool intelligent, bool keepCode = false);

    // The text to send.
    const QString& GetSourceText() const { return FText; }
    // Written by the web exchange with the decoded answer, to be restored.
    void SetTranslation(const QString& translation)
    {
        FTranslation = translation;
        FRestored = false;
    }
    // The translation as it stands (as received until GetTranslatedText has run).
    const QString& Translation() const { return FTranslation; }
    // Restores the translation (brackets or full stop off, tokens back), stores the result in
    // place and returns it; a later call gives the same text. Empty for an item that got no
    // translation.
    QString GetTranslatedText();
    // The restoration of translation, without touching the item: the full stop added comes off
    // only when the answer ends in a full stop (of any script), and an answer of which nothing
    // is left (empty, or no more than the full stop or the brackets) stays empty, without the
    // escapes kept from the ends.
    QString Restored(QString translation) const;
    // Stores a translation that is restored (and checked) already: GetTranslatedText gives it
    // as it is.
    void SetRestoredTranslation(const QString& translation)
    {
        FTranslation = translation;
        FRestored = true;
    }

    bool Intelligent() const { return FIntelligent; }
    bool PeriodAdded() const { return FPeriodAdded; }
    bool Bracketed() const { return FBracketed; }
    // The shielded words, then the code shielded, in token order.
    const TPlaceholders& Placeholders() const { return FPlaceholders; }
    // The escapes kept out of the text sent at its start and its end (keepCode only).
    QStringView KeptHead() const { return QStringView(FKeptEnds).first(FKeptHeadSize); }
    QStringView KeptTail() const { return QStringView(FKeptEnds).sliced(FKeptHeadSize); }

private:
    void ProtectPlaceholders();

    QString FText;
    QString FTranslation;
    TPlaceholders FPlaceholders;
    QString FKeptEnds; // head and tail, one after the other
    int FKeptHeadSize = 0;
    bool FIntelligent = false;
    bool FPeriodAdded = false;
    bool FBracketed = false;
    bool FRestored = false;
};
