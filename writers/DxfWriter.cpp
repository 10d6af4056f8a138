#include <cmath>

#include "ExtMath.h"
#include "NumberFormat.h"
#include "VectorWriters.h"

std::string DxfLayerName(int layer) { return "GROOVES_L" + std::to_string(layer + 1); }

namespace {

// AutoCAD colour indices: red, blue, green; grey for the material.
const int kLayerColours[Pattern::kLayers] = {1, 5, 3};

class DxfOut {
public:
    explicit DxfOut(int decimals) : Decimals(decimals) {}
    void Pair(int code, const std::string& value)
    {
        Text += std::to_string(code);
        Text += "\n";
        Text += value;
        Text += "\n";
    }
    void Number(int code, double v) { Pair(code, FormatFixed(v, Decimals, 0, '.')); }
    void Polyline(const std::string& layer, const Outline& o)
    {
        Pair(0, "POLYLINE");
        Pair(8, layer);
        Pair(66, "1");
        Pair(10, "0.0");
        Pair(20, "0.0");
        Pair(30, "0.0");
        Pair(70, "1"); // closed
        for (const Point2& q : o) {
            Pair(0, "VERTEX");
            Pair(8, layer);
            Number(10, q.x);
            Number(20, q.y);
            Pair(30, "0.0");
        }
        Pair(0, "SEQEND");
        Pair(8, layer);
    }
    std::string Text;
    int Decimals;
};

} // namespace

std::string DxfText(const VectorDocument& doc)
{
    const Pattern& p = *doc.Source;
    DxfOut out(p.Millimetres ? 4 : 5);
    // The description as comments (group code 999), ahead of the sections.
    for (const std::string& line : doc.Description) {
        std::string clean;
        for (char c : line) clean += static_cast<unsigned char>(c) >= 0x20 ? c : ' ';
        out.Pair(999, clean);
    }
    out.Pair(0, "SECTION");
    out.Pair(2, "HEADER");
    out.Pair(9, "$ACADVER");
    out.Pair(1, "AC1009");
    out.Pair(9, "$INSUNITS");
    out.Pair(70, p.Millimetres ? "4" : "1");
    out.Pair(9, "$MEASUREMENT");
    out.Pair(70, p.Millimetres ? "1" : "0");
    out.Pair(9, "$EXTMIN");
    out.Number(10, 0);
    out.Number(20, 0);
    out.Number(30, 0);
    out.Pair(9, "$EXTMAX");
    out.Number(10, double(p.PageWidth()));
    out.Number(20, double(p.PageHeight()));
    out.Number(30, 0);
    out.Pair(0, "ENDSEC");

    std::vector<std::pair<std::string, int>> layers;
    for (int k = 0; k < Pattern::kLayers; ++k)
        if (doc.Layers[k] != nullptr) layers.push_back({DxfLayerName(k), kLayerColours[k]});
    layers.push_back({"MATERIAL", 8});
    layers.push_back({"REGISTRATION", 7});

    out.Pair(0, "SECTION");
    out.Pair(2, "TABLES");
    out.Pair(0, "TABLE");
    out.Pair(2, "LTYPE");
    out.Pair(70, "1");
    out.Pair(0, "LTYPE");
    out.Pair(2, "CONTINUOUS");
    out.Pair(70, "0");
    out.Pair(3, "Solid line");
    out.Pair(72, "65");
    out.Pair(73, "0");
    out.Pair(40, "0.0");
    out.Pair(0, "ENDTAB");
    out.Pair(0, "TABLE");
    out.Pair(2, "LAYER");
    out.Pair(70, std::to_string(layers.size()));
    for (const auto& [name, colour] : layers) {
        out.Pair(0, "LAYER");
        out.Pair(2, name);
        out.Pair(70, "0");
        out.Pair(62, std::to_string(colour));
        out.Pair(6, "CONTINUOUS");
    }
    out.Pair(0, "ENDTAB");
    out.Pair(0, "ENDSEC");

    out.Pair(0, "SECTION");
    out.Pair(2, "ENTITIES");
    for (int k = 0; k < Pattern::kLayers; ++k) {
        if (doc.Layers[k] == nullptr) continue;
        for (const Region& r : doc.Layers[k]->Regions) {
            out.Polyline(DxfLayerName(k), r.Outer);
            for (const Outline& hole : r.Holes) out.Polyline(DxfLayerName(k), hole);
        }
    }
    const double x0 = double(p.BorderX), y0 = double(p.BorderY);
    const double x1 = double(p.MaterialRight()), y1 = double(p.MaterialTop());
    out.Polyline("MATERIAL", {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    // The registration mark: a quarter disc at the origin, its arc in
    // straight segments (R12 importers differ on bulges).
    Outline mark = {{0, 0}};
    const double r = double(p.RegistrationRadius);
    for (int i = 0; i <= 16; ++i) {
        const double a = double(kPi) / 2 * i / 16;
        mark.push_back({r * std::cos(a), r * std::sin(a)});
    }
    mark.back() = {0, r};
    out.Polyline("REGISTRATION", mark);
    out.Pair(0, "ENDSEC");
    out.Pair(0, "EOF");
    return out.Text;
}
