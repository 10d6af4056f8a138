#pragma once
// A controller's post: how its programs are written, as data. The
// controllers of the settings each have one (writers/posts/*.post, read
// into the program), and a user's own post file has the same form:
//
//   # a comment line
//   name: LinuxCNC             the controller, for the programs' header
//   language: gcode            gcode or opensbp
//   extension: .nc             the programs' files (NAME_L1.nc ...): .nc, .ngc, .tap, .gcode, .cnc or .sbp
//   arcs: yes                  fitted arcs (G2/G3, CG), or straight moves only
//   dwell: seconds             G4 P in seconds or milliseconds (G-code)
//   line-end: lf               lf or crlf
//   note: ...                  a comment for the machinist
//   start: G40 G80             the start block, a line each, in order
//   end: M30                   the end block, a line each
//   tool-change: T{tool} M6    how the controller changes tools within a program, a line each
//                              ({tool}: the tool's number); none: a program per tool
//   retract: G53 G0 Z0         a machine-top retract before the first move and after the last
//
// In start and end lines {units} is the program's unit (G20 or G21; for
// OpenSBP the value %(25) has for it, 0 or 1), {other-units} the other
// one's, {tolerance} the arc tolerance.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Status.h"
#include "cam/MachiningSettings.h"

namespace grovanta {

enum class PostLanguage { Gcode, OpenSbp };

struct Post {
    std::string Name;
    PostLanguage Language = PostLanguage::Gcode;
    std::string Extension = ".nc";
    bool Arcs = true;
    bool DwellInMilliseconds = false;
    bool CrLf = false;
    std::string Note;
    std::vector<std::string> Start, End, ToolChange;
    std::string Retract;

    // The start or end lines with their placeholders filled in.
    std::vector<std::string> Lines(const std::vector<std::string>& block, Unit unit, double tolerance, int tool = 0) const;
    // What the program sets of the machine's state and what it leaves as
    // the operator set it, for the header: "sets G21 G90 G94 G17 G91.1;
    // keeps the work offset and the tool-length offset the operator set".
    std::string SetsAndKeeps(Unit unit, double tolerance) const;
};

// The extensions a post's programs may have.
std::span<const char* const> ProgramExtensions();

// Reads a post's text; a refusal names the line and what is wrong.
Result<Post> ParsePost(const std::string& text);
// Reads a post file (at most 64 KiB, a regular file); `text`, when given,
// takes the file's text.
Result<Post> LoadPost(const std::string& path, std::string* text = nullptr);

// The post of one of the settings' controllers.
Post BuiltInPost(GcodeDialect d);

} // namespace grovanta
