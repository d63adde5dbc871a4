// The class registry file.
#include "ClassRegistry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folds A to Z only and leaves other bytes as they are, so the result does not depend on the
// locale and UTF-8 sequences stay whole. Every map key and every search goes through it.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The inverse of Unquote: a\b is written as "a\\b". A newline must become the two characters \n,
// because Load splits the file into lines before it looks at quotes.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + '"';
}

// Reads a quoted text at s[i] (which must be '"'); advances i past the closing quote.
bool Unquote(const std::string& s, size_t& i, std::string* out) {
    if (i >= s.size() || s[i] != '"')
        return false;
    out->clear();
    for (++i; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\') {
            if (++i >= s.size())
                return false;
            // After a backslash only n has a special meaning; any other character stands for
            // itself, which covers the escaped quote and backslash.
            c = s[i] == 'n' ? '\n' : s[i];
        }
        *out += c;
    }
    return false;
}

// Creates missing parents first: for /a/b/c with only /a present, the recursion makes /a/b and
// then /a/b/c. An existing path succeeds only if it is a directory.
bool MakeDirs(const std::string& dir) {
    if (dir.empty())
        return true;
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may create the directory between the stat
    // and this call.
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace

// XDG_DATA_HOME is used only when it is an absolute path; otherwise HOME decides, and without a
// usable HOME the path is relative to the current directory.
std::string ClassRegistry::DefaultPath() {
    std::string base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/')
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::string(h) + "/.local/share";
    else
        base = ".";
    return base + "/Tremora/classes.reg";
}

std::vector<std::string> ClassRegistry::SystemPaths() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs && *dirs ? dirs : "/usr/local/share/:/usr/share/";
    std::vector<std::string> out;
    size_t start = 0;
    // The default list yields /usr/local/share/Tremora/classes.reg and then the same under
    // /usr/share. Setting start to end + 1 after the last entry takes it past the size and ends
    // the loop; empty entries are dropped below.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string dir = list.substr(start, end - start);
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        if (!dir.empty() && dir[0] == '/') // relative entries are not valid here
            out.push_back(dir + "/Tremora/classes.reg");
        start = end + 1;
    }
    return out;
}

// Loads the files afresh on each call, so it sees what was last saved and not the unsaved changes
// of some other ClassRegistry object. When nothing is found, *error is empty if no file was
// damaged; on success it is not touched.
bool ClassRegistry::Lookup(std::string_view key, std::string_view name, std::string* value, std::string* error) {
    std::vector<std::string> files{DefaultPath()};
    for (std::string& p : SystemPaths())
        files.push_back(std::move(p));
    std::string damaged;
    for (const std::string& f : files) {
        ClassRegistry reg(f);
        std::string why;
        if (!reg.Load(&why)) {
            // Only the first damaged file is reported, which is the one with the highest
            // precedence.
            if (damaged.empty())
                damaged = why;
            continue;
        }
        if (reg.GetValue(key, name, value))
            return true;
    }
    if (error)
        *error = damaged;
    return false;
}

ClassRegistry::ClassRegistry(std::string path) : m_path(std::move(path)) {}

bool ClassRegistry::Load(std::string* error) {
    m_keys.clear();
    m_damaged = false;
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return true; // no registry yet
    std::string line;
    // Points into m_keys. Inserting into a std::map does not move its entries, so the pointer
    // stays valid while further keys are added.
    Entry* current = nullptr;
    int lineNo = 0;
    // Drops what was parsed so far, so callers never see half a file, and sets the flag that makes
    // Save refuse.
    auto fail = [&](const char* what) {
        if (error)
            *error = m_path + ":" + std::to_string(lineNo) + ": " + what;
        m_keys.clear();
        m_damaged = true;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            if (line.size() < 3 || line.back() != ']')
                return fail("bad key line");
            const std::string key = line.substr(1, line.size() - 2);
            // A key line that appears twice reopens the same entry: the first spelling of the path
            // is kept, values accumulate, and a repeated name takes the later value.
            CreateKey(key);
            current = &m_keys[Lower(key)];
            continue;
        }
        if (!current)
            return fail("value outside a key");
        std::string name;
        size_t i = 0;
        // The default value is stored under the empty name. A quoted empty name is rejected below,
        // so the default has just one written form.
        if (line[0] == '@')
            i = 1;
        else if (!Unquote(line, i, &name) || name.empty())
            return fail("bad value name");
        if (i >= line.size() || line[i] != '=')
            return fail("missing '='");
        ++i;
        std::string value;
        // Comparing i with the line size rejects text after the closing quote.
        if (!Unquote(line, i, &value) || i != line.size())
            return fail("bad value text");
        current->values[Lower(name)] = {name, value};
    }
    return true;
}

