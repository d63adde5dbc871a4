#pragma once
// Data files come from Windows machines: their texts are Windows-1252, not UTF-8.

#include <QByteArray>
#include <QString>
#include <string_view>

// Bytes 0x80..0x9F map to the code page's letters and signs; the five bytes the code
// page leaves undefined map to the control character of the same value, so that any
// byte string survives a read and a write unchanged.
QString DecodeCp1252(std::string_view bytes);
// Characters the code page cannot hold become "?".
void AppendCp1252(QByteArray& out, const QString& text);
// The same into dst, which has room for text.size() bytes; returns the end.
char* WriteCp1252(char* dst, const QString& text);
QByteArray EncodeCp1252(const QString& text);
