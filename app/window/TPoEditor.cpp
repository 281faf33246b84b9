// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/TPoEditor.h"

#include "base/HugePages.h"
#include "files/DocumentFile.h"
#include "window/TPoLexer.h"

#include <cstring>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <QScreen>

namespace {

constexpr int TextPixels = 13;
constexpr int GutterPixels = 11;

} // namespace

QString TPoEditor::MonospaceFamily()
{
    // Liberation Mono has Courier New's metrics, so columns line up as they would there.
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                                  QStringLiteral("DejaVu Sans Mono")}) {
        if (installed.contains(family))
            return family;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QFont TPoEditor::MonospaceFont(int pixels)
{
    // Scintilla sizes its styles in points only, so the pixel height is converted at the
    // screen's resolution.
    qreal dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    QFont font(MonospaceFamily());
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(pixels * 72.0 / dpi);
    return font;
}

TPoEditor::TPoEditor(QWidget* parent) : QsciScintilla(parent)
{
    setUtf8(true);
    // The lines are joined with LF in the editor whatever the file used; the file's own style
    // is kept in FLineBreakStyle, so a save writes the breaks the file had.
    setEolMode(EolUnix);
    setEolVisibility(false);
    setEdgeMode(EdgeNone);
    setIndentationsUseTabs(true);
    setWrapMode(WrapNone);

    const QFont textFont = MonospaceFont(TextPixels);
    setFont(textFont);
    FLexer = new TPoLexer(textFont, this);
    setLexer(FLexer);

    setMarginsFont(MonospaceFont(GutterPixels));
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    connect(this, &QsciScintilla::linesChanged, this, &TPoEditor::UpdateGutter);
    connect(this, &QsciScintillaBase::SCN_ZOOM, this, &TPoEditor::UpdateGutter);
    UpdateGutter();
    UnbindCaseKeys();
}

void TPoEditor::UnbindCaseKeys()
{
    // The editor's own key map lowercases the selection with Ctrl+U and uppercases it with
    // Ctrl+Shift+U: one stray key turns a format directive such as %<PRIuMAX> into one that
    // msgfmt -c rejects. Both keys stay free; every other key keeps its command.
    for (const int key :
         {(Qt::CTRL | Qt::Key_U).toCombined(), (Qt::CTRL | Qt::SHIFT | Qt::Key_U).toCombined()})
        Unbind(key);
}

void TPoEditor::FreeKeys(const QList<QKeySequence>& keys)
{
    for (const QKeySequence& key : keys)
        if (!key.isEmpty())
            Unbind(key[0].toCombined());
}

void TPoEditor::Unbind(int key)
{
    // The command set both feeds Scintilla's key map and tells which keys the editor claims
    // before the window's shortcuts.
    while (QsciCommand* command = standardCommands()->boundTo(key)) {
        if (command->key() == key)
            command->setKey(0);
        if (command->alternateKey() == key)
            command->setAlternateKey(0);
    }
}

void TPoEditor::UpdateGutter()
{
    int digits = 1;
    for (int count = lines(); count >= 10; count /= 10)
        ++digits;
    digits = std::max(digits, 2);
    // The zoom adds points to every font of the editor, the line numbers' too.
    const int zoom = int(SendScintilla(SCI_GETZOOM));
    if (digits == FGutterDigits && zoom == FGutterZoom)
        return;
    FGutterDigits = digits;
    FGutterZoom = zoom;
    QFont font = MonospaceFont(GutterPixels);
    if (zoom != 0)
        font.setPointSizeF(std::max(font.pointSizeF() + zoom, 2.0));
    const QFontMetrics metrics(font);
    setMarginWidth(0, metrics.horizontalAdvance(QString(digits, u'9')) + 6);
}

namespace {
// The text goes into the editor in pieces of about this many bytes.
constexpr qsizetype WriteBufferSize = 1 << 20;
constexpr qsizetype AllocationSlack = 4096;

// About the UTF-8 size of lines joined with LF, for reserving the editor's room at once: exact
// but for lone surrogates.
qsizetype Utf8Estimate(const TLineList& lines)
{
    qsizetype bytes = lines.Count();
    for (int i = 0; i < lines.Count(); ++i)
        for (QChar c : lines.Get(i)) {
            const char16_t u = c.unicode();
            // A surrogate pair is four bytes, two for each half.
            bytes += 1 + (u >= 0x80) + (u >= 0x800) - (u >= 0xD800 && u <= 0xDFFF);
        }
    return bytes;
}
} // namespace

TPoEditor::TLineWriter::TLineWriter(TPoEditor& editor, LineBreakStyle style) : FEditor(editor)
{
    FEditor.FLineBreakStyle = style;
    // Without modification events Scintilla does not turn every piece of text into a QString
    // for its listeners, and nothing is recorded for undo.
    FEditor.SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    FEventMask = FEditor.SendScintilla(SCI_GETMODEVENTMASK);
    FEditor.SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    FEditor.SendScintilla(SCI_CLEARALL);
    FBuffer.reserve(WriteBufferSize + 1024);
}

TPoEditor::TLineWriter::~TLineWriter()
{
    Flush();
    FEditor.SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(FEventMask));
    FEditor.UpdateGutter();
    FEditor.SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    FEditor.SendScintilla(SCI_EMPTYUNDOBUFFER);
    FEditor.SendScintilla(SCI_SETSAVEPOINT);
    FEditor.SendScintilla(SCI_GOTOPOS, 0UL);
    FEditor.SendScintilla(SCI_SETFIRSTVISIBLELINE, 0UL);
    FEditor.SendScintilla(SCI_SETXOFFSET, 0UL);
    emit FEditor.TextReplaced();
}

