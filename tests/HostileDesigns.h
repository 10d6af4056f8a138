#pragma once
// Design files and paths that a careless or hostile hand may give: each is
// refused with a short message naming what it is, before anything changes.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/TestUtil.h"

namespace testutil {

struct HostileDesign {
    std::string name;
    std::string path;
    std::string says; // a part of the message
};

inline std::string Nested(int levels) { return std::string(size_t(levels), '[') + std::string(size_t(levels), ']'); }

// Makes the files in `dir`.
inline std::vector<HostileDesign> MakeHostileDesigns(const std::filesystem::path& dir)
{
    const std::string head = "{\"format\":\"grovanta-design\",\"version\":1,";
    const std::string deep = Nested(70000);
    struct Text {
        const char* name;
        std::string text;
        const char* says;
    } texts[] = {
        {"nested_units", head + "\"units\":" + deep + "}", "nested more than"},
        {"nested_field", head + "\"fields\":{\"seed\":" + deep + "}}", "nested more than"},
        {"nested_formats", head + "\"output\":{\"formats\":" + deep + "}}", "nested more than"},
        {"nested_trim", head + "\"output\":{\"trim\":" + deep + "}}", "nested more than"},
        {"nested_overcut", head + "\"output\":{\"overcut\":" + deep + "}}", "nested more than"},
        {"oversized", head + "\"notes\":\"" + std::string(3 << 20, 'x') + "\"}", "is too large"},
        {"long_value", head + "\"fields\":{\"seed\":[\"" + std::string(200000, '7') + "\"]}}", "must be a text"},
        // A number of 200,000 digits is quoted shortened.
        {"huge_number", head + "\"fields\":{\"seed\":" + std::string(200000, '7') + "}}", "number"},
        // A key given twice: refused, not the last taken.
        {"units_twice", head + "\"units\":\"inch\",\"units\":\"mm\",\"fields\":{}}", "the key \"units\" is given twice"},
        {"fields_twice", head + "\"fields\":{\"seed\":\"300\"},\"fields\":{\"groove-sets\":\"5\"}}",
         "the key \"fields\" is given twice"},
        {"field_twice", head + "\"fields\":{\"seed\":\"300\",\"seed\":\"301\"}}", "the key \"seed\" is given twice"},
    };
    std::vector<HostileDesign> out;
    for (const Text& t : texts) {
        const std::string path = (dir / (std::string(t.name) + ".grovanta")).string();
        WriteFile(path, t.text);
        out.push_back({t.name, path, t.says});
    }
    const std::string fifo = (dir / "fifo.grovanta").string();
    ::mkfifo(fifo.c_str(), 0600);
    out.push_back({"fifo", fifo, "is a pipe"});
    out.push_back({"device", "/dev/zero", "is a device"});
    std::filesystem::create_directories(dir / "folder.grovanta");
    out.push_back({"folder", (dir / "folder.grovanta").string(), "is a folder"});
    const std::string loop = (dir / "loop.grovanta").string();
    std::filesystem::create_symlink("loop.grovanta", loop);
    out.push_back({"symlink_loop", loop, "Too many levels of symbolic links"});
    return out;
}

} // namespace testutil
