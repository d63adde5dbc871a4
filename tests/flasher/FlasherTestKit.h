// Helpers shared by the Burnkit tests: ELF files built in memory, a simulated meter listed in
// a temporary ports.conf, and stderr capture for the diagnostic texts.
#pragma once

#include "Bootloader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace kit {

struct Segment {
    uint32_t paddr = 0;
    QByteArray data;
    int64_t filesz = -1;  // p_filesz when it differs from data.size()
    int64_t offset = -1;  // p_offset when it should not point at data
};

inline void PutLe(QByteArray& b, int at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char(v >> (8 * i));
}

// A 32-bit little-endian ELF file: header, program headers right after it, segment data.
inline QByteArray BuildElf(const std::vector<Segment>& segs, int claimedPhnum = -1) {
    QByteArray f(52 + 32 * int(segs.size()), '\0');
    f.replace(0, 4, "\x7f" "ELF");
    f[4] = 1;  // 32-bit
    f[5] = 1;  // little-endian
    f[6] = 1;
    PutLe(f, 16, 2, 2);   // executable
    PutLe(f, 28, 52, 4);  // e_phoff
    PutLe(f, 40, 52, 2);  // e_ehsize
    PutLe(f, 42, 32, 2);  // e_phentsize
    PutLe(f, 44, claimedPhnum >= 0 ? claimedPhnum : int(segs.size()), 2);
    for (size_t i = 0; i < segs.size(); ++i) {
        const int ph = 52 + 32 * int(i);
        const Segment& s = segs[i];
        PutLe(f, ph, 1, 4);  // PT_LOAD
        PutLe(f, ph + 4, s.offset >= 0 ? uint32_t(s.offset) : uint32_t(f.size()), 4);
        PutLe(f, ph + 8, s.paddr, 4);
        PutLe(f, ph + 12, s.paddr, 4);
        PutLe(f, ph + 16, s.filesz >= 0 ? uint32_t(s.filesz) : uint32_t(s.data.size()), 4);
        PutLe(f, ph + 20, uint32_t(s.data.size()), 4);
        f += s.data;
    }
    return f;
}

inline QByteArray Pattern(int size, int seed) {
    QByteArray b(size, '\0');
    uint32_t x = 0x9E3779B9u * uint32_t(seed + 1);
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        b[i] = char(x >> 24);
    }
    return b;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A bootloader meter on a pty, reachable as COM3 through $XDG_CONFIG_HOME/Tremora/ports.conf.
struct Meter {
    tremora::sim::PtyMeter pty;
    tremora::sim::Bootloader boot;
    explicit Meter(tremora::sim::MeterIdentity id = {}) : boot(pty, id) {}
};

class Workbench {
public:
    Workbench() { qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8()); }
    ~Workbench() { qunsetenv("XDG_CONFIG_HOME"); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Lines for ports.conf besides auto=no (this machine's own serial devices stay out).
    bool SetPorts(const QStringList& lines) {
        QDir().mkpath(m_dir.filePath("Tremora"));
        return WriteFile(m_dir.filePath("Tremora/ports.conf"), ("auto=no\n" + lines.join('\n') + '\n').toUtf8());
    }
    bool valid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// Collects what is written to stderr (fd 2) while it lives.
class StderrCapture {
public:
    StderrCapture() {
        std::fflush(stderr);
        m_saved = dup(2);
        m_file = std::tmpfile();
        dup2(fileno(m_file), 2);
    }
    ~StderrCapture() { finish(); }
    QStringList finish() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
            std::rewind(m_file);
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, m_file)) > 0)
                m_text.append(buf, qsizetype(n));
            std::fclose(m_file);
        }
        QStringList lines;
        for (const QByteArray& l : m_text.split('\n'))
            if (l.startsWith("Burnkit: "))
                lines << QString::fromUtf8(l.mid(9));
        return lines;
    }

private:
    int m_saved = -1;
    std::FILE* m_file = nullptr;
    QByteArray m_text;
};

}  // namespace kit
