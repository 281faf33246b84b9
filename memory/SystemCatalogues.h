// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The language folders gettext looks in for a language, the most specific first: "pt_BR" gives
// pt_BR, then pt; "sr_RS@latin" gives sr_RS@latin, then sr@latin (a script is never dropped).
QStringList LanguageFolders(const QString& language);

// A file found, with what tells whether it changed since it was read.
struct TFoundFile
{
    QString Path;
    qint64 Size = 0;
    qint64 Time = 0;
};

// The installed catalogues of one language folder: root/FOLDER/LC_MESSAGES/*.mo, by name. A
// missing folder holds none.
QList<TFoundFile> InstalledCatalogues(const QString& root, const QString& folder);
