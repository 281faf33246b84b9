// SPDX-License-Identifier: GPL-3.0-or-later
#include "memory/MemoryLookup.h"

#include "base/HugePages.h"
#include "memory/Similarity.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace {

// Builds a translation memory's lookup tables as one relocatable block of bytes and answers exact
// and near queries straight from it. TLookupBuilder::Add groups records by msgid, then by message,
// then by translation; Build flattens the groups into arrays that refer to each other by index.
// TLoadedLookup takes such a block from memory or from a mapped file, and Attach must accept it
// before any query. Exact goes through a hash table of msgids, while Near narrows the texts by
// length and shared trigrams before it measures edit distances. Both hand the chosen message to
// Match.
struct TSpan
{
    // In bytes from the start of the block, so the block works at whatever address it is loaded.
    uint64_t Offset;
    // In items of the array, not bytes.
    uint64_t Count;
};

struct TTextRow
{
    // Start and Length count UTF-16 units in the Units array.
    uint32_t Start;
    uint32_t Length;
    // The messages of a text lie side by side in Messages, from FirstMessage on.
    uint32_t FirstMessage;
    uint32_t Messages;
    // Its distinct trigrams.
    uint32_t Grams;
};

struct TMessageRow
{
    // Tells a message without a context from one whose context is empty; both have length 0.
    uint32_t HasContext;
    uint32_t ContextStart;
    uint32_t ContextLength;
    uint32_t PluralStart;
    uint32_t PluralLength;
    uint32_t FormCount;
    uint32_t FirstTranslation;
    uint32_t Translations;
};

struct TTranslationRow
{
    // A byte offset into Forms, where the forms lie in UTF-8, each ended by a NUL.
    uint32_t FormsStart;
    uint32_t FormsLength;
    // How many added records gave this same translation.
    uint32_t Count;
    uint32_t Source;
    uint32_t Saved;
    // The lower rank is preferred.
    uint32_t LanguageRank;
};

// What the candidate filter reads of a text, packed apart so that it stays in the cache.
struct TTextShape
{
    // Both fields are capped at 0xffff to fit 16 bits.
    uint16_t Length;
    uint16_t Grams;
};

struct TSourceRow
{
    uint32_t Start;
    uint32_t Length;
};

constexpr char Magic[8] = {'Q', 'B', 'L', 'O', 'O', 'K', 'U', 'P'};
// Attach refuses a block with another number, so a change to a row, to TLayout or to a hash needs
// a new one; otherwise an older file would be misread.
constexpr uint32_t LayoutVersion = 4;
// One byte is kept for the closing NUL, so the longest stamp that can match has 95 bytes.
constexpr int StampSize = 96;

// No trigram has this key: its first unit would be above U+FFFF.
constexpr uint64_t EmptyKey = ~uint64_t(0);
// What FindGram answers for a trigram that no text holds.
constexpr uint32_t NoGram = ~uint32_t(0);

// Packs three UTF-16 units into the low 48 bits: "abc" becomes 0x006100620063. Different trigrams
// therefore have different keys, and comparing keys is enough.
uint64_t Key(const char16_t* units)
{
    return uint64_t(units[0]) << 32 | uint64_t(units[1]) << 16 | uint64_t(units[2]);
}

// Mixes a key for the trigram table. The shift drops the low bits of the product, which depend on
// the low bits of the key alone; callers mask the result to a table size that is a power of two.
uint64_t Spread(uint64_t key)
{
    return (key * 0x9e3779b97f4a7c15ULL) >> 20;
}

// The msgid's hash for the exact table: a fixed seed, so that a block written by one process
// serves the next.
size_t MsgidHash(QStringView msgid)
{
    return qHash(msgid, 0);
}

// The distinct trigrams of a text, sorted.
void DistinctTrigrams(QStringView text, std::vector<uint64_t>& keys)
{
    keys.clear();
    const char16_t* units = text.utf16();
    // A text of fewer than three units has no trigrams; "abcd" has "abc" and "bcd", and "aaaa"
    // keeps one after the duplicates go.
    for (qsizetype at = 0; at + 2 < text.size(); ++at)
        keys.push_back(Key(units + at));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

// Texts longer than this are measured whole but indexed at this length.
constexpr int LongestIndexed = 0xffff;

// The length under which a text is filed, held in 16 bits in the postings and shapes: 70000
// becomes 65535.
int Indexed(qsizetype length)
{
    return int(std::min<qsizetype>(length, LongestIndexed));
}

} // namespace

// The header at the start of a block. Build copies it in as raw bytes and Attach reads it through
// a cast, so the order and size of its fields are part of the file format.
struct TLoadedLookup::TLayout
{
    char Magic[8];
    uint32_t Version;
    uint32_t Records;
    char Stamp[StampSize];
    // Some arrays run in parallel and must keep equal counts: PostingTexts with PostingLengths,
    // GramKeys with GramNumbers, Shapes with Texts. LengthStart delimits ByLength, and
    // PostingStart delimits the postings.
    TSpan Units, Forms, Texts, Messages, Translations, Sources, Exact, ByLength, LengthStart,
        PostingTexts, PostingLengths, PostingStart, GramKeys, GramNumbers, Shapes;
};

