#pragma once
// The controllers a program is written for, one row each: the key and
// caption the settings name it by, and its post (how its programs are
// written: Post.h). Adding a controller is a row in GcodeDialects.cpp and
// its post file in writers/posts.
#include <span>

#include "cam/MachiningSettings.h"

namespace grovanta {

struct GcodeDialectRow {
    GcodeDialect Id;
    const char* Key;   // --dialect and design files: "grbl"
    const char* Label; // the window's: "GRBL 1.1"
    const char* PostText; // its post file's text
};

std::span<const GcodeDialectRow> GcodeDialects();
const GcodeDialectRow& DialectOf(GcodeDialect d);

} // namespace grovanta
