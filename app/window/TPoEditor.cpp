#include "window/TPoEditor.h"

#include "po/DocumentFile.h"
#include "window/TPoLexer.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStringEncoder>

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
    UpdateGutter();
}

void TPoEditor::UpdateGutter()
{
    int digits = 1;
    for (int count = lines(); count >= 10; count /= 10)
        ++digits;
    digits = std::max(digits, 2);
    if (digits == FGutterDigits)
        return;
    FGutterDigits = digits;
    const QFontMetrics metrics(MonospaceFont(GutterPixels));
    setMarginWidth(0, metrics.horizontalAdvance(QString(digits, u'9')) + 6);
}

namespace {
// The lines joined with LF as the editor's UTF-8, encoded line by line into one buffer of about
// the text's size: joining first and then encoding would keep the UTF-16 text and the encoder's
// worst-case buffer alive together, several times the file for a large catalogue, at the one
// moment the editor takes its own copy too. Bytes of the file that were not UTF-8 go back into
// the editor as the same bytes, so saving the source writes them unchanged.
bool HasSurrogate(const QString& line)
{
    for (QChar c : line)
        if (c.isSurrogate())
            return true;
    return false;
}

QByteArray JoinAsUtf8(const TLineList& lines)
{
    qsizetype size = lines.Count();
    qsizetype longest = 0;
    for (const QString& line : lines.Lines()) {
        size += line.size();
        longest = std::max(longest, line.size());
    }
    QByteArray text;
    text.reserve(size + 3 * longest + 1);
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines.Get(i);
        if (i > 0)
            text.append('\n');
        if (HasSurrogate(line)) {
            // Characters beyond the BMP and the reader's escaped bytes: the document encoder
            // knows how to write both.
            text.append(EncodeText(line, TextEncoding::UTF8, TEscapedBytes::Restore));
            continue;
        }
        const qsizetype used = text.size();
        text.resize(used + 3 * line.size());
        char* end = encoder.appendToBuffer(text.data() + used, line);
        text.truncate(end - text.constData());
    }
    return text;
}
} // namespace

void TPoEditor::LoadLines(const TLineList& lines)
{
    FLineBreakStyle = lines.Style();
    const QByteArray text = JoinAsUtf8(lines);
    // Appending with an explicit length keeps NUL characters, which SCI_SETTEXT would cut at.
    SendScintilla(SCI_SETUNDOCOLLECTION, 0UL);
    const long mask = SendScintilla(SCI_GETMODEVENTMASK);
    SendScintilla(SCI_SETMODEVENTMASK, 0UL);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(text.size()), text.constData());
    SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
    UpdateGutter();
    SendScintilla(SCI_SETUNDOCOLLECTION, 1UL);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    SendScintilla(SCI_SETSAVEPOINT);
    SendScintilla(SCI_GOTOPOS, 0UL);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, 0UL);
    SendScintilla(SCI_SETXOFFSET, 0UL);
}

TLineList TPoEditor::Lines() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const char* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    QString whole = DecodeText(QByteArrayView(text, length), TextEncoding::UTF8);
    // Joined with the loaded file's own break, splitting gives the editor's lines and keeps the
    // file's style: a list made by splitting a text is split the same way again.
    if (FLineBreakStyle != LineBreakStyle::LF)
        whole.replace(u'\n', TLineList::BreakOf(FLineBreakStyle));
    TLineList result;
    result.SetText(whole);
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
}

bool TPoEditor::IsTextEmpty() const
{
    return SendScintilla(SCI_GETLENGTH) == 0;
}
