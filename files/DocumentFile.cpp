// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/DocumentFile.h"

#include "base/Errors.h"
#include "base/HugePages.h"
#include "files/HeaderCharset.h"
#include "text/ByteOrderMarks.h"
#include "text/CharsetCodec.h"
#include "text/TextCodec.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <unistd.h>

namespace {

QString FullPath(const QString& fileName)
{
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

// The system's error text without its own trailing full stops and white space; the error
// display adds the one full stop of the whole message.
QString SystemErrorText(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u'.' || text[end - 1].isSpace()))
        --end;
    text.truncate(end);
    return text;
}

QString SystemErrorText(const QFileDevice& file)
{
    return SystemErrorText(file.errorString());
}

[[noreturn]] void RaiseOpenError(const QString& fileName, const QFileDevice& file)
{
    throw EFOpenError(QCoreApplication::translate("Errors", "Cannot open file \"%1\". %2")
                          .arg(FullPath(fileName), SystemErrorText(file)));
}

[[noreturn]] void RaiseCreateError(const QString& fileName, const QFileDevice& file)
{
    throw EFCreateError(QCoreApplication::translate("Errors", "Cannot create file \"%1\". %2")
                            .arg(FullPath(fileName), SystemErrorText(file)));
}

// The file and the system's reason ("No space left on device"), as the other file errors say.
[[noreturn]] void RaiseWriteError(const QString& fileName, const QString& reason)
{
    throw EWriteError(QCoreApplication::translate("Errors", "Cannot write file \"%1\". %2")
                          .arg(FullPath(fileName), reason));
}

void OpenForReading(QFile& file, const QString& fileName)
{
    if (!file.open(QIODevice::ReadOnly))
        RaiseOpenError(fileName, file);
}

// A device, a FIFO or a socket stands at the name (a link followed): it is written into, never
// replaced by a regular file. A folder goes the regular way, whose failure names it.
bool IsSpecialFile(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.exists() && !info.isFile() && !info.isDir();
}

// Writes the mark and the bytes through the file's descriptor; the system's reason when it
// refuses, empty once all is written. QFile gives no reason for a write that stopped part way,
// as one does when the disk fills up during it.
QString WriteAll(QFileDevice& file, QByteArrayView mark, QByteArrayView bytes)
{
    for (QByteArrayView rest : {mark, bytes}) {
        while (!rest.isEmpty()) {
            const ssize_t written = ::write(file.handle(), rest.data(), std::size_t(rest.size()));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return SystemErrorText(qt_error_string(written < 0 ? errno : EIO));
            rest = rest.sliced(written);
        }
    }
    return {};
}

// A FIFO whose reader has gone answers a write with EPIPE and SIGPIPE, which would end the
// program: while this object lives the signal is held back, and one that the writes raised is
// taken off again, so that the failure is reported as any other.
class TBrokenPipeHeld
{
public:
    TBrokenPipeHeld()
    {
        sigemptyset(&FPipe);
        sigaddset(&FPipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        FPendingBefore = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &FPipe, &FSaved);
    }
    ~TBrokenPipeHeld()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!FPendingBefore && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{};
            sigtimedwait(&FPipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &FSaved, nullptr);
    }
    TBrokenPipeHeld(const TBrokenPipeHeld&) = delete;
    TBrokenPipeHeld& operator=(const TBrokenPipeHeld&) = delete;

private:
    sigset_t FPipe{};
    sigset_t FSaved{};
    bool FPendingBefore = false;
};

// Writes straight into what stands at the name: there is no former text to keep, and a
// temporary file renamed over it would put a regular file in place of the device.
void WriteInPlace(const QString& fileName, const QByteArray& mark, const QByteArray& bytes)
{
    const TBrokenPipeHeld held;
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseCreateError(fileName, file);
    if (const QString reason = WriteAll(file, mark, bytes); !reason.isEmpty())
        RaiseWriteError(fileName, reason);
}

// Whether the bytes are to be read in the charset the header names: one that Qt knows and
// that agrees with ASCII, in which the header was found. US-ASCII adds nothing to what
// detection finds, and it keeps the bytes of a file that holds others.
bool IsHeaderCharsetUsable(const QByteArray& charset)
{
    return !charset.isEmpty() && TCharsetCodec::IsAsciiCompatible(charset) &&
           !TCharsetCodec::IsAscii(charset);
}
} // namespace

