#pragma once
#include <string>
#include <vector>

#include "Draw.h"
#include "Regions.h"
#include "Toolpath.h"

// What a file of the set holds.
enum class FileKind { Report, Preview, Document, Svg, Dxf, Gcode };

// One file of the set: its suffix, what it holds and of which layer
// (kAllLayers for the all-layers document).
struct FileSetEntry {
    const char* Suffix;
    FileKind Kind;
    int Layer;
    bool ThirdLayerOnly; // written only with three layers
};

// Every file a set may hold, in the order of writing: first the set "Save
// All Files" writes by default, then the vector documents for CAM.
extern const FileSetEntry kFileSet[19];

// Which formats a save writes (the report always) and how the vector
// documents are made.
struct FileSetOptions {
    bool Eps = true;
    bool Bmp = true;
    bool Svg = false;
    bool Dxf = false;
    bool Gcode = false; // pocketing tool paths, one program per layer
    GeometryOptions Geometry;
    MachiningSettings Machining;
    int Seed = 0; // named in the programs' comments
    // How to make the design again, for the vector documents' metadata.
    std::vector<std::string> Description;
    // Write the documents on threads of their own beside the previews. A
    // batch that saves several sets at once turns it off.
    bool Threads = true;
    // Each file on the disk before it takes its name, the folder at the end.
    bool Sync = true;
    bool Writes(FileKind kind) const;
};

// The files of one save, in the order they are written.
struct FileSetResult {
    bool Ok = true;
    std::string Error;                 // the first failure: file name and reason
    std::vector<std::string> Written;  // full names
    std::vector<std::string> Skipped;  // previews not written (PreviewError says why)
    std::vector<std::string> Removed;  // stale files of the set from earlier saves
    std::vector<ToolpathSummary> Estimates; // of the G-code programs, per layer
};

// Report, layer previews and documents under savePath + baseName (joined as
// plain text). Each file goes through a temporary file renamed over the
// target, so a failure leaves earlier versions intact; the save stops at the
// first failing file. Every name of the set is checked before the first
// file is written. Two saves of one set wait for each other (a lock file
// beside the set), and a save removes temporary files of its set that a
// killed save left. Each file is on the disk before it takes its name, and
// the folder is synced at the end. A saved set is one design: once every file is in
// place, files of the same base name that the set holds in other settings
// (the other layer count, formats not chosen, previews that were skipped)
// are removed, so no layer of an earlier design is left beside it. A save
// that fails removes nothing.
FileSetResult SaveFileSet(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                          const std::string& baseName, bool threeLayers, const FileSetOptions& options = {});

// The report as saved: each line followed by CR LF.
bool SaveReport(const std::vector<std::string>& lines, const std::string& fileName, std::string* error,
                const std::string& tag = "", bool sync = true);
