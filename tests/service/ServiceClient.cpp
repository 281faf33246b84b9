#include "ServiceClient.h"

#include "ServiceProcess.h"

#include <QStringDecoder>

// A stand-in for the program's client: form encoding, the cut after the marker up to the first
// apostrophe, C escapes, the five references, strict UTF-8.
namespace {
QByteArray FormEncodeText(const QByteArray& utf8)
{
    QByteArray out;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            QByteArrayView("!$'()*-.@_").contains(c))
            out += c;
        else if (b == ' ')
            out += '+';
        else
            out += '%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool DecodeEscapeSequences(const QByteArray& in, QByteArray& out)
{
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 == in.size()) {
            out += in[i];
            continue;
        }
        const char e = in[++i];
        const char* simple = "abfnrtv\\\"'?";
        const char* value = "\a\b\f\n\r\t\v\\\"'?";
        if (const char* at = std::strchr(simple, e); at != nullptr && e != '\0') {
            out += value[at - simple];
        } else if (e == 'x' && i + 1 < in.size() && HexValue(in[i + 1]) >= 0) {
            int v = HexValue(in[++i]);
            if (i + 1 < in.size() && HexValue(in[i + 1]) >= 0)
                v = v * 16 + HexValue(in[++i]);
            out += char(v);
        } else if (e >= '0' && e <= '7') {
            int v = e - '0';
            for (int k = 0; k < 2 && i + 1 < in.size() && in[i + 1] >= '0' && in[i + 1] <= '7'; ++k)
                v = v * 8 + (in[++i] - '0');
            if (v > 255)
                return false;
            out += char(v);
        } else {
            out += '\\';
            out += e;
        }
    }
    return true;
}

bool DecodeReferences(const QByteArray& in, QByteArray& out)
{
    for (qsizetype i = 0; i < in.size() && in[i] != '\0'; ++i) {
        if (in[i] != '&') {
            out += in[i];
            continue;
        }
        const QByteArray rest = in.mid(i + 1);
        if (rest.startsWith("amp;")) {
            out += '&';
            i += 4;
        } else if (rest.startsWith("lt;")) {
            out += '<';
            i += 3;
        } else if (rest.startsWith("gt;")) {
            out += '>';
            i += 3;
        } else if (rest.startsWith("quot;")) {
            out += '"';
            i += 5;
        } else if (rest.startsWith('#')) {
            const qsizetype end = in.indexOf(';', i);
            if (end < 0)
                return false;
            bool ok = false;
            const QByteArray number = in.mid(i + 2, end - i - 2);
            const int v = number.startsWith('x') ? number.mid(1).toInt(&ok, 16) : number.toInt(&ok);
            if (!ok || v > 127)
                return false;
            out += char(v);
            i = end;
        } else {
            return false;
        }
    }
    return true;
}
} // namespace

bool DecodeTranslationPage(const QByteArray& page, QString& translation)
{
    const qsizetype marker = page.indexOf("TRANSLATED_TEXT=");
    if (marker < 0)
        return false;
    const QByteArray rest = page.mid(marker + 17);
    const qsizetype apostrophe = rest.indexOf('\'');
    QByteArray unescaped;
    QByteArray decoded;
    if (!DecodeEscapeSequences(apostrophe < 0 ? QByteArray() : rest.left(apostrophe), unescaped) ||
        !DecodeReferences(unescaped, decoded))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    translation = utf8(decoded);
    if (utf8.hasError())
        translation.clear();
    return true;
}

bool ClientTranslate(const QString& host, const QString& text, const char* source,
                     const char* destination, QString& translation, QString& why)
{
    const int port = host.section(u':', 1).toInt();
    const TRawAnswer answer = SendRawGet(
        port, "/translate_t?text=" + FormEncodeText(text.toUtf8()) +
                  "&hl=en&ie=UTF8&oe=UTF8&submit=Translate&langpair=" + source + '|' + destination);
    if (answer.Status != 200) {
        why =
            QStringLiteral("status %1: %2").arg(answer.Status).arg(QString::fromUtf8(answer.Body));
        return false;
    }
    if (!DecodeTranslationPage(answer.Body, translation)) {
        why = QStringLiteral("undecodable page: %1").arg(QString::fromUtf8(answer.Body));
        return false;
    }
    return true;
}
