#pragma once
// What a test of a page in the main window sets up: the settings and the default archive in
// a scratch folder, and each test case starting with nothing open and the scripted prompter
// answering the questions.
#include "archive/Archive.h"
#include "core/AppState.h"
#include "core/ScriptedPrompter.h"
#include "model/FolderTable.h"

#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Call before the first settings store or archive is made.
inline void UseScratchHome(const QTemporaryDir& dir) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
}

inline void StartAfresh(ScriptedPrompter& prompts) {
    gWorkspace.reset();
    gApp.reset();
    prompts.clear();
    setPrompter(&prompts);
}

// Adds the data files to the default archive (false after a warning when one fails).
inline bool AddToDefaultArchive(const QStringList& files) {
    Archive a;
    QString error;
    bool ok = a.open(QString(), error);
    for (const QString& file : files) {
        ArchiveAddCounts n;
        ok = ok && a.addFile(file, n, error);
    }
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

// Double-clicks a row of a table as a real double click comes: a click, then the second
// press as a double click.
inline void DoubleClickRow(QTableView* grid, int row) {
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}
