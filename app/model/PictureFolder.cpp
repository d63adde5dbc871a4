/*
 * Makes the picture folder on demand and brings chosen pictures into it under their own file
 * names, without replacing a picture already there. Copying needs the folder to exist, so
 * EnsurePictureFolder belongs before TakePictureIntoFolder.
 */
#include "model/PictureFolder.h"

#include "core/Preferences.h"
#include "core/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

bool SameContent(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    // Different sizes settle the matter without reading; a file that cannot be opened counts as
    // different.
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}
} // namespace

bool EnsurePictureFolder() {
    const QString folder = ImageFolderPath();
    if (QDir().mkpath(folder))
        return true;
    ShowMessage(QStringLiteral("The picture folder %1 does not exist and cannot be made. Pictures are kept there: "
                               "choose another picture folder in Settings.")
                    .arg(Shown(folder)),
                Prompter::Icon::Exclamation);
    return false;
}

std::optional<QString> TakePictureIntoFolder(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    // Joined without a separator, so the folder path has to end with one.
    const QString kept = ImageFolderPath() + name;
    const QFileInfo source(file), target(kept);
    // Canonical paths see through links and relative spellings. They are empty for missing files,
    // hence the exists test first.
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return name;
    if (target.exists()) {
        // The same picture added again from elsewhere reuses the copy already kept.
        if (SameContent(file, kept))
            return name;
        ShowMessage(QStringLiteral("The picture folder %1 already holds a different picture named %2. Give the "
                                   "picture another name and add it again.")
                        .arg(Shown(ImageFolderPath()), name),
                    Prompter::Icon::Exclamation);
        return std::nullopt;
    }
    QFile in(file);
    // QFile::copy does not overwrite, so a file that appeared since the check makes it fail.
    if (!in.copy(kept)) {
        ShowMessage(QStringLiteral("The picture could not be copied into the picture folder %1: %2")
                        .arg(Shown(ImageFolderPath()), in.errorString()),
                    Prompter::Icon::Exclamation);
        return std::nullopt;
    }
    return name;
}

QString PictureKeptText(const QString& name) {
    return QStringLiteral("Picture %1 is kept in the picture folder %2").arg(name, Shown(ImageFolderPath()));
}