// Files one record under its msgid, message and translation, creating each level when it is new.
// The order of calls matters: among translations that rank the same, Match returns the one added
// first.
void TLookupBuilder::Add(const std::optional<QString>& context, const QString& msgid,
                         const QString& msgidPlural, const QByteArray& forms, int formCount,
                         bool saved, int languageRank, const QString& source)
{
    ++FRecords;
    auto found = FByMsgid.constFind(msgid);
    if (found == FByMsgid.constEnd()) {
        // A text's number is its index in FTexts and stays its index in the block's Texts and
        // Shapes.
        found = FByMsgid.insert(msgid, uint32_t(FTexts.size()));
        FTexts.push_back({msgid, {}});
    }
    TText& text = FTexts[*found];
    // An absent context and an empty one differ here, and so do messages with the same msgids but
    // another number of forms.
    auto message = std::find_if(text.Messages.begin(), text.Messages.end(), [&](const TMessage& m) {
        return m.Context == context && m.MsgidPlural == msgidPlural && m.FormCount == formCount;
    });
    if (message == text.Messages.end()) {
        text.Messages.push_back({context, msgidPlural, formCount, {}});
        // Taken anew because push_back may have moved the messages.
        message = text.Messages.end() - 1;
    }
    // Compared byte by byte, so a difference of one space makes another translation.
    auto translation = std::find_if(message->Translations.begin(), message->Translations.end(),
                                    [&](const TTranslation& t) { return t.Forms == forms; });
    if (translation == message->Translations.end()) {
        // Starts at 0 because the increment below counts this record as well.
        message->Translations.push_back({forms, 0, saved, languageRank, source});
        translation = message->Translations.end() - 1;
    }
    ++translation->Count;
    // The source shown is the best one that gave this translation.
    if ((saved && !translation->Saved) ||
        (saved == translation->Saved && languageRank < translation->LanguageRank))
        translation->Source = source;
    // These two change only after the source was chosen, which needs their old values. An unsaved
    // translation of rank 0 from A, then given as saved with rank 1 by B, ends as saved, rank 0,
    // source B.
    translation->Saved = translation->Saved || saved;
    translation->LanguageRank = std::min(translation->LanguageRank, languageRank);
}