TDetectedEncoding DetectEncoding(const QString& fileName)
{
    QFile file(fileName);
    OpenForReading(file, fileName);
    QByteArray start = file.read(Utf8TestWindow);
    std::optional<QByteArray> charset = HeaderCharset(start, start.size() < Utf8TestWindow);
    if (!charset) {
        // The header goes on beyond the window (long comments before it, or a long header).
        start += file.readAll();
        charset = HeaderCharset(start, true);
    }
    file.close();

    bool withBom = false;
    const bool utf8 = LooksLikeUtf8(start, withBom);
    if (const std::optional<TextEncoding> marked = MarkedEncoding(start))
        return {*marked, true, {}};
    // gettext reads a catalogue in the charset its header names, wherever the first non-ASCII
    // byte comes; the test of the first bytes is for a file whose header does not say.
    if (IsHeaderCharsetUsable(*charset)) {
        if (TCharsetCodec::IsUtf8(*charset))
            return {TextEncoding::UTF8, false, {}};
        return {TextEncoding::Ansi, false, *charset};
    }
    if (utf8)
        return {TextEncoding::UTF8, false, {}};
    return {TextEncoding::Ansi, false, {}};
}

bool LoadDocument(TLineList& lines, const QString& fileName, TextEncoding encoding,
                  QByteArrayView charset)
{
    QFile file(fileName);
    OpenForReading(file, fileName);
    const qint64 size = file.size();
    QByteArray bytes(size, Qt::Uninitialized);
    AdviseHugePages(bytes.data(), std::size_t(size));
    if (file.read(bytes.data(), size) != size)
        throw EReadError(QCoreApplication::translate("Errors", "Stream read error"));
    file.close();

    const QByteArray mark = ByteOrderMark(encoding);
    const bool withBom = !mark.isEmpty() && bytes.startsWith(mark);
    QString text =
        DecodeText(QByteArrayView(bytes).sliced(withBom ? mark.size() : 0), encoding, charset);
    bytes.clear();
    // Handed over, the text is split in place rather than copied first.
    lines.SetText(std::move(text));
    return withBom;
}

void SaveDocument(const TLineList& lines, const QString& fileName, TextEncoding encoding,
                  bool withBom, TEscapedBytes escaped, QByteArrayView charset)
{
    SaveDocumentText(lines.GetFileText(), fileName, encoding, withBom, escaped, charset);
}

void SaveDocumentText(QStringView text, const QString& fileName, TextEncoding encoding,
                      bool withBom, TEscapedBytes escaped, QByteArrayView charset)
{
    const QByteArray bytes = EncodeText(text, encoding, escaped, charset);
    const QByteArray mark = withBom ? ByteOrderMark(encoding) : QByteArray();
    if (IsSpecialFile(fileName)) {
        WriteInPlace(fileName, mark, bytes);
        return;
    }

    // The text goes to a temporary file beside the target that replaces it only when complete,
    // so a full disk or any other failure leaves the former file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        RaiseCreateError(fileName, file);
    // Written past the device's buffer, a full disk is seen before the commit, which would
    // otherwise put the cut file in place.
    if (const QString reason = WriteAll(file, mark, bytes); !reason.isEmpty()) {
        file.cancelWriting();
        RaiseWriteError(fileName, reason);
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::WriteError)
            RaiseWriteError(fileName, SystemErrorText(file));
        RaiseCreateError(fileName, file);
    }
}

void CheckCreatable(const QString& fileName)
{
    // Opening a device or a FIFO to try it may have effects of its own (a FIFO's reader would
    // see the end of its data): only the permission is asked for.
    if (IsSpecialFile(fileName)) {
        if (::access(QFile::encodeName(fileName).constData(), W_OK) != 0)
            throw EFCreateError(
                QCoreApplication::translate("Errors", "Cannot create file \"%1\". %2")
                    .arg(FullPath(fileName), SystemErrorText(qt_error_string(errno))));
        return;
    }
    QSaveFile probe(fileName);
    if (!probe.open(QIODevice::WriteOnly))
        RaiseCreateError(fileName, probe);
    probe.cancelWriting();
}
