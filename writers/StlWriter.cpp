#include "writers/StlWriter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cam/PanelOutline.h"
#include "cam/ReliefSolid.h"
#include "cam/Toolpath.h"
#include "writers/ReliefWriter.h"
#include "base/SafeFile.h"

namespace grovanta {

namespace {

void PutU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int k = 0; k < 4; ++k) out.push_back((unsigned char)((v >> (8 * k)) & 0xff));
}

void PutFloat(std::vector<unsigned char>& out, float f)
{
    uint32_t bits;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof bits);
    PutU32(out, bits); // little-endian, as the format has it
}

} // namespace

std::optional<ReliefSolid> CarvedSolid(const WriterInput& in, SafeFileWriter& target)
{
    if (in.Relief == nullptr) {
        target.Refuse("Not written: the carved panel was not made");
        return std::nullopt;
    }
    // The relief files' model, of the material alone; a shaped door's sides
    // follow its outline (in the pattern's frame, from the material's corner).
    const Pattern& p = in.Drawn.Grooves;
    const MachiningSettings& m = in.Document.Machining;
    Outline door;
    if (m.Outline.Shape != OutlineShape::Rectangle) {
        door = DoorRingsOnPage(p, m.Outline, FrameOf(p, m)).front();
        for (Point2& q : door) q.x -= double(p.BorderX), q.y -= double(p.BorderY);
    }
    return std::optional<ReliefSolid>(std::in_place, *in.Relief, double(p.BorderX), double(p.BorderY), p.PanelWidth,
                                      p.PanelHeight, m.StockThickness, p.Facts().SolidTolerance, door);
}

size_t WriteStlFiles(const WriterInput& in, const FileOfSet*, SafeFileWriter* const* targets, size_t n)
{
    if (n == 0) return 0;
    const Pattern& p = in.Drawn.Grooves;
    const MachiningSettings& m = in.Document.Machining;
    const std::optional<ReliefSolid> made = CarvedSolid(in, *targets[0]);
    if (!made) return 0;
    const ReliefSolid& solid = *made;
    SafeFileWriter& out = *targets[0];
    // The header is free text that must not begin with "solid".
    // In millimetres unless the design's unit is asked for: an STL file
    // cannot say its unit, and most programs take millimetres.
    const bool mm = m.SolidInMillimetres || p.Units == Unit::Millimetre;
    const float scale = p.Units == Unit::Inch && mm ? 25.4f : 1.0f;
    std::string header = std::string("Grovanta carved panel, binary STL in ") +
                         (mm ? FactsOf(Unit::Millimetre).Plural : p.Facts().Plural) + ", z 0 at the bottom";
    header.resize(80, ' ');
    std::vector<unsigned char> buffer(header.begin(), header.end());
    PutU32(buffer, uint32_t(solid.FacetCount()));
    bool ok = true;
    // Made in the pattern's frame (its rows along the grooves), written in
    // the panel's: turned a quarter for an upright texture, about the
    // material's corner; the normals with it.
    const MachineFrame frame{m.Upright, double(float(p.PanelHeight))};
    auto turn = [&frame, scale](const SolidPoint& v) {
        const PagePoint q = frame.ToMachine({v.X, v.Y});
        return SolidPoint{float(q.X) * scale, float(q.Y) * scale, v.Z * scale};
    };
    solid.Facets([&](const SolidFacet& drawn) {
        const SolidPoint& normal = drawn.Normal;
        const SolidFacet f{m.Upright ? SolidPoint{-normal.Y, normal.X, normal.Z} : normal, turn(drawn.A), turn(drawn.B), turn(drawn.C)};
        for (const SolidPoint& v : {f.Normal, f.A, f.B, f.C}) {
            PutFloat(buffer, v.X);
            PutFloat(buffer, v.Y);
            PutFloat(buffer, v.Z);
        }
        buffer.push_back(0);
        buffer.push_back(0);
        if (buffer.size() >= (1u << 20)) {
            ok = ok && out.Write(buffer.data(), buffer.size());
            buffer.clear();
        }
    });
    ok = ok && out.Write(buffer.data(), buffer.size());
    if (!ok) {
        for (size_t k = 0; k < n; ++k) targets[k]->Abandon();
        return 0;
    }
    return n;
}

} // namespace grovanta
