#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cam/JobPlan.h"
#include "cam/Regions.h"
#include "cam/Toolpath.h"
#include "engine/Draw.h"
#include "writers/FormatSet.h"

namespace grovanta {

class SafeFileWriter;

// The formats a save can write, one row each: what the command line, the
// design file, the window's check boxes and the file set all loop over.
// Adding a format is a row here and a writer file.

// One file of a format: its name after the base name, the layer it holds
// (kAllLayers: all of them; files of a layer the pattern lacks are left
// out), and its turn in the order in which a set's files are written.
struct OutputFile {
    const char* Suffix = "";
    int Layer = 0;
    int Turn = 0; // the order a save writes its files in
    // The whole job's program: written instead of the layers' programs
    // when the settings ask for one program (ProgramSplit::Job).
    bool Job = false;
};

// What a save writes and how (the report always).
// How far a save's G-code programs have come, read by another thread for a
// progress display: Done of Total, a thousand for each program (Total 0: the
// save writes none, or has not come to them yet).
struct SaveProgress {
    std::atomic<long long> Done{0}, Total{0};
};

struct FileSetOptions {
    FormatSet Formats;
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
    // How long a save waits for another save of the same set, and whom it
    // tells that it waits.
    int LockWaitSeconds = 600;
    std::function<void(const std::string&)> OnWait;
    // The caller holds the set's lock already (a layout's save, for all of it).
    bool HoldsLock = false;
    // G-code estimated to cut beyond kLongestJobMinutes is refused before
    // anything is written (FileSetResult.JobTooLong), saying that
    // `ForceOption` writes it (nullptr: saying nothing of it); true writes it.
    bool AllowLongJob = false;
    const char* ForceOption = "--force";
    std::shared_ptr<SaveProgress> Progress; // optional
    // Set by another thread: the save stops where it plans (the programs,
    // a layout's cut list and overview) and says it was cancelled.
    std::shared_ptr<const std::atomic<bool>> Cancel;
    // The set of one panel of a layout: only the formats written per panel,
    // no report; PanelNote says which panel in the programs' comments.
    bool PanelSet = false;
    std::string PanelNote;
};

// What a format's writer is given.
struct SaveContext {
    const Drawing& Drawn;
    const std::vector<std::string>& Report;
    const FileSetOptions& Options;
    int LayerCount; // of the set: 2 or 3
    // The job's programs, made by the file set for the formats written
    // from them (null for the others).
    JobPlan* Plan = nullptr;
};

// A file of the set as its writer sees it.
struct FileOfSet {
    const OutputFormat* Format;
    const OutputFile* File;
};

// Writes n files of the set into open writers (not committed). When a
// target fails, it and every later one are abandoned and the earlier ones
// completed. Returns the index of the first failed target, or n.
using FormatWriter = size_t (*)(const SaveContext& c, const FileOfSet* files, SafeFileWriter* const* targets,
                                size_t n);

// Where the window offers a format.
enum class FormatBox { None, FilesGroup, MachiningPage };

struct OutputFormat {
    const char* Key = "";   // --formats and design files: "svg"
    const char* Label = ""; // "SVG"
    const char* Help = "";  // one sentence: the window's tooltip
    OutputFile Files[4] = {};
    int FileCount = 0;
    bool Choosable = true; // false: written by every save (the report)
    bool OnByDefault = false;
    bool FromPreviews = false; // made from the preview rasters: left out when the draw has none
    // Written on a thread of its own beside the rest; formats with the
    // same writer are written together (the SVG and DXF documents share
    // each layer's regions).
    bool OwnThread = true;
    FormatBox Box = FormatBox::None;
    const char* BoxCaption = nullptr; // the window's check box
    FormatWriter Write = nullptr;
    int Variant = 0; // told to a writer that writes several formats
    // Written for each panel of a layout, from its part of the pattern
    // (the others are written once, of the whole front).
    bool PerPanel = false;
    // What it asks of the tool paths: a save is reviewed for the most that
    // its formats ask before anything is written.
    ToolPathUse ToolPaths = ToolPathUse::None;
    // Printed from the job's plan, which the file set makes for it.
    bool FromPlan = false;
};

std::span<const OutputFormat> OutputFormats();
const OutputFormat* FindFormat(std::string_view key);
// The keys of the choosable formats: "eps, bmp, svg, dxf, gcode" (with the
// given separator).
std::string ChoosableFormatKeys(const char* separator);
std::string FormatKeys(const FormatSet& set);
// The most that the set's formats ask of the tool paths.
ToolPathUse ToolPathsOf(const FormatSet& set);
// Whether the set holds a format made from the preview rasters.
bool WritesPreviews(const FormatSet& set);

} // namespace grovanta
