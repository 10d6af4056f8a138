/*
 * Builds the text of a DXF drawing in three pieces that must be joined in order. The head ends
 * with the ENTITIES section still open, each region adds its outlines there, and the tail adds the
 * door, frame, material and registration outlines before closing the section and the file. Nothing
 * is remembered between the pieces, so the caller passes the same pattern to each, and the head's
 * layer mask and door flag must cover the layers that the later pieces draw on.
 */
#include "writers/DxfWriter.h"

#include <cmath>

#include "base/ExtMath.h"
#include "base/NumberFormat.h"
#include "writers/VectorWriters.h"

namespace grovanta {

// Layers count from 0 but names from 1: layer 0 gives GROOVES_L1. The layer table and the outlines
// both take their names here, so they match.
std::string DxfLayerName(int layer) { return "GROOVES_L" + std::to_string(layer + 1); }

namespace {

// AutoCAD colour indices: red, blue, green; grey for the material.
const int kLayerColours[Pattern::kLayers] = {1, 5, 3};

void Pair(std::string& out, int code, const std::string& value)
{
    out += std::to_string(code);
    out += '\n';
    out += value;
    out += '\n';
}

void Number(std::string& out, int code, double v, int decimals)
{
    // Codes 10 and 20 come with every vertex, so their text is ready made; other codes are
    // converted.
    out += code == 10 ? "10\n" : code == 20 ? "20\n" : std::to_string(code) + "\n";
    AppendDecimal(out, v, decimals);
    out += '\n';
}

void Polyline(std::string& out, const std::string& layer, const Outline& o, int decimals)
{
    Pair(out, 0, "POLYLINE");
    Pair(out, 8, layer);
    Pair(out, 66, "1");
    Pair(out, 10, "0.0");
    Pair(out, 20, "0.0");
    Pair(out, 30, "0.0");
    // The flag draws the last edge back to the start, so an outline need not repeat its first
    // point.
    Pair(out, 70, "1"); // closed
    const std::string vertex = "0\nVERTEX\n8\n" + layer + "\n";
    for (const Point2& q : o) {
        out += vertex;
        Number(out, 10, q.x, decimals);
        Number(out, 20, q.y, decimals);
        out += "30\n0.0\n";
    }
    Pair(out, 0, "SEQEND");
    Pair(out, 8, layer);
}

} // namespace

std::string DxfHead(const Pattern& p, const std::vector<std::string>& description, unsigned layerMask, bool door)
{
    const int d = p.Facts().VectorDecimals;
    std::string out;
    // The description as comments (group code 999), ahead of the sections.
    for (const std::string& line : description) {
        // A line break inside a value would shift every code and value after it, so control
        // characters become spaces. The cast keeps bytes from 0x80 up, which are negative where
        // char is signed.
        std::string clean;
        for (char c : line) clean += static_cast<unsigned char>(c) >= 0x20 ? c : ' ';
        Pair(out, 999, clean);
    }
    Pair(out, 0, "SECTION");
    Pair(out, 2, "HEADER");
    Pair(out, 9, "$ACADVER");
    Pair(out, 1, "AC1009");
    Pair(out, 9, "$INSUNITS");
    Pair(out, 70, p.Units == Unit::Millimetre ? "4" : "1");
    Pair(out, 9, "$MEASUREMENT");
    Pair(out, 70, p.Units == Unit::Millimetre ? "1" : "0");
    Pair(out, 9, "$EXTMIN");
    Number(out, 10, 0, d);
    Number(out, 20, 0, d);
    Number(out, 30, 0, d);
    Pair(out, 9, "$EXTMAX");
    Number(out, 10, double(p.PageWidth()), d);
    Number(out, 20, double(p.PageHeight()), d);
    Number(out, 30, 0, d);
    Pair(out, 0, "ENDSEC");

    std::vector<std::pair<std::string, int>> layers;
    // Bit k declares layer k: mask 5 gives GROOVES_L1 and GROOVES_L3.
    for (int k = 0; k < Pattern::kLayers; ++k)
        if (layerMask & (1u << k)) layers.push_back({DxfLayerName(k), kLayerColours[k]});
    layers.push_back({"MATERIAL", 8});
    layers.push_back({"REGISTRATION", 7});
    if (door) {
        layers.push_back({"DOOR", 6});
        layers.push_back({"FRAME", 4});
    }

    Pair(out, 0, "SECTION");
    Pair(out, 2, "TABLES");
    Pair(out, 0, "TABLE");
    Pair(out, 2, "LTYPE");
    Pair(out, 70, "1");
    Pair(out, 0, "LTYPE");
    Pair(out, 2, "CONTINUOUS");
    Pair(out, 70, "0");
    Pair(out, 3, "Solid line");
    Pair(out, 72, "65");
    Pair(out, 73, "0");
    Pair(out, 40, "0.0");
    Pair(out, 0, "ENDTAB");
    Pair(out, 0, "TABLE");
    Pair(out, 2, "LAYER");
    // Counted once the list is complete: mask 5 with a door gives 2 + 2 + 2 = 6.
    Pair(out, 70, std::to_string(layers.size()));
    for (const auto& [name, colour] : layers) {
        Pair(out, 0, "LAYER");
        Pair(out, 2, name);
        Pair(out, 70, "0");
        Pair(out, 62, std::to_string(colour));
        Pair(out, 6, "CONTINUOUS");
    }
    Pair(out, 0, "ENDTAB");
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "SECTION");
    Pair(out, 2, "ENTITIES");
    return out;
}

void AppendDxfRegion(std::string& out, const Pattern& p, int layer, const Region& r)
{
    const std::string name = DxfLayerName(layer);
    Polyline(out, name, r.Outer, p.Facts().VectorDecimals);
    // Holes are plain closed outlines on the same layer; only their position inside the outer one
    // tells them apart.
    for (const Outline& hole : r.Holes) Polyline(out, name, hole, p.Facts().VectorDecimals);
}

std::string DxfTail(const Pattern& p, const std::vector<Outline>& door, const std::vector<Outline>& texture)
{
    std::string out;
    for (const Outline& o : door) Polyline(out, "DOOR", o, p.Facts().VectorDecimals);
    for (const Outline& o : texture) Polyline(out, "FRAME", o, p.Facts().VectorDecimals);
    const double x0 = double(p.BorderX), y0 = double(p.BorderY);
    const double x1 = double(p.MaterialRight()), y1 = double(p.MaterialTop());
    Polyline(out, "MATERIAL", {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, p.Facts().VectorDecimals);
    // The registration mark: a quarter disc at the origin, its arc in
    // straight segments (R12 importers differ on bulges).
    Outline mark = {{0, 0}};
    const double r = double(p.RegistrationRadius);
    // 17 points, 5.625 degrees apart, run from (r, 0) to (0, r); closing the outline adds the edge
    // back to the origin.
    for (int i = 0; i <= 16; ++i) {
        const double a = kPiDouble / 2 * i / 16;
        mark.push_back({r * CosDouble(a), r * SinDouble(a)});
    }
    // Puts the arc's end exactly on the axis, whatever rounding the cosine left.
    mark.back() = {0, r};
    Polyline(out, "REGISTRATION", mark, p.Facts().VectorDecimals);
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "EOF");
    return out;
}

} // namespace grovanta
