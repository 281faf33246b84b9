#pragma once

#include "memory/MemoryStore.h"

#include <cstdint>
#include <optional>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// The lookups of one run over records loaded into memory: a hash of the msgids for exact
// matches, and for near ones an index of each msgid's trigrams (three UTF-16 units) with their
// lengths. A message within the threshold shares most of its trigrams with the one looked for
// (each edit changes at most three), so the candidates are the msgids of a feasible length
// found in the index that share enough trigrams, and only those get a bounded edit distance.
// Not for two threads at once: Near keeps its counts between calls.
class TLoadedLookup final : public TMemoryLookup
{
public:
    // Adds one record, its forms as the store keeps them (UTF-8, each ended by a NUL);
    // languageRank orders the target languages asked for (0 for "pt_BR", 1 for "pt"). An
    // identical translation from another source counts once more.
    void Add(const std::optional<QString>& context, const QString& msgid,
             const QString& msgidPlural, const QByteArray& forms, int formCount, bool saved,
             int languageRank, const QString& source);
    // Builds the trigram index once every record is added.
    void Index();

    std::optional<TMemoryMatch> Exact(const std::optional<QString>& context, const QString& msgid,
                                      const QString& msgidPlural, int forms) const override;
    std::optional<TMemoryMatch> Near(const QString& msgid, const QString& msgidPlural, int forms,
                                     int threshold) const override;
    int Count() const override { return FRecords; }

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
    struct TPosting
    {
        uint32_t Text;
        uint16_t Length;
        uint16_t Count;
    };

    TMemoryMatch Match(const TText& text, const TMessage& message, int similarity) const;
    static bool Fits(const TMessage& message, bool plural, int forms);

    std::vector<TText> FTexts;
    QHash<QString, uint32_t> FByMsgid;
    // Texts by length: FLengthStart[L] is the first of FByLength with length L.
    std::vector<uint32_t> FByLength;
    std::vector<uint32_t> FLengthStart;
    // The postings of each trigram, one after another (FPostingStart[g] .. FPostingStart[g + 1]),
    // and an open-addressing table from a trigram to its number g.
    std::vector<TPosting> FPostings;
    std::vector<uint32_t> FPostingStart;
    std::vector<uint64_t> FGramKeys;
    std::vector<uint32_t> FGramNumbers;
    uint32_t FindGram(uint64_t key) const;
    uint32_t AddGram(uint64_t key);
    int FRecords = 0;
    mutable std::vector<uint16_t> FCounts;
    mutable std::vector<uint32_t> FTouched;
};