// Lays out everything added so far in one block: first the text, message and translation rows,
// then the exact table, the texts by length and the trigram postings, and last the copy into
// place. The builder itself is not changed.
QByteArray TLookupBuilder::Build(const QByteArray& stamp) const
{
    std::vector<char16_t> units;
    std::vector<char> forms;
    std::vector<TTextRow> texts;
    std::vector<TMessageRow> messages;
    std::vector<TTranslationRow> translations;
    std::vector<TSourceRow> sources;
    // A source name is stored once, however many translations came from it.
    QHash<QString, uint32_t> sourceNumbers;
    // Appends a text to the shared units and returns where it begins.
    const auto put = [&](QStringView text) {
        const auto start = uint32_t(units.size());
        units.insert(units.end(), text.utf16(), text.utf16() + text.size());
        return start;
    };
    texts.reserve(FTexts.size());
    for (const TText& text : FTexts) {
        // messages.size() is read before this text's messages are appended, which makes it the
        // index of the first one. The trigram count stays 0 until the postings are numbered below.
        texts.push_back({put(text.Msgid), uint32_t(text.Msgid.size()), uint32_t(messages.size()),
                         uint32_t(text.Messages.size()), 0});
        for (const TMessage& message : text.Messages) {
            TMessageRow row{};
            row.HasContext = message.Context.has_value();
            if (message.Context) {
                row.ContextStart = put(*message.Context);
                row.ContextLength = uint32_t(message.Context->size());
            }
            row.PluralStart = put(message.MsgidPlural);
            row.PluralLength = uint32_t(message.MsgidPlural.size());
            row.FormCount = uint32_t(message.FormCount);
            // Likewise the index that this message's first translation is about to get.
            row.FirstTranslation = uint32_t(translations.size());
            row.Translations = uint32_t(message.Translations.size());
            messages.push_back(row);
            for (const TTranslation& translation : message.Translations) {
                auto source = sourceNumbers.constFind(translation.Source);
                if (source == sourceNumbers.constEnd()) {
                    source = sourceNumbers.insert(translation.Source, uint32_t(sources.size()));
                    sources.push_back(
                        {put(translation.Source), uint32_t(translation.Source.size())});
                }
                translations.push_back({uint32_t(forms.size()), uint32_t(translation.Forms.size()),
                                        uint32_t(translation.Count), *source,
                                        uint32_t(translation.Saved),
                                        uint32_t(translation.LanguageRank)});
                forms.insert(forms.end(), translation.Forms.begin(), translation.Forms.end());
            }
        }
    }

    // The exact table: open addressing, a text's number + 1 in its slot.
    size_t exactSize = 16;
    // At least twice as many slots as texts: 100 texts get 256. The size stays a power of two for
    // the mask, and the free slots are what ends a search for an unknown msgid.
    while (exactSize < FTexts.size() * 2)
        exactSize *= 2;
    std::vector<uint32_t> exact(exactSize, 0);
    for (uint32_t id = 0; id < FTexts.size(); ++id) {
        size_t slot = MsgidHash(FTexts[id].Msgid) & (exactSize - 1);
        while (exact[slot] != 0)
            slot = (slot + 1) & (exactSize - 1);
        exact[slot] = id + 1;
    }

    // Texts by length: lengthStart[L] is the first of byLength with length L.
    int longest = 0;
    for (const TText& text : FTexts)
        longest = std::max(longest, Indexed(text.Msgid.size()));
    // One entry for each length from 0 to longest and one past the end, so that lengthStart[L + 1]
    // can be read for the longest too. Without texts it still has two entries.
    std::vector<uint32_t> lengthStart(size_t(longest) + 2, 0);
    for (const TText& text : FTexts)
        ++lengthStart[size_t(Indexed(text.Msgid.size())) + 1];
    // Turns counts into starts. Texts of lengths 2, 3 and 2 give 0, 0, 0, 2, 1 and then 0, 0, 0,
    // 2, 3: length 2 fills places 0 and 1, length 3 place 2.
    for (size_t length = 1; length < lengthStart.size(); ++length)
        lengthStart[length] += lengthStart[length - 1];
    std::vector<uint32_t> byLength(FTexts.size());
    {
        // A write position for each length; numbers are placed in rising order, so texts of equal
        // length stay in the order they were added.
        std::vector<uint32_t> next(lengthStart.begin(), lengthStart.end() - 1);
        for (uint32_t id = 0; id < FTexts.size(); ++id)
            byLength[next[size_t(Indexed(FTexts[id].Msgid.size()))]++] = id;
    }

    // Each text's distinct trigrams numbered, then the postings laid out trigram by trigram;
    // texts are taken in length order, so each trigram's postings are sorted by length.
    size_t capacity = 1024;
    // Just a first size, as addGram doubles the table when needed; it must be a power of two.
    while (capacity < FTexts.size() * 4)
        capacity *= 2;
    std::vector<uint64_t> gramKeys(capacity, EmptyKey);
    std::vector<uint32_t> gramNumbers(capacity, 0);
    // Holds one entry more than there are trigrams, which is why a new trigram's number is its
    // size minus 1.
    std::vector<uint32_t> postingStart{0};
    // Returns the number of a trigram, giving it the next free one when it is new. The outer loop
    // searches again after the table has grown, since the slot found before no longer applies.
    const auto addGram = [&](uint64_t key) {
        for (;;) {
            const size_t mask = gramKeys.size() - 1;
            for (size_t slot = Spread(key) & mask;; slot = (slot + 1) & mask) {
                if (gramKeys[slot] == key)
                    return gramNumbers[slot];
                if (gramKeys[slot] != EmptyKey)
                    continue;
                // With 1024 slots, the 512th trigram is still placed and the 513th makes the table
                // grow.
                if (postingStart.size() * 2 <= gramKeys.size()) {
                    gramKeys[slot] = key;
                    gramNumbers[slot] = uint32_t(postingStart.size() - 1);
                    postingStart.push_back(0);
                    return gramNumbers[slot];
                }
                break;
            }
            // Grown at half full, so that a probe stays short.
            std::vector<uint64_t> keys(gramKeys.size() * 2, EmptyKey);
            std::vector<uint32_t> numbers(keys.size(), 0);
            const size_t wider = keys.size() - 1;
            // The keys move to new slots but keep their numbers, so what numbered and postingStart
            // already hold stays right.
            for (size_t old = 0; old < gramKeys.size(); ++old) {
                if (gramKeys[old] == EmptyKey)
                    continue;
                size_t to = Spread(gramKeys[old]) & wider;
                while (keys[to] != EmptyKey)
                    to = (to + 1) & wider;
                keys[to] = gramKeys[old];
                numbers[to] = gramNumbers[old];
            }
            gramKeys.swap(keys);
            gramNumbers.swap(numbers);
        }
    };
    std::vector<uint32_t> numbered;
    std::vector<uint32_t> textEnds;
    std::vector<uint64_t> keys;
    // Tens of megabytes touched once: huge pages spare most of their page faults.
    numbered.reserve(FTexts.size() * 40);
    AdviseHugePages(numbered.data(), numbered.capacity() * sizeof(uint32_t));
    textEnds.reserve(FTexts.size());
    for (const uint32_t id : byLength) {
        DistinctTrigrams(FTexts[id].Msgid, keys);
        texts[id].Grams = uint32_t(keys.size());
        for (const uint64_t key : keys) {
            const uint32_t gram = addGram(key);
            // Counted one place ahead, so that the sums below turn the counts into starts.
            ++postingStart[gram + 1];
            numbered.push_back(gram);
        }
        // Entries follow byLength, not the texts' numbers; the filling of the postings below walks
        // them in that same order.
        textEnds.push_back(uint32_t(numbered.size()));
    }
    // Two trigrams held by 3 texts and 1 text turn 0, 3, 1 into 0, 3, 4: the first owns postings 0
    // to 2, the second posting 3.
    for (size_t gram = 1; gram < postingStart.size(); ++gram)
        postingStart[gram] += postingStart[gram - 1];

    // The block: the layout, then each array at a multiple of 8.
    TLoadedLookup::TLayout layout{};
    std::memcpy(layout.Magic, Magic, sizeof(Magic));
    layout.Version = LayoutVersion;
    layout.Records = uint32_t(FRecords);
    // The layout starts zeroed, so a NUL follows the copied stamp. A longer stamp is cut here, and
    // as Attach refuses one of that length, such a block does not match from a file.
    std::memcpy(layout.Stamp, stamp.constData(), std::min<size_t>(stamp.size(), StampSize - 1));
    uint64_t size = (sizeof(layout) + 7) & ~uint64_t(7);
    // Reserves room for an array and rounds the end up to a multiple of 8. Five items of 2 bytes
    // placed at 16 end at 26, so the next array starts at 32. The rounding keeps the 64-bit keys
    // aligned for reading in place.
    const auto place = [&](TSpan& span, size_t count, size_t item) {
        span = {size, count};
        size = (size + count * item + 7) & ~uint64_t(7);
    };
    place(layout.Units, units.size(), sizeof(char16_t));
    place(layout.Forms, forms.size(), 1);
    place(layout.Texts, texts.size(), sizeof(TTextRow));
    place(layout.Messages, messages.size(), sizeof(TMessageRow));
    place(layout.Translations, translations.size(), sizeof(TTranslationRow));
    place(layout.Sources, sources.size(), sizeof(TSourceRow));
    place(layout.Exact, exact.size(), sizeof(uint32_t));
    place(layout.ByLength, byLength.size(), sizeof(uint32_t));
    place(layout.LengthStart, lengthStart.size(), sizeof(uint32_t));
    place(layout.PostingTexts, numbered.size(), sizeof(uint32_t));
    place(layout.PostingLengths, numbered.size(), sizeof(uint16_t));
    place(layout.PostingStart, postingStart.size(), sizeof(uint32_t));
    place(layout.GramKeys, gramKeys.size(), sizeof(uint64_t));
    place(layout.GramNumbers, gramNumbers.size(), sizeof(uint32_t));
    std::vector<TTextShape> shapes;
    shapes.reserve(texts.size());
    for (const TTextRow& text : texts)
        shapes.push_back({uint16_t(Indexed(text.Length)), uint16_t(std::min(text.Grams, 0xffffu))});
    place(layout.Shapes, shapes.size(), sizeof(TTextShape));
    // Left uninitialized so that its memory is not written before huge pages are asked for; the
    // memset then also clears the gaps between arrays.
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    AdviseHugePages(block.data(), size_t(block.size()));
    std::memset(block.data(), 0, size_t(block.size()));
    char* base = block.data();
    std::memcpy(base, &layout, sizeof(layout));
    // The check keeps a null data() of an empty vector away from memcpy.
    const auto copy = [&](const TSpan& span, const auto& items) {
        if (!items.empty())
            std::memcpy(base + span.Offset, items.data(), items.size() * sizeof(items[0]));
    };
    copy(layout.Units, units);
    copy(layout.Forms, forms);
    copy(layout.Texts, texts);
    copy(layout.Messages, messages);
    copy(layout.Translations, translations);
    copy(layout.Sources, sources);
    copy(layout.Exact, exact);
    copy(layout.ByLength, byLength);
    copy(layout.LengthStart, lengthStart);
    copy(layout.PostingStart, postingStart);
    copy(layout.GramKeys, gramKeys);
    copy(layout.GramNumbers, gramNumbers);
    copy(layout.Shapes, shapes);
    // A trigram's postings: the texts, which a lookup scans, and apart from them their lengths,
    // which it only searches.
    auto* postingTexts = reinterpret_cast<uint32_t*>(base + layout.PostingTexts.Offset);
    auto* postingLengths = reinterpret_cast<uint16_t*>(base + layout.PostingLengths.Offset);
    // The next free place in each trigram's postings, beginning at its start.
    std::vector<uint32_t> fill(postingStart.begin(), postingStart.end());
    size_t from = 0;
    // Texts come by rising length, so each trigram's postings end up in that order. The binary
    // searches in Near rely on it.
    for (size_t at = 0; at < byLength.size(); ++at) {
        const uint32_t id = byLength[at];
        const auto length = uint16_t(Indexed(FTexts[id].Msgid.size()));
        for (; from < textEnds[at]; ++from) {
            const uint32_t to = fill[numbered[from]]++;
            postingTexts[to] = id;
            postingLengths[to] = length;
        }
    }
    return block;
}

