// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QStringList>

// The environment variable that names a folder of compiled interface translations
// (quillbridge_LL.qm) to look in before the installed ones: the build tree and the tests use it.
inline constexpr char InterfaceTranslationsVariable[] = "QUILLBRIDGE_TRANSLATIONS";

// Installs the translation of the interface for locale's languages (by default the user's, as
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG set it), with Qt's own qtbase_LL.qm of the same
// language so that standard buttons and dialogs follow. Looks in $QUILLBRIDGE_TRANSLATIONS, then
// in share/quillbridge/translations beside the program. The languages are tried in their order
// of preference, each with its region dropped next (pt_BR, then pt); English, the language of
// the source texts, or the C locale ends the search with nothing loaded. A second call removes
// what the first installed. Call it once the application object exists and before any text is
// made. Returns the files it loaded, none when no translation is found.
QStringList InstallInterfaceTranslation(const QLocale& locale = QLocale());
