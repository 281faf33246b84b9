// SPDX-License-Identifier: GPL-3.0-or-later
#include "service/TranslationPage.h"

#include "base/PageProtocol.h"

QByteArray EscapeScriptText(const QString& translation)
{
    const QByteArray utf8 = translation.toUtf8();
    QByteArray escaped;
    escaped.reserve(utf8.size() + utf8.size() / 4);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case PageTranslationQuote:
            // The client ends the text at the first apostrophe, escaped or not; "\x26" decodes
            // to "&", so the reference step sees "&#39;" and gives the apostrophe back.
            escaped += "\\x26#39;";
            break;
        case '\\':
            escaped += "\\\\";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                // Always two hex digits: the client takes at most two, so a following hex
                // letter or digit of the text cannot be swallowed into the escape.
                static const char digits[] = "0123456789ABCDEF";
                escaped += "\\x";
                escaped += digits[byte >> 4];
                escaped += digits[byte & 0x0F];
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

QByteArray WriteTranslationPage(const QString& translation, const QString& engine,
                                const QString& reason)
{
    QByteArray page = "<!DOCTYPE html>\n"
                      "<html><head><meta charset=\"utf-8\">"
                      "<meta name=\"";
    page += PageEngineMetaName;
    page += "\" content=\"";
    page += (engine + QLatin1Char(PageEngineSeparator) + u' ' + reason).toHtmlEscaped().toUtf8();
    page += "\"><title>Translation</title></head>\n"
            "<body><script>\n"
            "var ";
    page += PageTranslationMarker;
    page += PageTranslationQuote;
    page += EscapeScriptText(translation);
    page += PageTranslationQuote;
    page += ";\n"
            "</script></body></html>\n";
    return page;
}