namespace {

// The address of an array inside the block. It checks no bounds itself; Attach has compared the
// spans with the block's size.
template <typename T> const T* Items(const char* base, const TSpan& span)
{
    return reinterpret_cast<const T*>(base + span.Offset);
}

} // namespace

// Takes over a block held in memory and asks for no stamp. The lookup keeps the bytes in FBlock
// because FBase and FLayout point into them. Returns null if Attach refuses the block.
std::unique_ptr<TLoadedLookup> TLoadedLookup::FromBlock(QByteArray block)
{
    std::unique_ptr<TLoadedLookup> lookup(new TLoadedLookup);
    lookup->FBlock = std::move(block);
    if (!lookup->Attach(lookup->FBlock.constData(), lookup->FBlock.size(), nullptr))
        return nullptr;
    return lookup;
}

// Maps the file instead of reading it, so queries touch just the pages they need. FFile must live
// as long as the lookup, since the mapping ends with it. A file that is missing, empty or refused
// by Attach gives null.
std::unique_ptr<TLoadedLookup> TLoadedLookup::FromFile(const QString& path, const QByteArray& stamp)
{
    std::unique_ptr<TLoadedLookup> lookup(new TLoadedLookup);
    lookup->FFile.setFileName(path);
    if (!lookup->FFile.open(QIODevice::ReadOnly))
        return nullptr;
    const qint64 size = lookup->FFile.size();
    const uchar* mapped = size > 0 ? lookup->FFile.map(0, size) : nullptr;
    if (!mapped || !lookup->Attach(reinterpret_cast<const char*>(mapped), size, &stamp))
        return nullptr;
    return lookup;
}

