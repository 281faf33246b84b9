#include "files/DocumentFile.h"

#include "base/Errors.h"
#include "base/HugePages.h"
#include "text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString FullPath(const QString& fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

// The system's error text without its own trailing full stops and white space; the error
// display adds the one full stop of the whole message.
QString SystemErrorText(const QFileDevice& file)
{
    QString text = file.errorString();
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u'.' || text[end - 1].isSpace()))
        --end;
    text.truncate(end);
    return text;
}

[[noreturn]] void RaiseOpenError(const QString& fileName, const QFileDevice& file)
{
    throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                          .arg(FullPath(fileName), SystemErrorText(file)));
}

[[noreturn]] void RaiseCreateError(const QString& fileName, const QFileDevice& file)
{
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                            .arg(FullPath(fileName), SystemErrorText(file)));
}

void OpenForReading(QFile& file, const QString& fileName)
{
    if (!file.open(QIODevice::ReadOnly))
        RaiseOpenError(fileName, file);
}
} // namespace

TDetectedEncoding DetectEncoding(const QString& fileName)
{
    QFile file(fileName);
    OpenForReading(file, fileName);
    const QByteArray start = file.read(Utf8TestWindow);
    file.close();

    TDetectedEncoding result;
    if (LooksLikeUtf8(start, result.WithBOM)) {
        result.Encoding = TextEncoding::UTF8;
        return result;
    }
    if (start.startsWith("\xFF\xFE"))
        return {TextEncoding::UTF16LE, true};
    if (start.startsWith("\xFE\xFF"))
        return {TextEncoding::UTF16BE, true};
    return {TextEncoding::Ansi, false};
}

bool LoadDocument(TLineList& lines, const QString& fileName, TextEncoding encoding)
{
    QFile file(fileName);
    OpenForReading(file, fileName);
    const qint64 size = file.size();
    QByteArray bytes(size, Qt::Uninitialized);
    AdviseHugePages(bytes.data(), std::size_t(size));
    if (file.read(bytes.data(), size) != size)
        throw EReadError(QStringLiteral("Stream read error"));
    file.close();

    const QByteArray mark = ByteOrderMark(encoding);
    const bool withBom = !mark.isEmpty() && bytes.startsWith(mark);
    QString text = DecodeText(QByteArrayView(bytes).sliced(withBom ? mark.size() : 0), encoding);
    bytes.clear();
    // Handed over, the text is split in place rather than copied first.
    lines.SetText(std::move(text));
    return withBom;
}

void SaveDocument(const TLineList& lines, const QString& fileName, TextEncoding encoding,
                  bool withBom, TEscapedBytes escaped)
{
    SaveDocumentText(lines.GetFileText(), fileName, encoding, withBom, escaped);
}

void SaveDocumentText(QStringView text, const QString& fileName, TextEncoding encoding,
                      bool withBom, TEscapedBytes escaped)
{
    const QByteArray bytes = EncodeText(text, encoding, escaped);
    const QByteArray mark = withBom ? ByteOrderMark(encoding) : QByteArray();

    // The text goes to a temporary file beside the target that replaces it only when complete,
    // so a full disk or any other failure leaves the former file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        RaiseCreateError(fileName, file);
    // A text smaller than the write buffer is still in it after the writes: flushed here, a full
    // disk is seen before the commit, which would otherwise put the cut file in place.
    if (file.write(mark) != mark.size() || file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        throw EWriteError(QStringLiteral("Stream write error"));
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::WriteError)
            throw EWriteError(QStringLiteral("Stream write error"));
        RaiseCreateError(fileName, file);
    }
}

void CheckCreatable(const QString& fileName)
{
    QSaveFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly))
        RaiseCreateError(fileName, probe);
    probe.cancelWriting();
}
