/*
 * Gathers the names of the open folders whose bSaved is false and words one sentence about them,
 * in the singular or the plural, for pages to show.
 */
#include "archive/UnsavedFolders.h"

#include "model/FolderTable.h"

#include <QStringList>

QString UnsavedFoldersNote() {
    QStringList names;
    for (const Folder& f : gWorkspace.gFolders)
        if (!f.bSaved)
            names << f.sName;
    if (names.isEmpty())
        return {};
    if (names.size() == 1)
        return QStringLiteral("%1 has unsaved changes: its logs show here as last saved.").arg(names.first());
    return QStringLiteral("%1 have unsaved changes: their logs show here as last saved.")
        .arg(names.join(QStringLiteral(", ")));
}
