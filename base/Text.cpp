#include "base/Text.h"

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

} // namespace grovanta
