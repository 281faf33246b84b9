// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

// Points XDG_DATA_HOME at a new, empty folder while it lives, so that the translation memory a
// test opens at its default place is the test's own: saving the destination teaches the memory
// by default, and what one test saved would fill the next one's run.
class TFreshMemory
{
public:
    TFreshMemory() : FSaved(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(FFolder.path()));
    }
    ~TFreshMemory() { qputenv("XDG_DATA_HOME", FSaved); }
    TFreshMemory(const TFreshMemory&) = delete;
    TFreshMemory& operator=(const TFreshMemory&) = delete;

    // The data folder; the memory is quillbridge/memory.sqlite in it.
    QString Path() const { return FFolder.path(); }

private:
    QByteArray FSaved;
    QTemporaryDir FFolder;
};
