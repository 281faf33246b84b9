// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lines/LineList.h"

#include <optional>
#include <QByteArrayView>

// The language (ordinal 0..79) that a header's Language field names: the table's gettext code,
// page code or display name ("de", "he", "iw", "zh_CN"), or else the language part of a locale
// name ("pt_BR", "de_DE.UTF-8", "sr@latin"). nullopt for an empty value, as a template's is, or
// a language the table does not hold.
std::optional<int> LanguageOfField(QByteArrayView value);

// The language that the header of the catalogue in lines names in its Language field; nullopt
// without a header, without the field, or for LanguageOfField's nullopt.
std::optional<int> CatalogueLanguage(const TLineList& lines);
