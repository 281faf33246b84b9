// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary text as a source catalogue: the work list, the page's answer for every item, what
// the run keeps of it, and the destination's assembly.
//
// The first byte holds option bits: 1 only untranslated messages, 2 intelligent translation, 4
// the input is a list of messages rather than a catalogue, 8 a run script follows, 16 mark
// translations fuzzy (refused guesses written), 32 keep code and markup. A run script is a stop
// byte (0: the run ends; n: it stops before the n-th item, which and all after it get no
// answer), a count byte and that many answer bytes, one per item in order (TAnswer); an item
// beyond them, or every item without a script, gets an echo of what it sent.
//
// With QUILLBRIDGE_FUZZ_MSGFMT set, an input that GNU msgfmt -c accepts must give a destination
// it accepts too, whatever the page answered and wherever the run stopped. That costs two
// msgfmt runs an input, a few hundred times slower than the rest, so the fuzz script runs this
// mode once over the corpus the fast mode has grown.
#include "FuzzSupport.h"
#include "lines/LineList.h"
#include "lines/Utf8Lines.h"
#include "po/DestinationAssembly.h"
#include "po/KeptTranslations.h"
#include "po/PoLines.h"
#include "po/WorkList.h"
#include "text/TextCodec.h"
#include "translation/ExchangeError.h"
#include "translation/WebExchange.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
QStringList Describe(const TWorkList& workList)
{
    QStringList entries;
    for (int i = 0; i < workList.Count(); ++i) {
        if (const TTranslatableItem* item = workList.Item(i))
            entries << u"=> "_s + item->GetSourceText();
        else
            entries << workList.Line(i);
    }
    return entries;
}

// The "[digits]" texts in a text sent.
qsizetype TokenLikeTexts(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype i = text.indexOf(u'['); i >= 0; i = text.indexOf(u'[', i + 1)) {
        qsizetype j = i + 1;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9')
            ++j;
        count += j > i + 1 && j < text.size() && text[j] == u']';
    }
    return count;
}

// What the page does with an item's text (the answer byte modulo 8).
enum class TAnswer
{
    Echo,
    // In capitals, escapes and tokens aside, as a translation changes every letter.
    Capitals,
    // No answer at all: the page is down, the item given up.
    None,
    // The echo with a NUL ("\x00") in the page.
    WithNul,
    // The echo with its tokens dropped: the checks refuse it.
    TokensDropped,
    // The echo without the full stop the item added, as a page may leave it out.
    WithoutFullStop,
    // Nothing but a full stop.
    FullStopOnly,
    // The echo with a backslash and a zero as text, the PO escape of a NUL.
    WithEscapedNul,
};

struct TRunScript
{
    // The index of the first item the run does not reach, or -1.
    int StopBefore = -1;
    QByteArray Answers;

    TAnswer AnswerFor(int item) const
    {
        return item < Answers.size() ? TAnswer(static_cast<unsigned char>(Answers[item]) % 8)
                                     : TAnswer::Echo;
    }
};

// Takes a run script off the front of the input.
TRunScript TakeRunScript(const unsigned char*& data, std::size_t& size)
{
    TRunScript script;
    const unsigned stop = TakeFlags(data, size);
    script.StopBefore = stop == 0 ? -1 : int(stop) - 1;
    const std::size_t count = std::min<std::size_t>(TakeFlags(data, size), size);
    script.Answers = QByteArray(reinterpret_cast<const char*>(data), qsizetype(count));
    data += count;
    size -= count;
    return script;
}

QString Capitals(const QString& text)
{
    QString capitals = text;
    for (qsizetype i = 0; i < capitals.size(); ++i) {
        if (capitals[i] == u'\\')
            ++i;
        else if (capitals[i] == u'[')
            while (i + 1 < capitals.size() && capitals[i] != u']')
                ++i;
        else
            capitals[i] = capitals[i].toUpper();
    }
    return capitals;
}

// The text with every "[n]" and "[#n]" taken out.
QString WithoutTokens(QString text)
{
    for (qsizetype i = text.indexOf(u'['); i >= 0; i = text.indexOf(u'[', i)) {
        qsizetype j = i + 1;
        if (j < text.size() && text[j] == u'#')
            ++j;
        const qsizetype digits = j;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9')
            ++j;
        if (j > digits && j < text.size() && text[j] == u']')
            text.remove(i, j + 1 - i);
        else
            ++i;
    }
    return text;
}

