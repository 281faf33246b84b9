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

// Every item answered with the very text it sends; true when some message holds a "[", whose
// token-like text the restoration may replace as it replaces the tokens.
bool EchoEveryItem(TWorkList& workList)
{
    bool bracket = false;
    for (int i = 0; i < workList.Count(); ++i) {
        if (TTranslatableItem* item = workList.Item(i)) {
            item->SetTranslation(item->GetSourceText());
            bracket = bracket || item->GetSourceText().contains(u'[');
        }
    }
    return bracket;
}

bool IsContinuation(QStringView line)
{
    return line.trimmed().startsWith(u'"');
}

bool MsgfmtAccepts(const QByteArray& catalogue)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(u"input.po"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(catalogue) < 0)
        FuzzFailure("write", "the catalogue could not be written for msgfmt", __FILE__, __LINE__);
    file.close();
    QProcess msgfmt;
    msgfmt.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    msgfmt.start(u"msgfmt"_s, {u"-c"_s, u"-o"_s, u"/dev/null"_s, path});
    if (!msgfmt.waitForFinished(-1))
        FuzzFailure("msgfmt", "msgfmt did not run (scripts/setup installs gettext)", __FILE__,
                    __LINE__);
    return msgfmt.exitStatus() == QProcess::NormalExit && msgfmt.exitCode() == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    static const bool withMsgfmt = std::getenv("QUILLBRIDGE_FUZZ_MSGFMT") != nullptr;
    const unsigned flags = TakeFlags(data, size);
    const bool untranslatedOnly = flags & 1;
    const bool intelligent = flags & 2;
    const QByteArray bytes = FuzzBytes(data, size);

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

    const bool bracket = EchoEveryItem(workList);
    EchoEveryItem(fromEditor);
    TLineList destination;
    const bool savable = AssembleDestination(workList, destination);
    FUZZ_CHECK(savable == !destination.IsEmpty(), "Save is enabled exactly for a text");
    FUZZ_CHECK(destination.Count() == source.Count(), "a destination line for every source line");
    for (int i = 0; i < source.Count(); ++i) {
        const QStringView line = destination.Get(i);
        if (workList.Item(i)) {
            FUZZ_CHECK(source.Get(i).left(7).compare(u"msgstr ", Qt::CaseInsensitive) == 0,
                       "an item stands on a msgstr line");
            FUZZ_CHECK(line.startsWith(u"msgstr \"") && line.endsWith(u'"') && line.size() >= 9,
                       "an item writes a msgstr line");
        } else if (line != source.Get(i)) {
            FUZZ_CHECK(line == u"\"\"" && IsContinuation(source.Get(i)),
                       "a pass-through line is unchanged, or an old continuation emptied");
        }
    }
    TLineList destinationFromEditor;
    AssembleDestination(fromEditor, destinationFromEditor);
    FUZZ_CHECK(destinationFromEditor.Lines() == destination.Lines(),
               "the editor's lines give the same destination");

    if (withMsgfmt && !bracket && MsgfmtAccepts(bytes)) {
        const QByteArray written = EncodeText(destination.GetText(), TextEncoding::UTF8);
        if (!MsgfmtAccepts(written)) {
            std::fwrite(written.constData(), 1, std::size_t(written.size()), stderr);
            FuzzFailure("msgfmt", "msgfmt -c rejects the destination of a catalogue it accepts",
                        __FILE__, __LINE__);
        }
    }
    return 0;
}
