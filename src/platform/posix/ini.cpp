// The INI reader and writer of the POSIX build.  The file is read whole,
// looked up line by line and, for a write, rebuilt with one line changed or
// added; nothing is cached between calls.
#include "platform/ini.h"
#include "platform/posix/ini_text.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace ox::platform {

namespace {
struct Line {
    size_t begin, end;  // of the line's text, without its line end
};

bool ReadWhole(const char* file, std::string* out) {
    std::FILE* f = std::fopen(file, "rb");
    if (f == nullptr) return false;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    std::fclose(f);
    return true;
}

std::vector<Line> SplitLines(const std::string& s) {
    std::vector<Line> lines;
    size_t at = 0;
    while (at < s.size()) {
        size_t nl = s.find('\n', at);
        size_t stop = nl == std::string::npos ? s.size() : nl;
        size_t end = stop > at && s[stop - 1] == '\r' ? stop - 1 : stop;
        lines.push_back({at, end});
        at = nl == std::string::npos ? s.size() : nl + 1;
    }
    return lines;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

void Trim(const std::string& s, size_t* a, size_t* b) {
    while (*a < *b && Blank(s[*a])) ++*a;
    while (*b > *a && Blank(s[*b - 1])) --*b;
}

bool SameName(const std::string& s, size_t a, size_t b, const char* name) {
    size_t n = std::strlen(name);
    return b - a == n && ::strncasecmp(s.data() + a, name, n) == 0;
}

// A "[name]" line: true with the name's bounds.
bool SectionName(const std::string& s, const Line& l, size_t* a, size_t* b) {
    size_t p = l.begin, e = l.end;
    Trim(s, &p, &e);
    if (p >= e || s[p] != '[') return false;
    size_t close = s.find(']', p);
    if (close == std::string::npos || close >= e) close = e;
    *a = p + 1;
    *b = close;
    Trim(s, a, b);
    return true;
}

// A "name=value" line (comments are not): true with the bounds of both.
bool KeyValue(const std::string& s, const Line& l, size_t* ka, size_t* kb, size_t* va, size_t* vb) {
    size_t p = l.begin, e = l.end;
    Trim(s, &p, &e);
    if (p >= e || s[p] == ';') return false;
    size_t eq = s.find('=', p);
    if (eq == std::string::npos || eq >= e) return false;
    *ka = p;
    *kb = eq;
    Trim(s, ka, kb);
    *va = eq + 1;
    *vb = e;
    Trim(s, va, vb);
    return true;
}

// Where a key sits: the index of its section's line and of its own line,
// and the last line of the section that is not blank.
struct Place {
    long section = -1, key = -1, lastFilled = -1;
    size_t valueBegin = 0, valueEnd = 0, keyBegin = 0, keyEnd = 0;
};

Place Find(const std::string& s, const std::vector<Line>& lines, const char* section, const char* key) {
    Place p;
    bool inside = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        size_t a, b, c, d;
        if (SectionName(s, lines[i], &a, &b)) {
            if (p.section >= 0) break;  // the first matching section only
            inside = SameName(s, a, b, section);
            if (inside) p.section = p.lastFilled = static_cast<long>(i);
            continue;
        }
        if (!inside) continue;
        size_t x = lines[i].begin, y = lines[i].end;
        Trim(s, &x, &y);
        if (x < y) p.lastFilled = static_cast<long>(i);
        if (p.key < 0 && KeyValue(s, lines[i], &a, &b, &c, &d) && SameName(s, a, b, key)) {
            p.key = static_cast<long>(i);
            p.keyBegin = a;
            p.keyEnd = b;
            p.valueBegin = c;
            p.valueEnd = d;
        }
    }
    return p;
}

bool WriteFully(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The new contents go to a temporary file beside the original, then
// replace it in one rename.
bool Replace(const char* file, const std::string& contents) {
    std::string tmp = std::string(file) + ".XXXXXX";
    int fd = ::mkstemp(&tmp[0]);
    if (fd < 0) return false;
    struct stat st;
    mode_t mode = ::stat(file, &st) == 0 ? (st.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0 && WriteFully(fd, contents) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = ::rename(tmp.c_str(), file) == 0;
    if (!ok) ::unlink(tmp.c_str());
    return ok;
}
}  // namespace

bool ProfileFind(const std::string& s, const char* section, const char* key, std::string* value) {
    std::vector<Line> lines = SplitLines(s);
    Place p = Find(s, lines, section, key);
    if (p.key < 0) return false;
    size_t a = p.valueBegin, b = p.valueEnd;
    if (b - a >= 2 && (s[a] == '"' || s[a] == '\'') && s[b - 1] == s[a]) {
        ++a;
        --b;
    }
    value->assign(s, a, b - a);
    return true;
}

int32_t ProfileInt(const std::string& v, int32_t def) {
    if (v.empty()) return def;
    size_t i = 0;
    bool negative = false;
    if (v[i] == '+' || v[i] == '-') negative = v[i++] == '-';
    uint32_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        n = n * 10u + static_cast<uint32_t>(v[i] - '0');  // wraps as the Windows reader does
    return static_cast<int32_t>(negative ? 0u - n : n);
}

std::string ProfileSet(const std::string& s, const char* section, const char* key, const char* value) {
    const char* eol = s.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<Line> lines = SplitLines(s);
    Place p = Find(s, lines, section, key);
    std::string out;
    if (p.key >= 0) {
        // The key keeps its own spelling; only the rest of its line changes.
        const Line& l = lines[static_cast<size_t>(p.key)];
        out.assign(s, 0, l.begin);
        out.append(s, p.keyBegin, p.keyEnd - p.keyBegin);
        out.append("=").append(value);
        out.append(s, l.end, std::string::npos);
    } else if (p.section >= 0) {
        const Line& l = lines[static_cast<size_t>(p.lastFilled)];
        size_t after = l.end;
        out.assign(s, 0, after);
        out.append(eol).append(key).append("=").append(value);
        out.append(s, after, std::string::npos);
        if (after == s.size()) out.append(eol);
    } else {
        out = s;
        // A last line cut after its CR gets its LF: another line end would
        // leave the CR inside that line's value.
        if (!out.empty() && out.back() != '\n') out.append(out.back() == '\r' ? "\n" : eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
    }
    return out;
}

namespace {
bool Lookup(const char* section, const char* key, const char* file, std::string* value) {
    if (section == nullptr || key == nullptr || file == nullptr) return false;
    std::string s;
    return ReadWhole(file, &s) && ProfileFind(s, section, key, value);
}
}  // namespace

int32_t ProfileReadInt(const char* section, const char* key, int32_t def, const char* file) {
    std::string v;
    if (!Lookup(section, key, file, &v)) return def;
    return ProfileInt(v, def);
}

int32_t ProfileReadString(const char* section, const char* key, const char* file, char* out,
                          size_t size) {
    if (out == nullptr || size == 0) return 0;
    std::string v;
    if (!Lookup(section, key, file, &v)) v.clear();
    size_t n = v.size() < size - 1 ? v.size() : size - 1;
    std::memcpy(out, v.data(), n);
    out[n] = '\0';
    return static_cast<int32_t>(n);
}

bool ProfileWriteString(const char* section, const char* key, const char* value, const char* file) {
    if (section == nullptr || key == nullptr || value == nullptr || file == nullptr) return false;
    std::string s;
    if (!ReadWhole(file, &s) && errno != ENOENT) return false;
    return Replace(file, ProfileSet(s, section, key, value));
}

}  // namespace ox::platform
