#include "writers/OutputFormats.h"

#include "writers/BmpWriter.h"
#include "writers/EpsWriter.h"
#include "writers/GcodeWriter.h"
#include "writers/ReliefWriter.h"
#include "writers/ReportWriter.h"
#include "writers/StlWriter.h"
#include "writers/VectorWriters.h"

namespace grovanta {

namespace {

// The first eight turns are the set "Save All Files" has always written:
// report, the first two layers' previews, the documents, then the third
// layer's preview and document.
const OutputFormat kFormats[] = {
    {"txt", "Report", "The parameter report, CR LF lines.", {{".txt", 0, 0}}, 1,
     false, true, false, false, FormatBox::None, nullptr, WriteReportFiles, 0, false},
    {"eps", "EPS", "Each layer and all layers as Encapsulated PostScript.",
     {{"_All.EPS", kAllLayers, 3}, {"_L1.EPS", 0, 4}, {"_L2.EPS", 1, 5}, {"_L3.EPS", 2, 7}}, 4,
     true, true, false, true, FormatBox::None, nullptr, WriteEpsFiles, 0, false},
    {"bmp", "BMP", "Each layer's 1-bit preview.", {{"_L1.BMP", 0, 1}, {"_L2.BMP", 1, 2}, {"_L3.BMP", 2, 6}}, 3,
     true, true, true, false, FormatBox::None, nullptr, WriteBmpFiles, 0, false},
    {"svg", "SVG", "Also save each layer and all layers as SVG (merged, trimmed outlines in the design unit).",
     {{"_L1.svg", 0, 8}, {"_L2.svg", 1, 9}, {"_L3.svg", 2, 10}, {"_All.svg", kAllLayers, 11}}, 4,
     true, false, false, true, FormatBox::FilesGroup, "SVG", WriteVectorFiles, int(VectorFormat::Svg), true},
    {"dxf", "DXF", "Also save each layer and all layers as DXF R12 (merged, trimmed closed polylines).",
     {{"_L1.dxf", 0, 12}, {"_L2.dxf", 1, 13}, {"_L3.dxf", 2, 14}, {"_All.dxf", kAllLayers, 15}}, 4,
     true, false, false, true, FormatBox::FilesGroup, "DXF", WriteVectorFiles, int(VectorFormat::Dxf), true},
    {"gcode", "G-code",
     "Writes NAME_L1.nc ... (or NAME_Job.nc, every layer in one program): tool paths that carve each groove along "
     "its line (or pocket the merged, trimmed grooves), with straight moves and arcs, for the controller chosen.",
     {{"_L1.nc", 0, 16}, {"_L2.nc", 1, 17}, {"_L3.nc", 2, 18}, {"_Job.nc", kAllLayers, 21, true}}, 4,
     true, false, false, true, FormatBox::MachiningPage,
     "Save G-code with \"Save All Files\"", WriteGcodeFiles, 0, true},
    {"relief", "Relief",
     "Also save the carved panel as the machining settings would cut it: NAME_Relief.png, shaded, and "
     "NAME_Height.png, a 16-bit height map.",
     {{"_Relief.png", kAllLayers, 19}, {"_Height.png", kAllLayers, 20}}, 2,
     true, false, false, true, FormatBox::FilesGroup, "Relief", WriteReliefFiles, 0, true},
    {"stl", "STL",
     "Also save the carved panel as a closed solid, NAME.stl: the relief on top, the stock's thickness below, in "
     "the design's unit, for renderers, 3D printers and CAM programs that finish from a model.",
     {{".stl", kAllLayers, 22}}, 1,
     true, false, false, true, FormatBox::FilesGroup, "STL", WriteStlFiles, 0, true},
};

unsigned BitOf(const OutputFormat& f) { return 1u << (&f - kFormats); }

} // namespace

std::span<const OutputFormat> OutputFormats() { return kFormats; }

const OutputFormat* FindFormat(std::string_view key)
{
    for (const OutputFormat& f : kFormats)
        if (key == f.Key) return &f;
    return nullptr;
}

FormatSet::FormatSet()
{
    for (const OutputFormat& f : kFormats)
        if (f.OnByDefault) FBits |= BitOf(f);
}

FormatSet FormatSet::None()
{
    FormatSet s;
    s.FBits = 0;
    for (const OutputFormat& f : kFormats)
        if (!f.Choosable) s.FBits |= BitOf(f);
    return s;
}

FormatSet FormatSet::All()
{
    FormatSet s;
    s.FBits = ~0u;
    return s;
}

bool FormatSet::Has(const OutputFormat& f) const { return !f.Choosable || (FBits & BitOf(f)) != 0; }

bool FormatSet::Has(std::string_view key) const
{
    const OutputFormat* f = FindFormat(key);
    return f != nullptr && Has(*f);
}

void FormatSet::Set(std::string_view key, bool on)
{
    const OutputFormat* f = FindFormat(key);
    if (f == nullptr || !f->Choosable) return;
    FBits = on ? FBits | BitOf(*f) : FBits & ~BitOf(*f);
}

std::string ChoosableFormatKeys(const char* separator)
{
    std::string keys;
    for (const OutputFormat& f : kFormats)
        if (f.Choosable) keys += (keys.empty() ? "" : separator) + std::string(f.Key);
    return keys;
}

std::string FormatKeys(const FormatSet& set)
{
    std::string keys;
    for (const OutputFormat& f : kFormats)
        if (f.Choosable && set.Has(f)) keys += (keys.empty() ? "" : ",") + std::string(f.Key);
    return keys;
}

} // namespace grovanta
