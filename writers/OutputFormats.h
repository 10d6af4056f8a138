#pragma once
#include <cstddef>
#include <memory>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cam/JobPlan.h"
#include "cam/Relief.h"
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
    // The roughing end mill's program, written where the settings rough
    // (the job's only where the post changes no tools).
    bool Rough = false;
};

// What a set's documents say of their design beside the drawing: how the
// regions and the tool paths are made, the seed, how to make the design
// again, and (a layout's panel) which panel it is.
struct Post;
struct MachineProfile;

struct DocumentSettings {
    GeometryOptions Geometry;
    MachiningSettings Machining;
    int Seed = 0; // named in the programs' comments
    // How to make the design again, for the vector documents' metadata.
    std::vector<std::string> Description;
    // A layout's panel: said in the programs' comments.
    std::string PanelNote;
    // A user's own post for the programs (null: the controller's).
    std::shared_ptr<const Post> OwnPost;
    // The machine the programs are for: a job beyond its travel is refused
    // (null: none said).
    std::shared_ptr<const MachineProfile> Machine;
    // The material whose feeds were taken (empty: none named).
    std::string Material;
};
// The post the programs are written with.
Post PostOf(const DocumentSettings& d);

// What a format's writer prints: the drawing and its report, the settings
// its documents say, and what the file set made for the formats that need
// it (a writer never locks, waits, cancels or tells progress).
struct WriterInput {
    const Drawing& Drawn;
    const std::vector<std::string>& Report;
    const DocumentSettings& Document;
    int LayerCount; // of the set: 2 or 3
    JobPlan* Plan = nullptr;           // formats printed from the job's plan
    const HeightMap* Relief = nullptr; // formats made from the carved panel (in the pattern's frame)
};

// A file of the set as its writer sees it.
struct FileOfSet {
    const OutputFormat* Format;
    const OutputFile* File;
    // What its name ends in: the file's suffix, for the programs with the
    // post's extension ("_L1.sbp").
    std::string Suffix;
};

// Writes n files of the set into open writers (not committed). When a
// target fails, it and every later one are abandoned and the earlier ones
// completed. Returns the index of the first failed target, or n.
using FormatWriter = size_t (*)(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets,
                                size_t n);

// Where the window offers a format.
enum class FormatBox { None, FilesGroup, MachiningPage };

struct OutputFormat {
    const char* Key = "";   // --formats and design files: "svg"
    const char* Label = ""; // "SVG"
    const char* Help = "";  // one sentence: the window's tooltip
    OutputFile Files[8] = {};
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
    // Printed from the job's plan, or made from the carved panel's relief,
    // which the file set makes for them (once for all formats that need it).
    bool FromPlan = false;
    bool FromRelief = false;
    // Programs: its files end in the post's extension (NAME_L1.sbp).
    bool PostExtension = false;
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
