// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "memory/MemoryStore.h"

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// The records of one selection laid out for the lookups of a run, in one block of memory that
// can be written to a file and mapped back as it is: the msgids and their messages and
// translations, a hash of the msgids for exact matches, and for near ones an index of each
// msgid's trigrams (three UTF-16 units) by length. A message within the threshold shares most
// of its trigrams with the one looked for (each edit changes at most three), so the candidates
// are the msgids of a feasible length found in the index that share enough trigrams, and only
// those get a bounded edit distance.
class TLookupBuilder
{
public:
    // Adds one record, its forms as the store keeps them (UTF-8, each ended by a NUL);
    // languageRank orders the target languages asked for (0 for "pt_BR", 1 for "pt"). An
    // identical translation from another source counts once more.
    void Add(const std::optional<QString>& context, const QString& msgid,
             const QString& msgidPlural, const QByteArray& forms, int formCount, bool saved,
             int languageRank, const QString& source);
    // The block, marked with stamp (what the memory and the selection were).
    QByteArray Build(const QByteArray& stamp) const;

private:
    struct TTranslation
    {
        QByteArray Forms;
        int Count = 0;
        bool Saved = false;
        int LanguageRank = 0;
        QString Source;
    };
    struct TMessage
    {
        std::optional<QString> Context;
        QString MsgidPlural;
        int FormCount = 0;
        std::vector<TTranslation> Translations;
    };
    struct TText
    {
        QString Msgid;
        std::vector<TMessage> Messages;
    };
    std::vector<TText> FTexts;
    QHash<QString, uint32_t> FByMsgid;
    int FRecords = 0;
};

// The lookups over a block that TLookupBuilder made, held in memory or mapped from a file. Not
// for two threads at once: Near keeps its counts between calls.
class TLoadedLookup final : public TMemoryLookup
{
public:
    // The block in memory; nullptr if it is not one.
    static std::unique_ptr<TLoadedLookup> FromBlock(QByteArray block);
    // The block mapped from a file, if the file holds one with this stamp; else nullptr.
    static std::unique_ptr<TLoadedLookup> FromFile(const QString& path, const QByteArray& stamp);

    std::optional<TMemoryMatch> Exact(const std::optional<QString>& context, const QString& msgid,
                                      const QString& msgidPlural, int forms) const override;
    std::optional<TMemoryMatch> Near(const QString& msgid, const QString& msgidPlural, int forms,
                                     int threshold) const override;
    int Count() const override;
    // The block, to be kept in a file for the next run.
    const QByteArray& Block() const { return FBlock; }

    struct TLayout;

private:
    TLoadedLookup() = default;
    bool Attach(const char* block, qint64 size, const QByteArray* stamp);
    TMemoryMatch Match(uint32_t text, uint32_t message, int similarity) const;
    bool Fits(uint32_t message, bool plural, int forms) const;
    QStringView Msgid(uint32_t text) const;
    uint32_t FindGram(uint64_t key) const;

    QByteArray FBlock;
    QFile FFile;
    const TLayout* FLayout = nullptr;
    const char* FBase = nullptr;
};
