#include "memory/MemoryLookup.h"

#include "base/HugePages.h"
#include "memory/Similarity.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace {

uint64_t Key(const char16_t* units)
{
    return uint64_t(units[0]) << 32 | uint64_t(units[1]) << 16 | uint64_t(units[2]);
}

// The trigrams of a text, sorted, each with how many times it occurs.
void Trigrams(QStringView text, std::vector<std::pair<uint64_t, uint16_t>>& out)
{
    thread_local std::vector<uint64_t> keys;
    keys.clear();
    const char16_t* units = text.utf16();
    for (qsizetype at = 0; at + 2 < text.size(); ++at)
        keys.push_back(Key(units + at));
    std::sort(keys.begin(), keys.end());
    out.clear();
    for (size_t at = 0; at < keys.size();) {
        size_t end = at + 1;
        while (end < keys.size() && keys[end] == keys[at])
            ++end;
        out.emplace_back(keys[at], uint16_t(std::min<size_t>(end - at, 0xffff)));
        at = end;
    }
}

// The trigrams two strings of lengths a and b must share if they are at most edits apart (the
// q-gram lemma: an edit touches at most three trigrams).
int SharedAtLeast(int a, int b, int edits)
{
    return std::max(a, b) - 2 - 3 * edits;
}

// No trigram has this key: its first unit would be above U+FFFF.
constexpr uint64_t EmptyKey = ~uint64_t(0);
constexpr uint32_t NoGram = ~uint32_t(0);

uint64_t Spread(uint64_t key)
{
    return (key * 0x9e3779b97f4a7c15ULL) >> 20;
}

// Texts longer than this are measured whole but indexed at this length.
constexpr int LongestIndexed = 0xffff;

} // namespace

void TLoadedLookup::Add(const std::optional<QString>& context, const QString& msgid,
                        const QString& msgidPlural, const QByteArray& forms, int formCount,
                        bool saved, int languageRank, const QString& source)
{
    ++FRecords;
    auto found = FByMsgid.constFind(msgid);
    if (found == FByMsgid.constEnd()) {
        found = FByMsgid.insert(msgid, uint32_t(FTexts.size()));
        FTexts.push_back({msgid, {}});
    }
    TText& text = FTexts[*found];
    auto message = std::find_if(text.Messages.begin(), text.Messages.end(), [&](const TMessage& m) {
        return m.Context == context && m.MsgidPlural == msgidPlural && m.FormCount == formCount;
    });
    if (message == text.Messages.end()) {
        text.Messages.push_back({context, msgidPlural, formCount, {}});
        message = text.Messages.end() - 1;
    }
    auto translation = std::find_if(message->Translations.begin(), message->Translations.end(),
                                    [&](const TTranslation& t) { return t.Forms == forms; });
    if (translation == message->Translations.end()) {
        message->Translations.push_back({forms, 0, saved, languageRank, source});
        translation = message->Translations.end() - 1;
    }
    ++translation->Count;
    // The source shown is the best one that gave this translation.
    if ((saved && !translation->Saved) ||
        (saved == translation->Saved && languageRank < translation->LanguageRank))
        translation->Source = source;
    translation->Saved = translation->Saved || saved;
    translation->LanguageRank = std::min(translation->LanguageRank, languageRank);
}

void TLoadedLookup::Index()
{
    int longest = 0;
    for (const TText& text : FTexts)
        longest = std::max(longest, int(std::min<qsizetype>(text.Msgid.size(), LongestIndexed)));
    FLengthStart.assign(size_t(longest) + 2, 0);
    for (const TText& text : FTexts)
        ++FLengthStart[size_t(std::min<qsizetype>(text.Msgid.size(), LongestIndexed)) + 1];
    for (size_t length = 1; length < FLengthStart.size(); ++length)
        FLengthStart[length] += FLengthStart[length - 1];
    FByLength.resize(FTexts.size());
    std::vector<uint32_t> next(FLengthStart.begin(), FLengthStart.end() - 1);
    for (uint32_t id = 0; id < FTexts.size(); ++id)
        FByLength[next[size_t(std::min<qsizetype>(FTexts[id].Msgid.size(), LongestIndexed))]++] =
            id;

    // Each text's trigrams numbered, then the postings laid out trigram by trigram; texts are
    // taken in length order, so each trigram's postings are sorted by length.
    size_t capacity = 1024;
    while (capacity < FTexts.size() * 4)
        capacity *= 2;
    FGramKeys.assign(capacity, EmptyKey);
    FGramNumbers.assign(capacity, 0);
    FPostingStart.clear();
    // A trigram that occurs twice in a text is posted twice: the counts of a query may then
    // exceed what both share, which admits more candidates but never loses one.
    std::vector<uint32_t> numbered;
    std::vector<uint32_t> textEnds;
    // Tens of megabytes touched once: huge pages spare most of their page faults.
    numbered.reserve(FTexts.size() * 40);
    AdviseHugePages(numbered.data(), numbered.capacity() * sizeof(uint32_t));
    textEnds.reserve(FTexts.size());
    for (const uint32_t id : FByLength) {
        const QString& msgid = FTexts[id].Msgid;
        const char16_t* units = reinterpret_cast<const char16_t*>(msgid.constData());
        for (qsizetype at = 0; at + 2 < msgid.size(); ++at) {
            const uint32_t gram = AddGram(Key(units + at));
            ++FPostingStart[gram + 1];
            numbered.push_back(gram);
        }
        textEnds.push_back(uint32_t(numbered.size()));
    }
    for (size_t gram = 1; gram < FPostingStart.size(); ++gram)
        FPostingStart[gram] += FPostingStart[gram - 1];
    FPostings.clear();
    FPostings.reserve(numbered.size());
    AdviseHugePages(FPostings.data(), FPostings.capacity() * sizeof(TPosting));
    FPostings.resize(numbered.size());
    std::vector<uint32_t> fill(FPostingStart.begin(), FPostingStart.end());
    size_t from = 0;
    for (size_t at = 0; at < FByLength.size(); ++at) {
        const uint32_t id = FByLength[at];
        const auto length = uint16_t(std::min<qsizetype>(FTexts[id].Msgid.size(), LongestIndexed));
        for (; from < textEnds[at]; ++from)
            FPostings[fill[numbered[from]]++] = {id, length, 1};
    }
    if (FPostingStart.empty())
        FPostingStart.push_back(0);
    FCounts.assign(FTexts.size(), 0);
}

