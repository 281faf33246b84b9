// SPDX-License-Identifier: GPL-3.0-or-later
#include "translation/MemoryFill.h"

#include "po/DestinationAssembly.h"
#include "po/ItemEntries.h"
#include "po/TranslationChecks.h"

#include <atomic>
#include <thread>

namespace {
// A string as written in the source, as the compiled catalogue holds it.
QString Unescaped(const QString& written)
{
    return QString::fromUtf8(PoUnescaped(written));
}

void AppendPreviousString(QByteArray& lines, const QByteArray& keyword, const QString& text)
{
    // The break goes before each piece but the first, so the finished lines end without one.
    if (!lines.isEmpty())
        lines += '\n';
    const QString written = PoEscaped(text);
    // A text of several lines is written a line of its own each, after an empty first string.
    const qsizetype breakAt = written.indexOf(u"\\n");
    // No line break, or the first one at the very end, fits on one line: "Done\n" is not split.
    if (breakAt < 0 || breakAt + 2 == written.size()) {
        lines += "#| " + keyword + " \"" + written.toUtf8() + '"';
        return;
    }
    lines += "#| " + keyword + " \"\"";
    qsizetype from = 0;
    // Each piece keeps its own break: "one\ntwo" gives "one\n" and then "two". A text that ends in
    // a break gives no empty last piece, as from has then reached the size.
    while (from < written.size()) {
        const qsizetype end = written.indexOf(u"\\n", from);
        const qsizetype next = end < 0 ? written.size() : end + 2;
        lines += "\n#| \"" + QStringView(written).sliced(from, next - from).toUtf8() + '"';
        from = next;
    }
}
} // namespace

QByteArray PreviousMessageLines(const TMemoryEntry& message)
{
    QByteArray lines;
    // A context that is present but empty still gets its msgctxt line; only an absent one gets
    // none.
    if (message.Context)
        AppendPreviousString(lines, "msgctxt", *message.Context);
    AppendPreviousString(lines, "msgid", message.Msgid);
    if (!message.MsgidPlural.isEmpty())
        AppendPreviousString(lines, "msgid_plural", message.MsgidPlural);
    return lines;
}

namespace {
struct TFound
{
    // Empty when neither search found a message; Near may be true even then, so Match is tested
    // first.
    std::optional<TMemoryMatch> Match;
    bool Near = false;
};

// The matches of every entry, looked up on every core: a near search compares the msgid with
// many of the memory's, and the lookups are independent of each other.
std::vector<TFound> FindMatches(const std::vector<TItemEntry>& entries, const TMemoryLookup& memory,
                                int nearThreshold)
{
    // Sized before the threads start: each writes only the slots it has claimed, so the results
    // need no lock and keep the order of entries.
    std::vector<TFound> found(entries.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // fetch_add hands out each index once, so a thread held up by slow near searches doesn't
        // hold back the others.
        for (std::size_t at; (at = next.fetch_add(1)) < entries.size();) {
            const TItemEntry& entry = entries[at];
            const std::optional<QString> context =
                entry.Context ? std::optional<QString>(Unescaped(*entry.Context)) : std::nullopt;
            const QString msgid = Unescaped(entry.Msgid);
            const QString plural = Unescaped(entry.MsgidPlural);
            TFound& result = found[at];
            result.Match = memory.Exact(context, msgid, plural, entry.Forms);
            // A threshold of 100 or more turns the near search off.
            result.Near = !result.Match && nearThreshold < 100;
            if (result.Near)
                result.Match = memory.Near(msgid, plural, entry.Forms, nearThreshold);
        }
    };
    // hardware_concurrency may return 0, and cores - 1 would then wrap round to a huge number.
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    // One helper for each 64 entries, up to one less than the cores: 200 entries on 8 cores get 3
    // helpers, and fewer than 64 get none.
    const std::size_t helpers = std::min<std::size_t>(cores - 1, entries.size() / 64);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t k = 0; k < helpers; ++k)
        threads.emplace_back(work);
    work();
    // The threads use locals of this function by reference, so all must have ended before it
    // returns.
    for (std::thread& thread : threads)
        thread.join();
    return found;
}
} // namespace

