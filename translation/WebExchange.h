// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "po/TranslatableItem.h"
#include "translation/HttpClient.h"

#include <optional>
#include <QByteArray>
#include <QString>

// One item through the translation page, in two halves so that several exchanges can be on the
// wire at once: the item's text goes UTF-8 and form-encoded into one GET (redirects followed),
// the translation is cut out of the page, decoded and stored with SetTranslation. host: "name"
// or "name:port".
// StartTranslation puts the item's GET on its way beside the others (THttpClient::StartGet) and
// returns its ticket; done is called from the event loop when it has ended. Between the two the
// item must stay alive and is not written.
int StartTranslation(THttpClient& client, const QString& host, const TTranslatableItem& item,
                     const QByteArray& sourceCode, const QByteArray& destinationCode,
                     THttpClient::TDone done);
// The finished GET's failure; or decodes its answer (TranslationOfAnswer) and stores the
// translation in item, returning nullopt; an answer that carries none gives its fault
// (NoTranslation, BadEscape...) and leaves the item untouched. Nothing leaves as an exception.
std::optional<TExchangeFault> FinishTranslation(TTranslatableItem& item,
                                                const THttpClient::TFinishedGet& finished);

// The request address for text (UTF-16) between the two codes:
// http://host/translate_t?text=...&hl=en&ie=UTF8&oe=UTF8&submit=Translate&langpair=src|dst
QByteArray TranslationUrl(const QString& host, const QString& text, const QByteArray& sourceCode,
                          const QByteArray& destinationCode);

// Form-encodes all the bytes: letters, digits and !$'()*-.@_ stay, a space becomes "+", every
// other byte (a zero byte too) "%XX" with upper-case hexadecimal digits.
QByteArray FormEncode(const QByteArray& utf8);
// Resolves C-style backslash escapes (\n, \\, \x41, \101...); an unknown escape stays as it
// is. Raises EExchangeError (BadEscape) on an octal value above 255.
QByteArray DecodeEscapes(const QByteArray& escaped);
// Resolves &amp; &lt; &gt; &quot; and numeric references; a zero byte is kept (for
// TranslationOfAnswer to refuse). An
// ampersand before another a, g, l or q stays as it is; before anything else (or at the end)
// it raises EExchangeError (BadEntity).
QByteArray DecodeEntities(const QByteArray& text);
// The translation of a whole answer: the escaped script string after the page's first
// "TRANSLATED_TEXT=" and its opening quote (whatever quote it is), up to the next apostrophe,
// decoded, read as UTF-8. An answer that carries none raises EExchangeError: EmptyAnswer,
// NoTranslation (no marker), UnclosedTranslation (the marker's string never closes),
// BadEscape, BadEntity, BadEncoding (not UTF-8), NulCharacter or EmptyTranslation.
QString TranslationOfAnswer(const QByteArray& answer);
// The translation's text from its UTF-8 bytes, strictly: an empty text for malformed or
// truncated input (a leading byte-order mark is kept as a character).
QString TranslationFromUtf8(const QByteArray& bytes);