// The page that carries translation, escaped as the service escapes it.
QByteArray TranslationPage(const QString& translation)
{
    QByteArray escaped;
    for (const char byte : translation.toUtf8()) {
        const auto value = static_cast<unsigned char>(byte);
        if (byte == '&')
            escaped += "&amp;";
        else if (byte == '<')
            escaped += "&lt;";
        else if (byte == '>')
            escaped += "&gt;";
        else if (byte == '"')
            escaped += "&quot;";
        else if (byte == '\'' || value < 0x20 || value == 0x7F)
            escaped += "\\x" + QByteArray::number(value, 16).rightJustified(2, '0');
        else if (byte == '\\')
            escaped += "\\\\";
        else
            escaped += byte;
    }
    return "<html><script>var TRANSLATED_TEXT='" + escaped + "';</script></html>";
}

// The page's answer to item as the script says, or nullopt when none comes.
std::optional<QByteArray> PageAnswer(const TTranslatableItem& item, TAnswer answer)
{
    const QString& sent = item.GetSourceText();
    switch (answer) {
    case TAnswer::Echo:
        return TranslationPage(sent);
    case TAnswer::Capitals:
        return TranslationPage(Capitals(sent));
    case TAnswer::None:
        return std::nullopt;
    case TAnswer::WithNul:
        return TranslationPage(sent + QChar(0) + u"X"_s);
    case TAnswer::TokensDropped:
        return TranslationPage(WithoutTokens(sent));
    case TAnswer::WithoutFullStop:
        return TranslationPage(sent.endsWith(u'.') ? sent.chopped(1) : sent);
    case TAnswer::FullStopOnly:
        return TranslationPage(u"."_s);
    case TAnswer::WithEscapedNul:
        return TranslationPage(sent + u"\\0"_s);
    }
    return std::nullopt;
}

// The run as the script says, over every item: each answer that comes goes through the
// exchange's decoding and the run's checks, then the plural entries are completed or left and,
// when asked, the filled items marked fuzzy. True when some message holds a token's text of its
// own, which the restoration replaces as it replaces the tokens (as the rules say).
bool RunScript(TWorkList& workList, const TRunScript& script, bool markFuzzy)
{
    bool tokenLike = false;
    int itemIndex = 0;
    for (int i = 0; i < workList.Count(); ++i) {
        TTranslatableItem* item = workList.Item(i);
        if (!item)
            continue;
        tokenLike =
            tokenLike || TokenLikeTexts(item->GetSourceText()) > item->Placeholders().size();
        const int index = itemIndex++;
        if (script.StopBefore >= 0 && index >= script.StopBefore)
            continue;
        const std::optional<QByteArray> page = PageAnswer(*item, script.AnswerFor(index));
        if (!page)
            continue;
        try {
            item->SetTranslation(TranslationOfAnswer(*page));
        } catch (const EExchangeError&) {
            // A failed attempt, given up: the item has no translation.
            continue;
        }
        KeepTranslation(workList, i, markFuzzy);
    }
    LeaveIncompletePluralEntries(workList);
    if (markFuzzy)
        MarkTranslatedItemsFuzzy(workList);
    return tokenLike;
}

// The form of a line that starts with `msgstr "` (-1) or `msgstr[N] "` (N, written with any
// leading zeros, as msgfmt reads it), the keyword in either case; -2 for any other line.
int MsgstrForm(QStringView line)
{
    if (!line.startsWith(u"msgstr", Qt::CaseInsensitive))
        return -2;
    if (line.sliced(6).startsWith(u" \""))
        return -1;
    const qsizetype close = line.indexOf(u"] \"");
    if (line.size() < 7 || line[6] != u'[' || close < 8)
        return -2;
    bool number = false;
    const int form = line.sliced(7, close - 7).toInt(&number);
    return number && line[7] != u'+' && line[7] != u'-' && line[7] != u' ' ? form : -2;
}

