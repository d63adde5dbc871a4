#pragma once
// Windows metafiles (logos kept from older installations) are not a format Qt reads; the
// libwmf converter wmf2svg turns them into SVG, which the reports draw like any picture.
// It runs as a separate process with a time limit, so a damaged file can neither stop
// nor bring down the program.

#include <QByteArray>
#include <QString>

// True for the start of a placeable or a plain Windows metafile.
bool IsWindowsMetafile(const QByteArray& head);

// The metafile as SVG text; empty, with the reason, when it cannot be converted.
QByteArray WmfToSvg(const QString& path, QString* reason = nullptr);
