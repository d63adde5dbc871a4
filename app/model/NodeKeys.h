#pragma once
// Tree node keys: a kind letter, the folder's node number and, depending on the kind,
// the mode and an index, joined by "/" ("E/3/1/12" is group 12 of mode 1 of folder node 3).

#include <QString>

#include <initializer_list>

namespace NodeKeys {
namespace detail {
// The kind letter and the numbers joined by "/", written straight into the text: keys are
// made for every node of every folder opened, and a pattern filled by arg() costs several
// times as much.
inline QString Key(char16_t kind, std::initializer_list<int> parts) {
    char16_t text[48]; // a letter and at most three parts of at most 12 characters each
    qsizetype length = 0;
    text[length++] = kind;
    for (const int part : parts) {
        text[length++] = u'/';
        long long value = part;
        if (value < 0) {
            text[length++] = u'-';
            value = -value;
        }
        char16_t digits[12];
        int count = 0;
        do {
            digits[count++] = char16_t(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0)
            text[length++] = digits[--count];
    }
    return QString(reinterpret_cast<const QChar*>(text), length);
}
} // namespace detail

inline QString Folder(int n) { return detail::Key(u'I', {n}); }
inline QString Locations(int n) { return detail::Key(u'L', {n}); }
inline QString Location(int n, int i) { return detail::Key(u'R', {n, i}); }
inline QString Measurements(int n) { return detail::Key(u'H', {n}); }
inline QString Mode(int n, int m) { return detail::Key(u'T', {n, m}); }
inline QString Group(int n, int m, int g) { return detail::Key(u'E', {n, m, g}); }
inline QString Octaves(int n) { return detail::Key(u'O', {n}); }
inline QString Snapshot(int n, int i) { return detail::Key(u'S', {n, i}); }
} // namespace NodeKeys

// The parts of a key. Missing or non-numeric parts read as 0.
struct ParsedNodeKey {
    QString kind;         // first character of the key
    bool hasSlash = false;
    int nodeNo = 0;       // second part: the folder's node number
    int mode = 0;         // "T" and "E": third part
    int index = 0;        // "E", "R", "S": last part
};

ParsedNodeKey ParseNodeKey(const QString& key);