uint32_t TLoadedLookup::AddGram(uint64_t key)
{
    const size_t mask = FGramKeys.size() - 1;
    for (size_t slot = Spread(key) & mask;; slot = (slot + 1) & mask) {
        if (FGramKeys[slot] == key)
            return FGramNumbers[slot];
        if (FGramKeys[slot] == EmptyKey) {
            // Grows at half full, so that a probe stays short.
            if (FPostingStart.size() * 2 > FGramKeys.size()) {
                std::vector<uint64_t> keys(FGramKeys.size() * 2, EmptyKey);
                std::vector<uint32_t> numbers(keys.size(), 0);
                const size_t wider = keys.size() - 1;
                for (size_t old = 0; old < FGramKeys.size(); ++old) {
                    if (FGramKeys[old] == EmptyKey)
                        continue;
                    size_t to = Spread(FGramKeys[old]) & wider;
                    while (keys[to] != EmptyKey)
                        to = (to + 1) & wider;
                    keys[to] = FGramKeys[old];
                    numbers[to] = FGramNumbers[old];
                }
                FGramKeys.swap(keys);
                FGramNumbers.swap(numbers);
                return AddGram(key);
            }
            if (FPostingStart.empty())
                FPostingStart.push_back(0);
            FGramKeys[slot] = key;
            FGramNumbers[slot] = uint32_t(FPostingStart.size() - 1);
            FPostingStart.push_back(0);
            return FGramNumbers[slot];
        }
    }
}

uint32_t TLoadedLookup::FindGram(uint64_t key) const
{
    if (FGramKeys.empty())
        return NoGram;
    const size_t mask = FGramKeys.size() - 1;
    for (size_t slot = Spread(key) & mask;; slot = (slot + 1) & mask) {
        if (FGramKeys[slot] == key)
            return FGramNumbers[slot];
        if (FGramKeys[slot] == EmptyKey)
            return NoGram;
    }
}

bool TLoadedLookup::Fits(const TMessage& message, bool plural, int forms)
{
    return message.MsgidPlural.isEmpty() != plural && message.FormCount == forms;
}

TMemoryMatch TLoadedLookup::Match(const TText& text, const TMessage& message, int similarity) const
{
    // A translator's own first, then the language asked for before its base, then the most
    // frequent; the first read among equals.
    const TTranslation* best = &message.Translations.front();
    for (const TTranslation& translation : message.Translations) {
        const auto rank = [](const TTranslation& t) {
            return std::tuple(t.Saved, -t.LanguageRank, t.Count);
        };
        if (rank(translation) > rank(*best))
            best = &translation;
    }
    TMemoryMatch match;
    QStringList forms;
    for (qsizetype at = 0; at < best->Forms.size();) {
        qsizetype end = best->Forms.indexOf('\0', at);
        if (end < 0)
            end = best->Forms.size();
        forms.append(QString::fromUtf8(best->Forms.constData() + at, end - at));
        at = end + 1;
    }
    match.Entry = {message.Context, text.Msgid, message.MsgidPlural, forms};
    match.Similarity = similarity;
    match.Disagreeing = message.Translations.size() > 1;
    match.Saved = best->Saved;
    match.Source = best->Source;
    return match;
}

