#pragma once
#include "base/Status.h"
#include <functional>
#include <string>
#include <vector>

namespace grovanta {

// A text as a message quotes it: whole up to a few hundred bytes; a longer
// one keeps its start and its end with its length between, so that no
// input makes a message larger than a line.
std::string Shortened(const std::string& text);

// A count of up to nine decimal digits, nothing else (no sign, no space).
bool ParseDigits(const std::string& text, long& out);

// Text for a message: control characters and bytes that are not printable
// shown as \xNN, so an argument cannot move the terminal's cursor.
std::string Printable(const std::string& text);

// Reads a small file whole: only a regular file (a folder, device or pipe
// is refused for what it is, never waited on) of at most `most` bytes.
// Errors give the path and the reason.
Result<std::string> ReadSmallFile(const std::string& path, size_t most);

// The text for XML or HTML: &, < and > (and " where `quotes`) as
// entities, control bytes other than LF and tab left out (XML allows none).
std::string XmlEscaped(const std::string& text, bool quotes = false);

// The lines of a text without their ends (LF or CR LF). Split without a
// stream: a failed allocation is thrown, not taken for the text's end.
std::vector<std::string> TextLines(const std::string& text);

// The text without the spaces, tabs and CRs at its ends.
std::string Trimmed(const std::string& text);

// A text of "setting: value" lines, as posts and machine profiles are:
// every line first to `check` (when given), then each that is neither
// empty nor a "#" comment to `take` with its number and its trimmed key
// and value. The first refusal ends it, said with its line's number ("line
// 3: ..."), as is a line without a colon.
Status ForEachSetting(const std::string& text, const std::function<Status(const std::string& line)>& check,
                      const std::function<Status(int number, const std::string& key, const std::string& value)>& take);

} // namespace grovanta
