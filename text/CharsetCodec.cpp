#include "text/CharsetCodec.h"

#include "base/Errors.h"
#include "base/HugePages.h"

#include <cstring>
#include <limits>
#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace {
struct TConverterCloser
{
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using TConverter = std::unique_ptr<UConverter, TConverterCloser>;

// A kept byte b is U+DC00 + b: a lone low surrogate, which no charset decodes to.
constexpr char16_t FirstEscape = 0xDC00;

// The name as a C string for ICU; empty when it cannot name a converter: ICU opens its default
// converter for an empty name and reads options after a comma, neither of which a header means.
QByteArray ConverterName(QByteArrayView name)
{
    if (name.isEmpty() || name.size() > UCNV_MAX_CONVERTER_NAME_LENGTH)
        return {};
    for (const char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                             (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
                             c == ':' || c == '+' || c == '(' || c == ')';
        if (!allowed)
            return {};
    }
    return name.toByteArray();
}

// The converter, or none when ICU does not know the name.
TConverter TryOpen(QByteArrayView name)
{
    const QByteArray cName = ConverterName(name);
    if (cName.isEmpty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    TConverter converter(ucnv_open(cName.constData(), &status));
    if (U_FAILURE(status))
        return {};
    return converter;
}

// Bytes the charset does not map are kept, one lone surrogate each.
void KeepBytes(const void*, UConverterToUnicodeArgs* args, const char* codeUnits, int32_t length,
               UConverterCallbackReason reason, UErrorCode* error)
{
    if (reason > UCNV_IRREGULAR)
        return; // reset, close or clone: nothing to convert
    *error = U_ZERO_ERROR;
    for (int32_t i = 0; i < length && U_SUCCESS(*error); ++i) {
        const UChar kept = UChar(FirstEscape + uchar(codeUnits[i]));
        ucnv_cbToUWriteUChars(args, &kept, 1, 0, error);
    }
}

// The kept bytes go back as they were; anything else the charset cannot hold gets the
// converter's substitute.
void RestoreBytes(const void* context, UConverterFromUnicodeArgs* args, const UChar* codeUnits,
                  int32_t length, UChar32 codePoint, UConverterCallbackReason reason,
                  UErrorCode* error)
{
    if (reason <= UCNV_IRREGULAR && length == 1 && codeUnits[0] >= FirstEscape &&
        codeUnits[0] <= FirstEscape + 0xFF) {
        *error = U_ZERO_ERROR;
        const char byte = char(codeUnits[0] - FirstEscape);
        ucnv_cbFromUWriteBytes(args, &byte, 1, 0, error);
        return;
    }
    UCNV_FROM_U_CALLBACK_SUBSTITUTE(context, args, codeUnits, length, codePoint, reason, error);
}

TConverter Open(QByteArrayView name)
{
    TConverter converter = TryOpen(name);
    if (!converter)
        throw EQuillbridgeError(QStringLiteral("Cannot load the converter of the charset %1")
                                    .arg(QString::fromLatin1(name)));
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), KeepBytes, nullptr, nullptr, nullptr, &status);
    ucnv_setFromUCallBack(converter.get(), RestoreBytes, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        throw EQuillbridgeError(QStringLiteral("Cannot set up the converter of the charset %1")
                                    .arg(QString::fromLatin1(name)));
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

// The canonical name ICU gives name, empty when it knows none.
QByteArrayView CanonicalName(QByteArrayView name)
{
    const TConverter converter = TryOpen(name);
    if (!converter)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const char* canonical = ucnv_getName(converter.get(), &status);
    if (U_FAILURE(status) || canonical == nullptr)
        return {};
    // ICU's names live in its alias table, beyond the converter's life.
    return QByteArrayView(canonical, qsizetype(std::strlen(canonical)));
}
} // namespace

bool TCharsetCodec::IsAsciiCompatible(QByteArrayView name)
{
    const TConverter converter = TryOpen(name);
    if (!converter)
        return false;
    QByteArray ascii("\t\n\r");
    for (char c = 0x20; c < 0x7F; ++c)
        ascii += c;
    // Strictly: a byte the charset does not map fails the test instead of becoming U+FFFD.
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    UChar text[128];
    const int32_t length = ucnv_toUChars(converter.get(), text, 128, ascii.constData(),
                                         int32_t(ascii.size()), &status);
    if (U_FAILURE(status) || length != ascii.size())
        return false;
    for (int32_t i = 0; i < length; ++i)
        if (text[i] != UChar(uchar(ascii[i])))
            return false;
    return true;
}

bool TCharsetCodec::IsUtf8(QByteArrayView name)
{
    return CanonicalName(name) == QByteArrayView("UTF-8");
}

bool TCharsetCodec::IsAscii(QByteArrayView name)
{
    return CanonicalName(name) == QByteArrayView("US-ASCII");
}

QString TCharsetCodec::Decode(QByteArrayView bytes, QByteArrayView name)
{
    if (bytes.isEmpty())
        return {};
    TConverter converter = Open(name);
    // A single-byte charset gives one UTF-16 unit per byte, and a kept byte one unit; should the
    // text need more, the converter reports the length it needs and the call is repeated.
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

QByteArray TCharsetCodec::Encode(QStringView text, QByteArrayView name)
{
    if (text.isEmpty())
        return {};
    TConverter converter = Open(name);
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