// Accepts a block or leaves the lookup unset. The size is checked before the header is read, and
// the magic and version before the rest of the header is relied on. A null stamp skips that
// comparison.
bool TLoadedLookup::Attach(const char* block, qint64 size, const QByteArray* stamp)
{
    if (size < qint64(sizeof(TLayout)) || reinterpret_cast<uintptr_t>(block) % 8 != 0)
        return false;
    const auto* layout = reinterpret_cast<const TLayout*>(block);
    if (std::memcmp(layout->Magic, Magic, sizeof(Magic)) != 0 || layout->Version != LayoutVersion)
        return false;
    // The stored stamp may fill its field without a NUL, so the search for its end is bounded.
    if (stamp && (stamp->size() >= StampSize ||
                  QByteArrayView(layout->Stamp, qstrnlen(layout->Stamp, StampSize)) != *stamp))
        return false;
    // Dividing the room that is left avoids a product that could overflow: in 100 bytes, an array
    // of 8-byte items at offset 40 may have at most 7.
    const auto within = [&](const TSpan& span, size_t item) {
        return span.Offset <= uint64_t(size) && span.Count <= (uint64_t(size) - span.Offset) / item;
    };
    // Beyond the bounds, the counts the queries build on are checked: Near subtracts 2 from that
    // of LengthStart, and Exact makes its mask from a count that must not be 0.
    if (!within(layout->Units, 2) || !within(layout->Forms, 1) ||
        !within(layout->Texts, sizeof(TTextRow)) ||
        !within(layout->Messages, sizeof(TMessageRow)) ||
        !within(layout->Translations, sizeof(TTranslationRow)) ||
        !within(layout->Sources, sizeof(TSourceRow)) || !within(layout->Exact, 4) ||
        !within(layout->ByLength, 4) || !within(layout->LengthStart, 4) ||
        !within(layout->PostingTexts, 4) || !within(layout->PostingLengths, 2) ||
        layout->PostingTexts.Count != layout->PostingLengths.Count ||
        !within(layout->PostingStart, 4) || !within(layout->GramKeys, 8) ||
        !within(layout->GramNumbers, 4) || !within(layout->Shapes, sizeof(TTextShape)) ||
        layout->Shapes.Count != layout->Texts.Count || layout->LengthStart.Count < 2 ||
        layout->PostingStart.Count < 1 || layout->GramKeys.Count != layout->GramNumbers.Count ||
        layout->Exact.Count == 0)
        return false;
    FLayout = layout;
    FBase = block;
    return true;
}

// Counts every record added, including repeats of one translation.
int TLoadedLookup::Count() const
{
    return int(FLayout->Records);
}

// A view into the block, without a copy; it is valid while the lookup lives.
QStringView TLoadedLookup::Msgid(uint32_t text) const
{
    const TTextRow& row = Items<TTextRow>(FBase, FLayout->Texts)[text];
    return QStringView(Items<char16_t>(FBase, FLayout->Units) + row.Start, row.Length);
}

// Probes as addGram does, with the same hash and step. The search ends because Build leaves at
// least half of the slots empty.
uint32_t TLoadedLookup::FindGram(uint64_t key) const
{
    const uint64_t* keys = Items<uint64_t>(FBase, FLayout->GramKeys);
    const size_t mask = FLayout->GramKeys.Count - 1;
    for (size_t slot = Spread(key) & mask;; slot = (slot + 1) & mask) {
        if (keys[slot] == key)
            return Items<uint32_t>(FBase, FLayout->GramNumbers)[slot];
        if (keys[slot] == EmptyKey)
            return NoGram;
    }
}

