#pragma once
// The picture folder of the measurements' pictures (ImageFolderPath): a measurement names
// its picture by file name alone and the views look for it there, so a picture added from
// anywhere else is copied in.

#include <QString>
#include <optional>

// Makes the picture folder when it does not exist yet; false (the user told why) when it
// cannot be made.
bool EnsurePictureFolder();
// Brings a chosen picture into the picture folder (a copy when it lies elsewhere) and
// returns the name to store. nullopt, the user told why, when the copy failed or a
// different picture of that name is already there.
std::optional<QString> TakePictureIntoFolder(const QString& file);
// The status text after a picture was added: where it is kept.
QString PictureKeptText(const QString& name);