// A continuation line starts with a quote after any characters of code 32 or less.
bool IsContinuation(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i].unicode() <= 32)
        ++i;
    return i < line.size() && line[i] == u'"';
}

// The lines msgfmt reads are the lines the program reads: no U+2028 and no CR but before LF,
// which the program takes for breaks and msgfmt for characters of a string, and no backslash
// before LF, which msgfmt takes for no break at all.
bool SameLinesForMsgfmt(const QByteArray& bytes)
{
    // The input is read as UTF-8, as the program reads a file that is UTF-8: a byte that is not
    // would be kept as it is, where the program reads such a file in another encoding, and
    // msgfmt in the charset its header names.
    if (!QUtf8StringView(bytes).isValidUtf8())
        return false;
    if (bytes.contains("\xE2\x80\xA8"))
        return false;
    // msgfmt drops such a backslash anywhere, between strings too. In the destination, written
    // with CR LF, a CR follows it, and there msgfmt reads a stray backslash.
    if (bytes.contains("\\\n"))
        return false;
    for (qsizetype cr = bytes.indexOf('\r'); cr >= 0; cr = bytes.indexOf('\r', cr + 1))
        if (cr + 1 == bytes.size() || bytes[cr + 1] != '\n')
            return false;
    return true;
}

bool MsgfmtAccepts(const QByteArray& catalogue, bool quiet)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(u"input.po"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(catalogue) < 0)
        FuzzFailure("write", "the catalogue could not be written for msgfmt", __FILE__, __LINE__);
    file.close();
    QProcess msgfmt;
    if (quiet)
        msgfmt.setStandardErrorFile(QProcess::nullDevice());
    else
        msgfmt.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    msgfmt.start(u"msgfmt"_s, {u"-c"_s, u"-o"_s, u"/dev/null"_s, path});
    if (!msgfmt.waitForFinished(-1))
        FuzzFailure("msgfmt", "msgfmt did not run (scripts/setup installs gettext)", __FILE__,
                    __LINE__);
    return msgfmt.exitStatus() == QProcess::NormalExit && msgfmt.exitCode() == 0;
}
// A catalogue that msgfmt mostly accepts: each line of the input is the text of one message,
// its quotes and stray backslashes escaped, every other one marked c-format so that msgfmt
// holds the restored conversions against the message's own.
QByteArray CatalogueOfMessages(const QByteArray& input)
{
    QByteArray catalogue = "msgid \"\"\nmsgstr \"\"\n"
                           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    int index = 0;
    for (const QByteArray& text : input.split('\n')) {
        QByteArray quoted;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\\' && i + 1 < text.size() &&
                QByteArrayView("ntr\\\"").contains(text[i + 1])) {
                quoted += text.sliced(i++, 2);
            } else if (c == '\\' || c == '"') {
                quoted += '\\';
                quoted += c;
            } else if (static_cast<unsigned char>(c) >= 0x20) {
                quoted += c;
            }
        }
        if (quoted.isEmpty())
            continue;
        catalogue += '\n';
        if (index++ % 2 == 0)
            catalogue += "#, c-format\n";
        catalogue += "msgid \"" + quoted + "\"\nmsgstr \"\"\n";
    }
    return catalogue;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    static const bool withMsgfmt = std::getenv("QUILLBRIDGE_FUZZ_MSGFMT") != nullptr;
    const unsigned flags = TakeFlags(data, size);
    const bool untranslatedOnly = flags & 1;
    const bool intelligent = flags & 2;
    const bool markFuzzy = flags & 16;
    const bool keepCode = intelligent && (flags & 32);
    const TRunScript script = flags & 8 ? TakeRunScript(data, size) : TRunScript();
    // The input as a catalogue's bytes, or as the messages of a catalogue made from it.
    const QByteArray bytes =
        flags & 4 ? CatalogueOfMessages(FuzzBytes(data, size)) : FuzzBytes(data, size);

    // The source as a document loads it, and as the source editor holds it.
    TLineList source;
    source.SetText(DecodeText(bytes, TextEncoding::UTF8));
    TWorkListOptions options;
    options.UntranslatedOnly = untranslatedOnly;
    options.Intelligent = intelligent;
    options.KeepCode = keepCode;
    TWorkList workList;
    BuildWorkList(workList, ToUtf8Lines(source), options);
    TUtf8Lines editorLines;
    editorLines.SetText(QByteArray(bytes.constData(), bytes.size()));
    TWorkList fromEditor;
    BuildWorkList(fromEditor, std::move(editorLines), options);
    FUZZ_CHECK(workList.Count() == source.Count(), "an entry for every source line");
    FUZZ_CHECK(Describe(fromEditor) == Describe(workList), "the editor's lines give the same list");

    const bool tokenLike = RunScript(workList, script, markFuzzy);
    RunScript(fromEditor, script, markFuzzy);
    TLineList destination;
    TLineMap map;
    const bool savable = AssembleDestination(workList, destination, &map);
    FUZZ_CHECK(savable == !destination.IsEmpty(), "Save is enabled exactly for a text");
    FUZZ_CHECK(map.Destination(source.Count()) == destination.Count(),
               "a destination line for every source line, and the flag lines added");
    for (int i = 0; i < source.Count(); ++i) {
        const QStringView line = destination.Get(map.Destination(i));
        if (TTranslatableItem* item = workList.Item(i)) {
            const int form = workList.Place(i).Form;
            FUZZ_CHECK(MsgstrForm(source.Get(i)) == form,
                       "an item stands on a msgstr line of its form");
            if (item->GetTranslatedText().isEmpty()) {
                FUZZ_CHECK(line == source.Get(i), "an item without a translation is the source's");
                continue;
            }
            // A msgstr line, or a msgstr[N] line of a plural entry, written as it was.
            const QString keyword =
                form < 0 ? u"msgstr \""_s : u"msgstr["_s + QString::number(form) + u"] \""_s;
            FUZZ_CHECK(line.startsWith(keyword) && line.endsWith(u'"') &&
                           line.size() > keyword.size() + 1,
                       "an item with a translation writes a msgstr line that is not empty");
        } else if (line != source.Get(i)) {
            // The header's Content-Type names the encoding the destination is written in.
            const bool charsetLine =
                line.contains(u"Content-Type:") && line.contains(u"charset=UTF-8");
            const bool fuzzyLine = line.startsWith(u"#, fuzzy") && source.Get(i).startsWith(u"#,");
            FUZZ_CHECK((line == u"\"\"" && IsContinuation(source.Get(i))) || charsetLine ||
                           fuzzyLine,
                       "a pass-through line is unchanged, an old continuation emptied, the "
                       "header's charset made UTF-8, or a flag line made fuzzy");
        }
    }
    // The forms of a plural entry: all of them translated, or none.
    for (int i = 0; i < workList.Count(); ++i) {
        if (PoLines::PluralMsgstrForm(workList.SourceLine(i)) < 0)
            continue;
        int translated = 0;
        int untranslated = 0;
        int j = i;
        for (; j < workList.Count() && (PoLines::PluralMsgstrForm(workList.SourceLine(j)) >= 0 ||
                                        PoLines::IsContinuation(workList.SourceLine(j)));
             ++j)
            if (TTranslatableItem* item = workList.Item(j))
                ++(item->GetTranslatedText().isEmpty() ? untranslated : translated);
        FUZZ_CHECK(translated == 0 || untranslated == 0, "a plural entry filled whole or left");
        i = j - 1;
    }
    TLineList destinationFromEditor;
    AssembleDestination(fromEditor, destinationFromEditor);
    FUZZ_CHECK(SameLines(destinationFromEditor, destination),
               "the editor's lines give the same destination");

    if (withMsgfmt && !tokenLike && SameLinesForMsgfmt(bytes) && MsgfmtAccepts(bytes, true)) {
        static int accepted = 0;
        if (accepted++ == 0)
            std::atexit([] { std::fprintf(stderr, "msgfmt -c: %d inputs accepted\n", accepted); });
        const QByteArray written = EncodeText(destination.GetText(), TextEncoding::UTF8);
        if (!MsgfmtAccepts(written, false)) {
            std::fwrite(written.constData(), 1, std::size_t(written.size()), stderr);
            FuzzFailure("msgfmt", "msgfmt -c rejects the destination of a catalogue it accepts",
                        __FILE__, __LINE__);
        }
    }
    return 0;
}