void TPoEditor::TLineWriter::Clear()
{
    FBuffer.clear();
    FFirstLine = true;
    FEditor.SendScintilla(SCI_CLEARALL);
}

void TPoEditor::TLineWriter::Expect(qsizetype units, qsizetype count)
{
    Allocate(units + count);
}

void TPoEditor::TLineWriter::Allocate(qsizetype bytes)
{
    // Room for the whole text at once: growing piece by piece would copy the editor's text and
    // styles again and again, holding two copies at each step. A little more is left, so that
    // reading the text (which wants one byte beyond it) or the first edits do not grow it.
    const long length = FEditor.SendScintilla(SCI_GETLENGTH);
    FEditor.SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(length + FBuffer.size() + bytes +
                                                                   AllocationSlack));
}

void TPoEditor::TLineWriter::Add(QStringView line)
{
    // Bytes of the file that were not UTF-8 go back into the editor as the same bytes, so
    // saving the source writes them unchanged.
    StartLine();
    AppendUtf8Encoded(FBuffer, line, TEscapedBytes::Restore);
    if (FBuffer.size() >= WriteBufferSize)
        Flush();
}

void TPoEditor::TLineWriter::AddUtf8(QByteArrayView line)
{
    StartLine();
    FBuffer.append(line);
    if (FBuffer.size() >= WriteBufferSize)
        Flush();
}

void TPoEditor::TLineWriter::AddUtf8Lines(const TUtf8Lines& lines, int first, int last)
{
    // The lines stand joined with LF in the list, as the editor joins them.
    StartLine();
    const QByteArrayView joined = lines.Joined(first, last);
    if (joined.size() < WriteBufferSize) {
        FBuffer.append(joined);
        if (FBuffer.size() >= WriteBufferSize)
            Flush();
        return;
    }
    Flush();
    FEditor.SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(joined.size()), joined.data());
}

void TPoEditor::TLineWriter::StartLine()
{
    // Lines are joined with LF in the editor.
    if (!FFirstLine)
        FBuffer.append('\n');
    FFirstLine = false;
}

void TPoEditor::TLineWriter::Flush()
{
    if (FBuffer.isEmpty())
        return;
    // Appending with an explicit length keeps NUL characters, which SCI_SETTEXT would cut at.
    FEditor.SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(FBuffer.size()),
                          FBuffer.constData());
    FBuffer.truncate(0);
}

void TPoEditor::LoadLines(const TLineList& lines)
{
    TLineWriter writer(*this, lines.Style());
    writer.Allocate(Utf8Estimate(lines));
    for (int i = 0; i < lines.Count(); ++i)
        writer.Add(lines.Get(i));
}

TLineList TPoEditor::Lines() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const char* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    // The editor's lines with the style of the file they came from.
    TLineList result;
    result.SetText(DecodeText(QByteArrayView(text, length), TextEncoding::UTF8), FLineBreakStyle);
    return result;
}

TUtf8Lines TPoEditor::Utf8Lines() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const char* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    QByteArray copy(length, Qt::Uninitialized);
    AdviseHugePages(copy.data(), std::size_t(length));
    std::memcpy(copy.data(), text, std::size_t(length));
    TUtf8Lines result;
    result.SetText(std::move(copy));
    return result;
}

TUtf8Lines TPoEditor::Utf8LinesView() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const char* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    // The editor's line breaks are LF alone, so the lines are split without a write to the
    // buffer; a write would copy it first.
    TUtf8Lines result;
    result.SetText(QByteArray::fromRawData(text, length));
    return result;
}

void TPoEditor::ClearAll()
{
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_MARKERDELETEALL, -1L);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    emit TextReplaced();
}

bool TPoEditor::IsTextEmpty() const
{
    return SendScintilla(SCI_GETLENGTH) == 0;
}
