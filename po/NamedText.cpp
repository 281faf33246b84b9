// SPDX-License-Identifier: GPL-3.0-or-later
#include "po/NamedText.h"

#include "base/Errors.h"

#include <cerrno>
#include <sys/mman.h>
#include <unistd.h>

namespace {
bool WriteAll(int descriptor, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = write(descriptor, bytes.data(), size_t(bytes.size()));
        // A signal that came before a byte was written is no failure; the same bytes are tried
        // again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes = bytes.sliced(written);
    }
    return true;
}
} // namespace

TNamedText::TNamedText(std::initializer_list<QByteArrayView> parts, const QString& what)
{
    FDescriptor = memfd_create("quillbridge-catalogue", MFD_CLOEXEC);
    bool written = FDescriptor >= 0;
    for (const QByteArrayView part : parts)
        written = written && WriteAll(FDescriptor, part);
    // The name is tried before it is relied on, since /proc may not be mounted; a failure leads to
    // the temporary file.
    if (written && access(Name().constData(), R_OK) == 0)
        return;
    if (FDescriptor >= 0)
        close(FDescriptor);
    // With -1, Name() chooses the temporary file and the destructor does not close the descriptor
    // again.
    FDescriptor = -1;
    bool saved = FFallback.open();
    for (const QByteArrayView part : parts)
        saved = saved && FFallback.write(part.data(), part.size()) == part.size();
    // Without the flush, bytes could still sit in the file object's buffer when a reader opens the
    // file by name.
    if (!saved || !FFallback.flush())
        throw EQuillbridgeError(QStringLiteral("%1: %2").arg(what, FFallback.errorString()));
}

TNamedText::~TNamedText()
{
    if (FDescriptor >= 0)
        close(FDescriptor);
}

QByteArray TNamedText::Name() const
{
    // "self" is whichever process opens the name, so it serves within this process only.
    if (FDescriptor >= 0)
        return "/proc/self/fd/" + QByteArray::number(FDescriptor);
    return QFile::encodeName(FFallback.fileName());
}
