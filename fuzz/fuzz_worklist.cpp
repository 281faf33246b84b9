// Arbitrary text as a source catalogue: the work list, an echoing translation of every item and
// the destination's assembly.
//
// With QUILLBRIDGE_FUZZ_MSGFMT set, an input that GNU msgfmt -c accepts must give a destination
// it accepts too. That costs two msgfmt runs an input, a few hundred times slower than the rest,
// so the fuzz script runs this mode once over the corpus the fast mode has grown.
#include "FuzzSupport.h"
#include "lines/LineList.h"
#include "lines/Utf8Lines.h"
#include "po/DestinationAssembly.h"
#include "po/WorkList.h"
#include "text/TextCodec.h"

#include <cstdlib>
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

// Every item answered with the very text it sends; true when some message holds a token's text
// of its own, which the restoration replaces as it replaces the tokens (as the rules say).
bool EchoEveryItem(TWorkList& workList)
{
    bool tokenLike = false;
    for (int i = 0; i < workList.Count(); ++i) {
        if (TTranslatableItem* item = workList.Item(i)) {
            item->SetTranslation(item->GetSourceText());
            tokenLike =
                tokenLike || TokenLikeTexts(item->GetSourceText()) > item->Placeholders().size();
        }
    }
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
    // The input as a catalogue's bytes, or as the messages of a catalogue made from it.
    const QByteArray bytes =
        flags & 4 ? CatalogueOfMessages(FuzzBytes(data, size)) : FuzzBytes(data, size);

    // The source as a document loads it, and as the source editor holds it.
    TLineList source;
    source.SetText(DecodeText(bytes, TextEncoding::UTF8));
    TWorkList workList;
    BuildWorkList(workList, source, untranslatedOnly, intelligent);
    TUtf8Lines editorLines;
    editorLines.SetText(QByteArray(bytes.constData(), bytes.size()));
    TWorkList fromEditor;
    BuildWorkList(fromEditor, std::move(editorLines), untranslatedOnly, intelligent);
    FUZZ_CHECK(workList.Count() == source.Count(), "an entry for every source line");
    FUZZ_CHECK(Describe(fromEditor) == Describe(workList), "the editor's lines give the same list");

    const bool tokenLike = EchoEveryItem(workList);
    EchoEveryItem(fromEditor);
    TLineList destination;
    const bool savable = AssembleDestination(workList, destination);
    FUZZ_CHECK(savable == !destination.IsEmpty(), "Save is enabled exactly for a text");
    FUZZ_CHECK(destination.Count() == source.Count(), "a destination line for every source line");
    for (int i = 0; i < source.Count(); ++i) {
        const QStringView line = destination.Get(i);
        if (workList.Item(i)) {
            // A msgstr line, or a msgstr[N] line of a plural entry, written as it was.
            const int form = workList.Place(i).Form;
            const QString keyword =
                form < 0 ? u"msgstr \""_s : u"msgstr["_s + QString::number(form) + u"] \""_s;
            FUZZ_CHECK(MsgstrForm(source.Get(i)) == form,
                       "an item stands on a msgstr line of its form");
            FUZZ_CHECK(line.startsWith(keyword) && line.endsWith(u'"') &&
                           line.size() >= keyword.size() + 1,
                       "an item writes a msgstr line");
        } else if (line != source.Get(i)) {
            // The header's Content-Type names the encoding the destination is written in.
            const bool charsetLine =
                line.contains(u"Content-Type:") && line.contains(u"charset=UTF-8");
            FUZZ_CHECK((line == u"\"\"" && IsContinuation(source.Get(i))) || charsetLine,
                       "a pass-through line is unchanged, an old continuation emptied, or the "
                       "header's charset made UTF-8");
        }
    }
    TLineList destinationFromEditor;
    AssembleDestination(fromEditor, destinationFromEditor);
    FUZZ_CHECK(destinationFromEditor.Lines() == destination.Lines(),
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
