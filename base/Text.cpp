#include "base/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/Portable.h"

namespace grovanta {

namespace {

// Where a cut at `at` keeps whole UTF-8 characters: back to a character's first byte.
size_t CharacterStart(const std::string& s, size_t at)
{
    while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    return at;
}

std::string Bytes(size_t n)
{
    // Thousands apart, as a person reads a large count.
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + " bytes";
}

} // namespace

std::string Shortened(const std::string& text)
{
    constexpr size_t kMost = 240, kHead = 160, kTail = 40;
    if (text.size() <= kMost) return text;
    const size_t head = CharacterStart(text, kHead), tail = CharacterStart(text, text.size() - kTail);
    return text.substr(0, head) + "...(" + Bytes(text.size()) + " in all)..." + text.substr(tail);
}

Result<std::string> ReadSmallFile(const std::string& path, size_t most)
{
    std::string text, error;
    const std::string name = "\"" + Shortened(path) + "\"";
    // Not blocking on a pipe that nobody writes to: what it is is known
    // only once it is open.
    const int fd = OpenForReading(path);
    if (fd < 0) {
        return Status::Failure("cannot open " + name + ": " + std::strerror(errno));
    }
    unsigned long long size = 0;
    const char* what = NotARegularFile(fd, size);
    if (what == nullptr) {
        error = "cannot read " + name + ": " + std::strerror(errno);
    } else if (*what != 0) {
        error = name + " is " + std::string(what) + ", not a file";
    } else if (size > most) {
        error = name + " is too large (" + Bytes(size_t(size)) + "; at most " + Bytes(most) + ")";
    }
    if (!error.empty()) {
        CloseFile(fd);
        return Status::Failure(error);
    }
    // Read to the end, but never past the limit (the file may grow meanwhile).
    text.resize(most + 1);
    size_t got = 0;
    while (got < text.size()) {
        const long n = ReadSome(fd, &text[got], text.size() - got);
        if (n < 0) {
            const std::string why = "cannot read " + name + ": " + std::strerror(errno);
            CloseFile(fd);
            return Status::Failure(why);
        }
        if (n == 0) break;
        got += size_t(n);
    }
    CloseFile(fd);
    if (got > most) return Status::Failure(name + " is too large (more than " + Bytes(most) + ")");
    text.resize(got);
    return text;
}

std::vector<std::string> TextLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t from = 0; from < text.size();) {
        const size_t end = std::min(text.find('\n', from), text.size());
        lines.push_back(text.substr(from, end - from));
        if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
        from = end + 1;
    }
    return lines;
}

std::string Trimmed(const std::string& text)
{
    const size_t a = text.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    return text.substr(a, text.find_last_not_of(" \t\r") - a + 1);
}

Status ForEachSetting(const std::string& text, const std::function<Status(const std::string& line)>& check,
                      const std::function<Status(int number, const std::string& key, const std::string& value)>& take)
{
    int number = 0;
    for (const std::string& raw : TextLines(text)) {
        ++number;
        auto failed = [number](const Status& s) { return Status::Failure("line " + std::to_string(number) + ": " + s.Error()); };
        if (check)
            if (const Status s = check(raw); !s) return failed(s);
        const std::string line = Trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return failed(Status::Failure("not \"setting: value\""));
        if (const Status s = take(number, Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1))); !s)
            return failed(s);
    }
    return {};
}

std::string XmlEscaped(const std::string& text, bool quotes)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (quotes) out += "&quot;";
            else out += c;
            break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t') out += c;
        }
    }
    return out;
}

std::string Printable(const std::string& text)
{
    std::string out;
    auto escape = [&out](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", c);
        out += buf;
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f)
                escape(c);
            else
                out += char(c);
            ++i;
            continue;
        }
        // UTF-8 passes (names in other scripts) but for the C1 controls
        // (U+0080-U+009F), which terminals obey; other bytes are escaped.
        const int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        bool valid = length > 0 && i + size_t(length) <= text.size();
        unsigned long code = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        for (int k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && (code < 0x10000 || code > 0x10FFFF)) &&
                !(code >= 0xD800 && code <= 0xDFFF) && !(code >= 0x80 && code <= 0x9F);
        if (!valid) {
            escape(c);
            ++i;
            continue;
        }
        out.append(text, i, size_t(length));
        i += size_t(length);
    }
    return out;
}

bool ParseDigits(const std::string& s, long& out)
{
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stol(s);
    return true;
}

} // namespace grovanta
