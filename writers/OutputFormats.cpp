/*
 * Holds one table with a row per output format and answers questions about which formats a save
 * has chosen. A FormatSet is a word of bits, each bit standing for a row by its position in the
 * table, so a key is first looked up as a row and the row then gives its bit. Formats that are not
 * choosable count as chosen whatever the bits say. The functions after the set's methods fold over
 * the chosen rows to tell a save what work it implies. Turns are numbered across the whole table,
 * not per row, and no two files share one.
 */
#include "writers/OutputFormats.h"
#include "writers/Post.h"

#include <algorithm>
#include <iterator>

#include "writers/BmpWriter.h"
#include "writers/EpsWriter.h"
#include "writers/GcodeWriter.h"
#include "writers/ReliefWriter.h"
#include "writers/ReportWriter.h"
#include "writers/SetupSheetWriter.h"
#include "writers/StlWriter.h"
#include "writers/ThreeMfWriter.h"
#include "writers/VectorWriters.h"

namespace grovanta {

namespace {

// The first eight turns are the set "Save All Files" has always written:
// report, the first two layers' previews, the documents, then the third
// layer's preview and document.
const OutputFormat kFormats[] = {
    {.Key = "txt",
     .Label = "Report",
     .Help = "The parameter report, CR LF lines.",
     .Files = {{.Suffix = ".txt", .Layer = 0, .Turn = 0}},
     .FileCount = 1,
     .Choosable = false,
     .OnByDefault = true,
     .OwnThread = false,
     .Write = WriteReportFiles},
    {.Key = "eps",
     .Label = "EPS",
     .Help = "Each layer and all layers as Encapsulated PostScript.",
     .Files = {{.Suffix = "_All.EPS", .Layer = kAllLayers, .Turn = 3},
               {.Suffix = "_L1.EPS", .Layer = 0, .Turn = 4},
               {.Suffix = "_L2.EPS", .Layer = 1, .Turn = 5},
               {.Suffix = "_L3.EPS", .Layer = 2, .Turn = 7}},
     .FileCount = 4,
     .OnByDefault = true,
     .Write = WriteEpsFiles},
    {.Key = "bmp",
     .Label = "BMP",
     .Help = "Each layer's 1-bit preview.",
     .Files = {{.Suffix = "_L1.BMP", .Layer = 0, .Turn = 1},
               {.Suffix = "_L2.BMP", .Layer = 1, .Turn = 2},
               {.Suffix = "_L3.BMP", .Layer = 2, .Turn = 6}},
     .FileCount = 3,
     .OnByDefault = true,
     .FromPreviews = true,
     .OwnThread = false,
     .Write = WriteBmpFiles},
    {.Key = "svg",
     .Label = "SVG",
     .Help = "Also save each layer and all layers as SVG (merged, trimmed outlines in the design unit).",
     .Files = {{.Suffix = "_L1.svg", .Layer = 0, .Turn = 8},
               {.Suffix = "_L2.svg", .Layer = 1, .Turn = 9},
               {.Suffix = "_L3.svg", .Layer = 2, .Turn = 10},
               {.Suffix = "_All.svg", .Layer = kAllLayers, .Turn = 11}},
     .FileCount = 4,
     .Box = FormatBox::FilesGroup,
     .BoxCaption = "SVG",
     .Write = WriteVectorFiles,
     .Variant = int(VectorFormat::Svg),
     .PerPanel = true},
    {.Key = "dxf",
     .Label = "DXF",
     .Help = "Also save each layer and all layers as DXF R12 (merged, trimmed closed polylines).",
     .Files = {{.Suffix = "_L1.dxf", .Layer = 0, .Turn = 12},
               {.Suffix = "_L2.dxf", .Layer = 1, .Turn = 13},
               {.Suffix = "_L3.dxf", .Layer = 2, .Turn = 14},
               {.Suffix = "_All.dxf", .Layer = kAllLayers, .Turn = 15}},
     .FileCount = 4,
     .Box = FormatBox::FilesGroup,
     .BoxCaption = "DXF",
     .Write = WriteVectorFiles,
     .Variant = int(VectorFormat::Dxf),
     .PerPanel = true},
    {.Key = "gcode",
     .Label = "G-code",
     .Help = "Writes NAME_L1.nc ... (or NAME_Job.nc, every layer in one program): tool paths that carve each groove "
             "along its line (or pocket the merged, trimmed grooves), with straight moves and arcs, for the "
             "controller chosen.",
     .Files = {{.Suffix = "_L1.nc", .Layer = 0, .Turn = 16},
               {.Suffix = "_L2.nc", .Layer = 1, .Turn = 17},
               {.Suffix = "_L3.nc", .Layer = 2, .Turn = 18},
               {.Suffix = "_Job.nc", .Layer = kAllLayers, .Turn = 21, .Job = true},
               {.Suffix = "_L1_Rough.nc", .Layer = 0, .Turn = 27, .Rough = true},
               {.Suffix = "_L2_Rough.nc", .Layer = 1, .Turn = 28, .Rough = true},
               {.Suffix = "_L3_Rough.nc", .Layer = 2, .Turn = 29, .Rough = true},
               {.Suffix = "_Job_Rough.nc", .Layer = kAllLayers, .Turn = 30, .Job = true, .Rough = true}},
     .FileCount = 8,
     .Box = FormatBox::MachiningPage,
     .BoxCaption = "Save G-code with \"Save All Files\"",
     .Write = WriteGcodeFiles,
     .PerPanel = true,
     .ToolPaths = ToolPathUse::Programs,
     .FromPlan = true,
     .PostExtension = true},
    {.Key = "relief",
     .Label = "Relief",
     .Help = "Also save the carved panel as the machining settings would cut it: NAME_Relief.png, shaded, "
             "NAME_Height.png, a 16-bit height map, and NAME_Height8.png, the same in 8 bits for the programs "
             "that read only those.",
     .Files = {{.Suffix = "_Relief.png", .Layer = kAllLayers, .Turn = 19},
               {.Suffix = "_Height.png", .Layer = kAllLayers, .Turn = 20},
               {.Suffix = "_Height8.png", .Layer = kAllLayers, .Turn = 23}},
     .FileCount = 3,
     .Box = FormatBox::FilesGroup,
     .BoxCaption = "Relief",
     .Write = WriteReliefFiles,
     .PerPanel = true,
     .ToolPaths = ToolPathUse::Picture,
     .FromRelief = true},
    {.Key = "stl",
     .Label = "STL",
     .Help = "Also save the carved panel as a closed solid, NAME.stl: the relief on top, the stock's thickness "
             "below, in millimetres (or the design's unit), for renderers, 3D printers and CAM programs that finish "
             "from a model.",
     .Files = {{.Suffix = ".stl", .Layer = kAllLayers, .Turn = 22}},
     .FileCount = 1,
     .Box = FormatBox::FilesGroup,
     .BoxCaption = "STL",
     .Write = WriteStlFiles,
     .PerPanel = true,
     .ToolPaths = ToolPathUse::Solid,
     .FromRelief = true},
    {.Key = "setup",
     .Label = "Setup sheet",
#ifdef GROVANTA_HAVE_CAIRO
     .Help = "Also save the operator's setup sheet, NAME_Setup.html and NAME_Setup.pdf: how to zero, the stock, "
             "where clamps may go, the tools, the programs in their run order with their times, and a picture of "
             "the carved panel.",
     .Files = {{.Suffix = "_Setup.html", .Layer = kAllLayers, .Turn = 25},
               {.Suffix = "_Setup.pdf", .Layer = kAllLayers, .Turn = 26}},
     .FileCount = 2,
#else
     .Help = "Also save the operator's setup sheet, NAME_Setup.html (this build writes no PDF): how to zero, the "
             "stock, where clamps may go, the tools, the programs in their run order with their times, and a "
             "picture of the carved panel.",
     .Files = {{.Suffix = "_Setup.html", .Layer = kAllLayers, .Turn = 25}},
     .FileCount = 1,
#endif
     .Box = FormatBox::MachiningPage,
     .BoxCaption = "Save a setup sheet with \"Save All Files\"",
     .Write = WriteSetupFiles,
     .PerPanel = true,
     .ToolPaths = ToolPathUse::Programs,
     .FromPlan = true,
     .FromRelief = true},
#ifdef GROVANTA_HAVE_3MF
    {.Key = "3mf",
     .Label = "3MF",
     .Help = "Also save the carved panel as a 3MF package, NAME.3mf: the solid of the STL file as one mesh, in the "
             "design's unit, which the package carries.",
     .Files = {{.Suffix = ".3mf", .Layer = kAllLayers, .Turn = 24}},
     .FileCount = 1,
     .Box = FormatBox::MachiningPage,
     .BoxCaption = "Save 3MF with \"Save All Files\"",
     .Write = Write3mfFiles,
     .PerPanel = true,
     .ToolPaths = ToolPathUse::Solid,
     .FromRelief = true},
#endif
};

// The bit comes from the row's address, so `f` must refer to an element of kFormats itself; a copy
// of a row would give a meaningless shift. "txt" is row 0 and gives 1, "svg" is row 3 and gives 8.
// Moving a row changes its bit. The row that may be compiled out stands last, so the others keep
// their bits in either build.
unsigned BitOf(const OutputFormat& f) { return 1u << (&f - kFormats); }
// A 33rd row would shift 1u by its full width, which is undefined, and FBits would have no place
// for it.
static_assert(std::size(kFormats) <= 32, "a format set holds a bit per format");

} // namespace

// Hands out the table itself, not a copy: callers should loop by reference, since FormatSet::Has
// finds a row's bit from its address.
std::span<const OutputFormat> OutputFormats() { return kFormats; }

// The match is exact, case included. The result points into the table, so it stays valid and can
// be passed to BitOf; a key without a row in this build gives null.
const OutputFormat* FindFormat(std::string_view key)
{
    for (const OutputFormat& f : kFormats)
        if (key == f.Key) return &f;
    return nullptr;
}

FormatSet::FormatSet()
{
    // The rows marked on, "txt", "eps" and "bmp", add 1, 2 and 4.
    for (const OutputFormat& f : kFormats)
        if (f.OnByDefault) FBits |= BitOf(f);
}

FormatSet FormatSet::None()
{
    // The constructor has already turned the default formats on, so the bits must be cleared
    // before the loop.
    FormatSet s;
    s.FBits = 0;
    // Even the emptiest set keeps the formats that cannot be turned off, so its bits agree with
    // what Has answers.
    for (const OutputFormat& f : kFormats)
        if (!f.Choosable) s.FBits |= BitOf(f);
    return s;
}

FormatSet FormatSet::All()
{
    FormatSet s;
    // Also sets bits past the last row. They have no effect on Has, which tests only the bits of
    // rows.
    s.FBits = ~0u;
    return s;
}

// The Choosable test comes first, so a format that is not choosable is in every set, even if its
// bit is clear.
bool FormatSet::Has(const OutputFormat& f) const { return !f.Choosable || (FBits & BitOf(f)) != 0; }

bool FormatSet::Has(std::string_view key) const
{
    const OutputFormat* f = FindFormat(key);
    // An unknown key is in no set, not even in All(): "3mf" gives false when its row is not
    // compiled in.
    return f != nullptr && Has(*f);
}

void FormatSet::Set(std::string_view key, bool on)
{
    const OutputFormat* f = FindFormat(key);
    // An unknown key and a format that cannot be turned off are both ignored without a word; a
    // caller that wants to report a mistyped key has to ask FindFormat first.
    if (f == nullptr || !f->Choosable) return;
    // Only this row's bit changes: with bits 15, turning "svg" (8) off leaves 7, and turning it
    // off again still leaves 7.
    FBits = on ? FBits | BitOf(*f) : FBits & ~BitOf(*f);
}

std::string ChoosableFormatKeys(const char* separator)
{
    std::string keys;
    // Keys come in table order with the separator only between them, so with ", " the list starts
    // "eps, bmp, svg". The report's key is left out because Set would ignore it.
    for (const OutputFormat& f : kFormats)
        if (f.Choosable) keys += (keys.empty() ? "" : separator) + std::string(f.Key);
    return keys;
}

// Reduces the set to its single greatest use of tool paths. A setup sheet counts as Programs even
// when no G-code is chosen.
ToolPathUse ToolPathsOf(const FormatSet& set)
{
    ToolPathUse most = ToolPathUse::None;
    // std::max compares the enumerators by value, so the order in which ToolPathUse declares them
    // decides which use wins when, say, a relief (Picture) and G-code (Programs) are both chosen.
    for (const OutputFormat& f : kFormats)
        if (set.Has(f)) most = std::max(most, f.ToolPaths);
    return most;
}

// True as soon as one chosen format is made from the previews; in the table only "bmp" is marked
// so.
bool WritesPreviews(const FormatSet& set)
{
    for (const OutputFormat& f : kFormats)
        if (set.Has(f) && f.FromPreviews) return true;
    return false;
}

// The chosen keys in table order, joined by commas without spaces, each one a key that Set
// accepts. The report is left out although every set has it, so FormatSet::None() gives an empty
// string.
std::string FormatKeys(const FormatSet& set)
{
    std::string keys;
    for (const OutputFormat& f : kFormats)
        if (f.Choosable && set.Has(f)) keys += (keys.empty() ? "" : ",") + std::string(f.Key);
    return keys;
}

} // namespace grovanta

namespace grovanta {

// A post supplied with the settings wins over the dialect, which is then not consulted. The post
// is returned by value, so it does not depend on `d` living on. SaveLayout and SaveDesign take the
// program files' extension from here, so the names they check and remove follow the same choice.
Post PostOf(const DocumentSettings& d) { return d.OwnPost ? *d.OwnPost : BuiltInPost(d.Machining.Dialect); }

} // namespace grovanta