TMemoryFill FillFromMemory(TWorkList& workList, TMemoryLookup& memory, int nearThreshold)
{
    TMemoryFill fill;
    if (memory.Count() == 0)
        return fill;
    const std::vector<TItemEntry> entries = ItemEntries(workList);
    QStringList msgids;
    msgids.reserve(qsizetype(entries.size()));
    for (const TItemEntry& entry : entries)
        msgids.append(Unescaped(entry.Msgid));
    // Must come before FindMatches, whose threads share the memory and only read it through a
    // const reference.
    memory.Prepare(msgids, nearThreshold);
    const std::vector<TFound> found = FindMatches(entries, memory, nearThreshold);
    std::vector<QString> texts;
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const TItemEntry& entry = entries[at];
        const std::optional<TMemoryMatch>& match = found[at].Match;
        const bool near = found[at].Near;
        if (!match)
            continue;

        // The accepted texts wait here until every form has passed; nothing is written to the work
        // list before that.
        texts.clear();
        TCheckFailure refused = TCheckFailure::None;
        QString detail;
        for (const int index : entry.Items) {
            const int form = std::max(0, workList.Place(index).Form);
            // The match may have fewer forms than the entry: with two recalled forms, an item of
            // form 2 refuses the whole entry.
            if (form >= match->Entry.Forms.size()) {
                refused = TCheckFailure::Empty;
                break;
            }
            TCheckedTranslation checked = CheckRecalledTranslation(
                *workList.Item(index), workList.Message(index), workList.FormatFlags(index),
                PoEscaped(match->Entry.Forms[form]), !near);
            if (!checked.Accepted()) {
                refused = checked.Failure;
                detail = std::move(checked.Detail);
                break;
            }
            texts.push_back(std::move(checked.Text));
        }
        if (refused != TCheckFailure::None) {
            // Every item gets the refusal, also those whose own form passed: a three-form entry
            // that fails at its second adds 3 to Refused.
            for (const int index : entry.Items) {
                workList.SetOrigin(index, {TItemSource::None, 0, refused});
                if (!detail.isEmpty())
                    workList.SetNote(index, {0, detail});
            }
            fill.Refused += int(entry.Items.size());
            continue;
        }

        const TItemOrigin origin{near ? TItemSource::MemoryNear : TItemSource::MemoryExact,
                                 std::uint8_t(match->Similarity), TCheckFailure::None};
        const QByteArray previous = near ? PreviousMessageLines(match->Entry) : QByteArray();
        // Without a refusal each item has pushed one text, so texts[k] belongs to entry.Items[k].
        for (std::size_t k = 0; k < entry.Items.size(); ++k) {
            const int index = entry.Items[k];
            workList.Item(index)->SetRestoredTranslation(texts[k]);
            workList.SetOrigin(index, origin);
            // A near match is a draft of another message, and sources that disagree leave the
            // choice to the translator: both are marked for review.
            if (near || match->Disagreeing)
                workList.SetFuzzy(index, true);
            if (near)
                workList.SetPreviousLines(index, previous);
            fill.Filled.push_back(index);
        }
        (near ? fill.Near : fill.Exact) += int(entry.Items.size());
    }
    return fill;
}

QString MemoryEntryKey(const TMemoryEntry& entry)
{
    // The leading 1 or 0 keeps an empty context apart from none.
    QString key = entry.Context ? u'1' + *entry.Context : QStringLiteral("0");
    // The separator before the plural stands even when the plural is empty, so a form can't be
    // mistaken for it.
    key += u'\x04' + entry.Msgid + u'\0' + entry.MsgidPlural;
    for (const QString& form : entry.Forms)
        key += u'\0' + form;
    return key;
}

QSet<QString> MachineTranslatedEntries(const TWorkList& workList)
{
    QSet<QString> keys;
    for (const TItemEntry& entry : ItemEntries(workList)) {
        TMemoryEntry made;
        bool machine = false;
        for (const int index : entry.Items) {
            const TItemSource source = workList.Origin(index).Source;
            // One form made by the engine or pseudo-localised is enough to count the whole entry;
            // forms filled from the memory alone don't.
            machine = machine || source == TItemSource::Engine || source == TItemSource::Pseudo;
            made.Forms << Unescaped(workList.Item(index)->Translation());
        }
        if (!machine)
            continue;
        // Unescaped like the msgid and forms, because keys match only when both sides are built
        // from the same kind of text.
        made.Context =
            entry.Context ? std::optional<QString>(Unescaped(*entry.Context)) : std::nullopt;
        made.Msgid = Unescaped(entry.Msgid);
        made.MsgidPlural = Unescaped(entry.MsgidPlural);
        keys.insert(MemoryEntryKey(made));
    }
    return keys;
}