std::optional<TMemoryMatch> TLoadedLookup::Exact(const std::optional<QString>& context,
                                                 const QString& msgid, const QString& msgidPlural,
                                                 int forms) const
{
    const auto found = FByMsgid.constFind(msgid);
    if (found == FByMsgid.constEnd())
        return std::nullopt;
    const TText& text = FTexts[*found];
    const TMessage* without = nullptr;
    for (const TMessage& message : text.Messages) {
        if (message.MsgidPlural != msgidPlural || message.FormCount != forms)
            continue;
        if (message.Context == context)
            return Match(text, message, 100);
        if (!message.Context)
            without = &message;
    }
    if (without)
        return Match(text, *without, 100);
    return std::nullopt;
}

std::optional<TMemoryMatch> TLoadedLookup::Near(const QString& msgid, const QString& msgidPlural,
                                                int forms, int threshold) const
{
    threshold = std::clamp(threshold, 1, 100);
    const int length = int(std::min<qsizetype>(msgid.size(), LongestIndexed));
    if (length == 0 || FTexts.empty())
        return std::nullopt;
    const bool plural = !msgidPlural.isEmpty();
    // Within the threshold, the lengths differ by no more than the edits allowed.
    const int shortest = length - MostEdits(length, threshold);
    const int longest =
        std::min(int(FLengthStart.size()) - 2, int(qint64(length) * 100 / threshold));
    if (shortest > longest)
        return std::nullopt;
    const auto inWindow = [&](int other) {
        return std::abs(other - length) <= MostEdits(std::max(other, length), threshold);
    };

    // Shared trigrams (as many as both hold) of every msgid of a feasible length.
    std::vector<std::pair<uint64_t, uint16_t>> grams;
    Trigrams(msgid, grams);
    FTouched.clear();
    for (const auto& [key, count] : grams) {
        const uint32_t gram = FindGram(key);
        if (gram == NoGram)
            continue;
        const TPosting* const end = FPostings.data() + FPostingStart[gram + 1];
        const TPosting* at =
            std::lower_bound(FPostings.data() + FPostingStart[gram], end, shortest,
                             [](const TPosting& p, int l) { return p.Length < l; });
        for (; at != end && at->Length <= longest; ++at) {
            uint16_t& shared = FCounts[at->Text];
            if (shared == 0)
                FTouched.push_back(at->Text);
            shared = uint16_t(std::min(0xffff, shared + std::min(count, at->Count)));
        }
    }
    // Only those that share enough trigrams to be within the threshold; a short msgid may be
    // within it sharing none at all.
    thread_local std::vector<uint32_t> candidates;
    candidates.clear();
    for (const uint32_t id : FTouched) {
        const int other = int(std::min<qsizetype>(FTexts[id].Msgid.size(), LongestIndexed));
        if (SharedAtLeast(other, length, MostEdits(std::max(other, length), threshold)) <=
            FCounts[id])
            candidates.push_back(id);
    }
    for (int other = std::max(0, shortest); other <= longest; ++other) {
        const int longer = std::max(other, length);
        if (SharedAtLeast(other, length, MostEdits(longer, threshold)) > 0)
            continue;
        for (uint32_t at = FLengthStart[size_t(other)]; at < FLengthStart[size_t(other) + 1]; ++at)
            if (FCounts[FByLength[at]] == 0)
                candidates.push_back(FByLength[at]);
    }
    std::sort(candidates.begin(), candidates.end(), [&](uint32_t a, uint32_t b) {
        return FCounts[a] != FCounts[b] ? FCounts[a] > FCounts[b] : a < b;
    });

    // The most similar, found first among equals: once one is found, a candidate must do
    // strictly better, which bounds its edits further.
    const TText* bestText = nullptr;
    const TMessage* bestMessage = nullptr;
    qint64 bestKept = 0;
    qint64 bestLonger = 1;
    for (const uint32_t id : candidates) {
        const TText& text = FTexts[id];
        const int other = int(std::min<qsizetype>(text.Msgid.size(), LongestIndexed));
        const int longer = std::max(other, length);
        int edits = MostEdits(longer, threshold);
        if (bestText)
            edits = std::min<qint64>(edits, longer - bestKept * longer / bestLonger - 1);
        if (edits < 0 || !inWindow(other) || std::abs(other - length) > edits ||
            SharedAtLeast(other, length, edits) > FCounts[id])
            continue;
        const TMessage* fitting = nullptr;
        for (const TMessage& message : text.Messages) {
            if (Fits(message, plural, forms) && (!fitting || !message.Context))
                fitting = &message;
        }
        if (!fitting)
            continue;
        const int distance = BoundedEditDistance(msgid, text.Msgid, edits);
        if (distance > edits)
            continue;
        bestText = &text;
        bestMessage = fitting;
        bestLonger = std::max(msgid.size(), text.Msgid.size());
        bestKept = bestLonger - distance;
        if (distance == 0)
            break;
    }
    for (const uint32_t id : FTouched)
        FCounts[id] = 0;
    if (!bestText)
        return std::nullopt;
    return Match(*bestText, *bestMessage, int(100 * bestKept / bestLonger));
}
