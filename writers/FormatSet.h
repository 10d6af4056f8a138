#pragma once
#include <string_view>

namespace grovanta {

struct OutputFormat;

// Which formats a save writes, by their keys (the rows of OutputFormats()).
class FormatSet {
public:
    FormatSet(); // those on by default
    static FormatSet None(); // the report alone
    static FormatSet All();
    bool Has(std::string_view key) const;
    bool Has(const OutputFormat& format) const;
    void Set(std::string_view key, bool on);
    bool operator==(const FormatSet&) const = default;

private:
    unsigned FBits = 0;
};

} // namespace grovanta