// Asks whether both have a plural and the same number of forms. The plural's text is not compared,
// unlike in Exact, since a near message may word it differently.
bool TLoadedLookup::Fits(uint32_t message, bool plural, int forms) const
{
    const TMessageRow& row = Items<TMessageRow>(FBase, FLayout->Messages)[message];
    return (row.PluralLength != 0) == plural && int(row.FormCount) == forms;
}

// Builds the answer for one message, copying its texts out of the block. It reads the first
// translation unasked, which Add guarantees by creating no message without one.
TMemoryMatch TLoadedLookup::Match(uint32_t text, uint32_t message, int similarity) const
{
    const char16_t* units = Items<char16_t>(FBase, FLayout->Units);
    const TMessageRow& row = Items<TMessageRow>(FBase, FLayout->Messages)[message];
    const TTranslationRow* translations =
        Items<TTranslationRow>(FBase, FLayout->Translations) + row.FirstTranslation;
    // A translator's own first, then the language asked for before its base, then the most
    // frequent; the first read among equals.
    const auto rank = [](const TTranslationRow& t) {
        // The rank is negated so that a lower one compares greater. A saved translation seen once
        // beats an unsaved one seen nine times.
        return std::tuple(t.Saved, -int(t.LanguageRank), t.Count);
    };
    const TTranslationRow* best = translations;
    for (uint32_t at = 1; at < row.Translations; ++at) {
        // Strictly greater, so the earlier of two equals stays.
        if (rank(translations[at]) > rank(*best))
            best = translations + at;
    }
    QStringList forms;
    const char* bytes = Items<char>(FBase, FLayout->Forms) + best->FormsStart;
    // Splits at the NULs: for a, NUL, b, NUL the forms begin at 0 and 2, and the loop ends at 4.
    // Two NULs in a row give an empty form.
    for (uint32_t at = 0; at < best->FormsLength;) {
        const auto* end =
            static_cast<const char*>(std::memchr(bytes + at, '\0', best->FormsLength - at));
        const uint32_t stop = end ? uint32_t(end - bytes) : best->FormsLength;
        forms.append(QString::fromUtf8(bytes + at, stop - at));
        at = stop + 1;
    }
    TMemoryMatch match;
    if (row.HasContext)
        match.Entry.Context = QStringView(units + row.ContextStart, row.ContextLength).toString();
    match.Entry.Msgid = Msgid(text).toString();
    match.Entry.MsgidPlural = QStringView(units + row.PluralStart, row.PluralLength).toString();
    match.Entry.Forms = forms;
    match.Similarity = similarity;
    // Add merges equal translations, so a second row means a different one.
    match.Disagreeing = row.Translations > 1;
    match.Saved = best->Saved != 0;
    const TSourceRow& source = Items<TSourceRow>(FBase, FLayout->Sources)[best->Source];
    match.Source = QStringView(units + source.Start, source.Length).toString();
    return match;
}

// Finds the msgid in the hash table, then looks through its messages for one with the same plural
// and number of forms. The same context wins; failing that, a message without a context serves,
// but one with another context does not.
std::optional<TMemoryMatch> TLoadedLookup::Exact(const std::optional<QString>& context,
                                                 const QString& msgid, const QString& msgidPlural,
                                                 int forms) const
{
    const uint32_t* exact = Items<uint32_t>(FBase, FLayout->Exact);
    const size_t mask = FLayout->Exact.Count - 1;
    uint32_t text = 0;
    for (size_t slot = MsgidHash(msgid) & mask;; slot = (slot + 1) & mask) {
        if (exact[slot] == 0)
            return std::nullopt;
        // Slots hold the number plus 1, as 0 marks an empty one. The texts are compared because
        // different msgids can share a hash.
        if (Msgid(exact[slot] - 1) == msgid) {
            text = exact[slot] - 1;
            break;
        }
    }
    const char16_t* units = Items<char16_t>(FBase, FLayout->Units);
    const TTextRow& row = Items<TTextRow>(FBase, FLayout->Texts)[text];
    const TMessageRow* messages = Items<TMessageRow>(FBase, FLayout->Messages);
    std::optional<uint32_t> without;
    for (uint32_t at = row.FirstMessage; at < row.FirstMessage + row.Messages; ++at) {
        const TMessageRow& message = messages[at];
        if (int(message.FormCount) != forms ||
            QStringView(units + message.PluralStart, message.PluralLength) != msgidPlural)
            continue;
        const bool sameContext =
            context ? message.HasContext && QStringView(units + message.ContextStart,
                                                        message.ContextLength) == *context
                    : !message.HasContext;
        if (sameContext)
            return Match(text, at, 100);
        // Remembered rather than returned, because the message with the wanted context may still
        // follow.
        if (!message.HasContext)
            without = at;
    }
    if (without)
        return Match(text, *without, 100);
    return std::nullopt;
}

