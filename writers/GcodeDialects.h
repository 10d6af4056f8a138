#pragma once
// The controllers a program is written for, one row each: the key and
// caption the settings name it by, and what its program's start block says.
// Adding a controller is a row in GcodeDialects.cpp.
#include <span>

#include "cam/MachiningSettings.h"

namespace grovanta {

struct GcodeDialectRow {
    GcodeDialect Id;
    const char* Key;   // --dialect and design files: "grbl"
    const char* Label; // the window's: "GRBL 1.1"
    const char* Reset; // a setup's modes reset before the program's own, or ""
    bool Blending;     // G64 P after the start block: the controller blends within the arc tolerance
    const char* Note;  // a comment for the machinist, or ""
};

std::span<const GcodeDialectRow> GcodeDialects();
const GcodeDialectRow& DialectOf(GcodeDialect d);

} // namespace grovanta