bool ClassRegistry::Save(std::string* error) const {
    if (m_damaged) {
        if (error)
            *error = m_path + ": the registry file is damaged; it was left as it is";
        return false;
    }
    const size_t slash = m_path.find_last_of('/');
    if (slash != std::string::npos && !MakeDirs(m_path.substr(0, slash))) {
        if (error)
            *error = "cannot create the folder of " + m_path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << "; Tremora class registry (classes root). Written by the component layer.\n";
    for (const auto& [lower, e] : m_keys) {
        text << '[' << e.path << "]\n";
        for (const auto& [ln, nv] : e.values)
            text << (nv.first.empty() ? std::string("@") : Quote(nv.first)) << '=' << Quote(nv.second) << '\n';
    }
    // The temporary file sits in the target's own folder because rename cannot cross file systems.
    // The process id keeps two processes from writing the same temporary file.
    const std::string tmp = m_path + ".tmp" + std::to_string(::getpid());
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        if (error)
            *error = "cannot write " + tmp + ": " + std::strerror(errno);
        return false;
    }
    const std::string s = text.str();
    const bool written = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    // The data is forced to disk before the rename, so that the new name does not come to stand
    // for contents that were never stored.
    const bool closed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    std::fclose(f);
    if (!written || !closed || std::rename(tmp.c_str(), m_path.c_str()) != 0) {
        if (error)
            *error = "cannot write " + m_path + ": " + std::strerror(errno);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// An empty path marks an entry that operator[] has just made. An existing key keeps its first
// spelling and its values.
void ClassRegistry::CreateKey(std::string_view key) {
    auto& e = m_keys[Lower(key)];
    if (e.path.empty())
        e.path = std::string(key);
}

// Replaces a value whose name differs only in case, and takes over the new spelling of the name.
void ClassRegistry::SetValue(std::string_view key, std::string_view name, std::string_view value) {
    CreateKey(key);
    m_keys[Lower(key)].values[Lower(name)] = {std::string(name), std::string(value)};
}

// Pass a null value to test for existence only. *value is left alone when the key or name is not
// found.
bool ClassRegistry::GetValue(std::string_view key, std::string_view name, std::string* value) const {
    auto k = m_keys.find(Lower(key));
    if (k == m_keys.end())
        return false;
    auto v = k->second.values.find(Lower(name));
    if (v == k->second.values.end())
        return false;
    if (value)
        *value = v->second.second;
    return true;
}

bool ClassRegistry::KeyExists(std::string_view key) const {
    const std::string l = Lower(key);
    if (m_keys.count(l))
        return true;
    // An implied parent has no entry of its own, so look for the first key at or after the path
    // plus a backslash. With only clsid\{...}\inprocserver32 stored, clsid is found this way,
    // while clsidx would not count as its child.
    auto it = m_keys.lower_bound(l + "\\");
    return it != m_keys.end() && it->first.compare(0, l.size() + 1, l + "\\") == 0;
}

void ClassRegistry::DeleteTree(std::string_view key) {
    const std::string l = Lower(key);
    const std::string prefix = l + "\\";
    // Scans the whole map because a key and its children need not be adjacent: a.1 sorts between a
    // and a\b, since the dot comes before the backslash.
    for (auto it = m_keys.begin(); it != m_keys.end();) {
        if (it->first == l || it->first.compare(0, prefix.size(), prefix) == 0)
            it = m_keys.erase(it);
        else
            ++it;
    }
}

// Returns copies with paths and names as written, though the order is that of the lower-case
// paths.
std::vector<ClassRegistry::Key> ClassRegistry::Keys() const {
    std::vector<Key> out;
    for (const auto& [l, e] : m_keys) {
        Key k{e.path, {}};
        for (const auto& [ln, nv] : e.values)
            k.values[nv.first] = nv.second;
        out.push_back(std::move(k));
    }
    return out;
}