// Finds the most similar msgid in three steps: texts of a possible length, those among them that
// share enough trigrams, and then a bounded edit distance for each one left. The first two steps
// only discard what cannot reach the threshold.
std::optional<TMemoryMatch> TLoadedLookup::Near(const QString& msgid, const QString& msgidPlural,
                                                int forms, int threshold) const
{
    // At least 1, since the threshold is a divisor below.
    threshold = std::clamp(threshold, 1, 100);
    const int length = Indexed(msgid.size());
    if (length == 0 || FLayout->Texts.Count == 0)
        return std::nullopt;
    const bool plural = !msgidPlural.isEmpty();
    const uint32_t* lengthStart = Items<uint32_t>(FBase, FLayout->LengthStart);
    const uint32_t* byLength = Items<uint32_t>(FBase, FLayout->ByLength);
    const TTextRow* texts = Items<TTextRow>(FBase, FLayout->Texts);
    // Within the threshold, the lengths differ by no more than the edits allowed.
    const int shortest = length - MostEdits(length, threshold);
    // At threshold 80, a msgid of 10 units allows up to 12: keeping 10 of 12 is 83 percent, but 10
    // of 13 is 76. No length beyond the memory's longest is considered.
    const int longest =
        std::min(int(FLayout->LengthStart.Count) - 2, int(qint64(length) * 100 / threshold));
    if (shortest > longest)
        return std::nullopt;

    // How many distinct trigrams the msgid shares with each msgid of a feasible length. An edit
    // removes at most three trigram occurrences, so two msgids at most k edits apart share at
    // least (the distinct trigrams of either) - 3k.
    thread_local std::vector<uint64_t> keys;
    DistinctTrigrams(msgid, keys);
    const int distinct = int(keys.size());
    // A count is held in 16 bits.
    if (distinct >= 0xffff)
        return std::nullopt;
    // The edits allowed grow with the longer text, so the bound depends on the other length. With
    // 8 distinct trigrams and 2 edits, at least 8 - 6 = 2 are shared; 0 or less means that nothing
    // need be shared.
    const auto sharedAtLeast = [&](int other) {
        return distinct - 3 * MostEdits(std::max(other, length), threshold);
    };
    const uint32_t* postingTexts = Items<uint32_t>(FBase, FLayout->PostingTexts);
    const uint16_t* postingLengths = Items<uint16_t>(FBase, FLayout->PostingLengths);
    const uint32_t* postingStart = Items<uint32_t>(FBase, FLayout->PostingStart);
    // Each trigram's postings of a feasible length.
    thread_local std::vector<std::pair<uint32_t, uint32_t>> ranges;
    ranges.clear();
    for (const uint64_t key : keys) {
        const uint32_t gram = FindGram(key);
        if (gram == NoGram)
            continue;
        const uint16_t* first = postingLengths + postingStart[gram];
        const uint16_t* end = postingLengths + postingStart[gram + 1];
        // The searches run over the lengths, but the resulting positions serve PostingTexts as
        // well, since the two arrays run in parallel.
        const uint16_t* from = std::lower_bound(first, end, uint16_t(std::max(0, shortest)));
        const uint16_t* to = std::upper_bound(from, end, uint16_t(longest));
        if (from != to)
            ranges.emplace_back(uint32_t(from - postingLengths), uint32_t(to - postingLengths));
    }
    // The commonest trigrams are left uncounted while every msgid within the threshold still
    // holds one of the others: skipping s of them lowers each bound by s.
    const int skipped = std::clamp(
        distinct - 3 * MostEdits(std::max(longest, length), threshold) - 1, 0, int(ranges.size()));
    // Brings the longest ranges to the front, where the count below passes over them. With 20
    // distinct trigrams and 3 edits, up to 20 - 9 - 1 = 10 are skipped, and a text within the
    // threshold still holds at least one of the rest.
    std::partial_sort(
        ranges.begin(), ranges.begin() + skipped, ranges.end(),
        [](const auto& a, const auto& b) { return a.second - a.first > b.second - b.first; });
    // Per thread, so that the runs of several threads look up at once; every count is back to 0
    // when a lookup ends, so a buffer serves the next lookup of any view as it stands.
    thread_local std::vector<uint16_t> countsBuffer;
    thread_local std::vector<uint32_t> touchedBuffer;
    // Grown to the largest memory this thread has looked in; a smaller one uses the front part.
    if (countsBuffer.size() < size_t(FLayout->Texts.Count)) {
        countsBuffer.assign(size_t(FLayout->Texts.Count), 0);
        touchedBuffer.assign(size_t(FLayout->Texts.Count), 0);
    }
    uint16_t* const counts = countsBuffer.data();
    uint32_t* const touched = touchedBuffer.data();
    size_t touchedCount = 0;
    for (auto range = ranges.begin() + skipped; range != ranges.end(); ++range) {
        for (const uint32_t* at = postingTexts + range->first; at != postingTexts + range->second;
             ++at) {
            const uint32_t text = *at;
            // A text occurs once in a trigram's postings, so its count is the number of counted
            // trigrams it shares. Noting it at the first hit lets later steps visit these texts
            // alone.
            if (counts[text]++ == 0)
                touched[touchedCount++] = text;
        }
    }
    // Only those that hold enough of them; a short msgid may be within the threshold holding
    // none at all.
    thread_local std::vector<uint32_t> candidates;
    candidates.clear();
    // What a msgid of each feasible length loses to its edits and the skipped trigrams.
    thread_local std::vector<int> lost;
    const int from = std::max(0, shortest);
    lost.resize(size_t(longest - from) + 1);
    for (int other = from; other <= longest; ++other)
        lost[size_t(other - from)] = 3 * MostEdits(std::max(other, length), threshold) + skipped;
    const TTextShape* shapes = Items<TTextShape>(FBase, FLayout->Shapes);
    // Shifted so that a length is the index itself. The touched texts have lengths from shortest
    // to longest, because the ranges were cut to those.
    const int* const lostFrom = lost.data() - std::max(0, shortest);
    for (size_t at = 0; at < touchedCount; ++at) {
        const uint32_t id = touched[at];
        const TTextShape shape = shapes[id];
        // The bound holds from either side, so the larger trigram count is used. With 20 here, 24
        // there and 19 lost, a text needs a count of 5.
        if (std::max(distinct, int(shape.Grams)) - lostFrom[shape.Length] <= counts[id])
            candidates.push_back(id);
    }
    // Adds the texts that share no counted trigram, for lengths where that is still possible.
    // Those with a count were judged above and must not enter twice.
    for (int other = std::max(0, shortest); other <= longest; ++other) {
        if (sharedAtLeast(other) > 0)
            continue;
        for (uint32_t at = lengthStart[other]; at < lengthStart[other + 1]; ++at)
            if (counts[byLength[at]] == 0)
                candidates.push_back(byLength[at]);
    }
    // The likeliest come first, so a good match soon tightens the bound for the rest; the text's
    // number settles ties, which keeps the result repeatable.
    std::sort(candidates.begin(), candidates.end(), [&](uint32_t a, uint32_t b) {
        return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
    });

    // The most similar, found first among equals: once one is found, a candidate must do
    // strictly better, which bounds its edits further.
    const TEditPattern pattern(msgid);
    std::optional<uint32_t> bestText;
    uint32_t bestMessage = 0;
    // The best similarity is kept as a fraction, bestKept of bestLonger, so that rounding cannot
    // blur a comparison.
    qint64 bestKept = 0;
    qint64 bestLonger = 1;
    for (const uint32_t id : candidates) {
        const int other = Indexed(texts[id].Length);
        const int longer = std::max(other, length);
        int edits = MostEdits(longer, threshold);
        // If the best keeps 9 of 10, a candidate with a longer length of 20 may have 20 - 18 - 1 =
        // 1 edit: 19 of 20 is better, while 18 of 20 would only equal it.
        if (bestText)
            edits = int(std::min<qint64>(edits, longer - bestKept * longer / bestLonger - 1));
        // Cheap tests with the tightened bound spare the edit distance. A negative bound means
        // that this candidate cannot beat the best.
        if (edits < 0 || std::abs(other - length) > edits ||
            std::max(distinct, int(texts[id].Grams)) - 3 * edits - skipped > counts[id])
            continue;
        std::optional<uint32_t> fitting;
        const TMessageRow* messages = Items<TMessageRow>(FBase, FLayout->Messages);
        for (uint32_t at = texts[id].FirstMessage; at < texts[id].FirstMessage + texts[id].Messages;
             ++at) {
            // A message without a context takes over from an earlier one that has a context.
            if (Fits(at, plural, forms) && (!fitting || !messages[at].HasContext))
                fitting = at;
        }
        if (!fitting)
            continue;
        const QStringView candidate = Msgid(id);
        const int distance = pattern.Usable() ? pattern.Distance(candidate, edits)
                                              : BoundedEditDistance(msgid, candidate, edits);
        if (distance > edits)
            continue;
        bestText = id;
        bestMessage = *fitting;
        // Full sizes, not the capped ones, so a text above the indexed length is still scored
        // whole.
        bestLonger = std::max<qint64>(msgid.size(), candidate.size());
        bestKept = bestLonger - distance;
        // Nothing can be strictly better than an equal text.
        if (distance == 0)
            break;
    }
    // Clears just the counts that were raised. Every early return lies before the counting; one
    // added between there and here would leave counts behind for this thread's next lookup.
    for (size_t at = 0; at < touchedCount; ++at)
        counts[touched[at]] = 0;
    if (!bestText)
        return std::nullopt;
    // Rounded down: 19 of 21 kept gives 90.
    return Match(*bestText, bestMessage, int(100 * bestKept / bestLonger));
}
