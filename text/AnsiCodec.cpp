#include "text/AnsiCodec.h"

#include "base/Errors.h"
#include "base/HugePages.h"

#include <limits>
#include <memory>
#include <unicode/ucnv.h>

namespace {
struct TConverterCloser
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using TConverter = std::unique_ptr<UConverter, TConverterCloser>;

TConverter OpenConverter()
{
    UErrorCode status = U_ZERO_ERROR;
    TConverter converter(ucnv_open(TAnsiCodec::CodePageName(), &status));
    if (U_FAILURE(status))
        throw EQuillbridgeError(QStringLiteral("Cannot load the code page converter %1: %2")
                                    .arg(QLatin1StringView(TAnsiCodec::CodePageName()),
                                         QLatin1StringView(u_errorName(status))));
    return converter;
}

[[noreturn]] void ConversionFailed(UErrorCode status)
{
    throw EQuillbridgeError(QStringLiteral("Code page conversion failed: %1")
                                .arg(QLatin1StringView(u_errorName(status))));
}

int32_t CheckedLength(qsizetype size)
{
    if (size > std::numeric_limits<int32_t>::max())
        ConversionFailed(U_BUFFER_OVERFLOW_ERROR);
    return static_cast<int32_t>(size);
}
} // namespace

const char* TAnsiCodec::CodePageName()
{
    return "windows-1252";
}

QString TAnsiCodec::Decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    TConverter converter = OpenConverter();
    // A single-byte code page gives one UTF-16 unit per byte; should a byte ever map to a
    // surrogate pair, the converter reports the length it needs and the call is repeated.
    QString text(bytes.size(), Qt::Uninitialized);
    AdviseHugePages(text.data(), std::size_t(text.size()) * 2);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                                   CheckedLength(text.size()), bytes.data(),
                                   CheckedLength(bytes.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        text.resize(length);
        status = U_ZERO_ERROR;
        ucnv_reset(converter.get());
        length = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(text.data()),
                               CheckedLength(text.size()), bytes.data(),
                               CheckedLength(bytes.size()), &status);
    }
    if (U_FAILURE(status))
        ConversionFailed(status);
    text.truncate(length);
    return text;
}

QByteArray TAnsiCodec::Encode(QStringView text)
{
    if (text.isEmpty())
        return {};
    TConverter converter = OpenConverter();
    QByteArray bytes(
        UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter.get())),
        Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(
        converter.get(), bytes.data(), CheckedLength(bytes.size()),
        reinterpret_cast<const UChar*>(text.data()), CheckedLength(text.size()), &status);
    if (U_FAILURE(status))
        ConversionFailed(status);
    bytes.truncate(length);
    return bytes;
}
