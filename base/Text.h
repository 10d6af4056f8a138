#pragma once
#include "base/Status.h"
#include <string>

namespace grovanta {

// A text as a message quotes it: whole up to a few hundred bytes; a longer
// one keeps its start and its end with its length between, so that no
// input makes a message larger than a line.
std::string Shortened(const std::string& text);

// Reads a small file whole: only a regular file (a folder, device or pipe
// is refused for what it is, never waited on) of at most `most` bytes.
// Errors give the path and the reason.
Result<std::string> ReadSmallFile(const std::string& path, size_t most);

} // namespace grovanta
