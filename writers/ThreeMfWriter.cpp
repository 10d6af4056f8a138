/*
 * Turns the carved solid into a mesh of numbered corners, has lib3mf pack it in memory, and writes
 * the finished package to the first target in a single call. Corners are turned into the machine's
 * frame before they are numbered. The library's objects are held by releasing wrappers, so an
 * early return frees what was made so far. Names derived from the seed and the mesh replace the
 * library's random ones before the writer is asked for the package.
 */
#include "writers/ThreeMfWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <Model/COM/NMR_DLLInterfaces.h>

#include "base/SafeFile.h"
#include "cam/ReliefSolid.h"
#include "writers/StlWriter.h"

namespace grovanta {

namespace {

// A point of the solid by its coordinates' bits: the solid's facets meet in
// exactly equal corners, which a 3MF mesh holds once each.
struct Corner {
    float X, Y, Z;
    // Compares bits because the hash reads bits: float comparison would call 0.0 and -0.0 equal
    // although they hash differently, which a hash map does not allow. It relies on three floats
    // having no padding between them.
    bool operator==(const Corner& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};
// A different multiplier for each axis keeps points with swapped coordinates, such as (1, 2, 3)
// and (3, 2, 1), from hashing alike as a plain xor would.
struct CornerHash {
    size_t operator()(const Corner& c) const
    {
        uint32_t b[3];
        std::memcpy(b, &c, sizeof b);
        return size_t(b[0]) * 73856093u ^ size_t(b[1]) * 19349663u ^ size_t(b[2]) * 83492791u;
    }
};

// Releases the library's object when it goes.
struct Released {
    // Stays null until a library call has succeeded, and the destructor then does nothing. Do not
    // copy a filled one: both copies would release the same object.
    NMR::PLib3MFBase* Object = nullptr;
    ~Released()
    {
        if (Object != nullptr) NMR::lib3mf_release(Object);
    }
};

// The same UUID for the same solid on every run (the library draws random
// ones, and equal settings give equal files): a version-4 form of a hash
// of the seed, the mesh's size and which part of the package it names.
std::string FixedUuid(uint64_t seed, uint64_t size, int part)
{
    // Two 64-bit hashes, each fed the four values byte by byte, lowest byte first. The differing
    // start values and k keep the two halves from being equal; unsigned overflow simply wraps.
    uint64_t h[2] = {1469598103934665603ull, 1099511628211ull};
    for (int k = 0; k < 2; ++k)
        for (uint64_t v : {seed, size, uint64_t(part), uint64_t(k)})
            for (int b = 0; b < 8; ++b) h[k] = (h[k] ^ ((v >> (8 * b)) & 0xff)) * 1099511628211ull;
    char text[37];
    // The fixed 4 and 8 stand where a UUID holds its version and variant. The masks keep each
    // field to its width, so the text is always 36 characters and fits with its terminator.
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%012llx", unsigned(h[0] >> 32), unsigned(h[0] >> 16) & 0xffffu,
                  unsigned(h[0]) & 0xfffu, unsigned(h[1] >> 48) & 0xfffu, (unsigned long long)(h[1] & 0xffffffffffffull));
    return text;
}

} // namespace

size_t Write3mfFiles(const WriterInput& in, const FileOfSet*, SafeFileWriter* const* targets, size_t n)
{
    // Needed before targets[0] is used below.
    if (n == 0) return 0;
    const Pattern& p = in.Drawn.Grooves;
    const MachiningSettings& m = in.Document.Machining;
    // The STL file's solid, its corners held once; in the design's unit,
    // which the file says.
    const std::optional<ReliefSolid> carved = CarvedSolid(in, *targets[0]);
    if (!carved) return 0;
    const ReliefSolid& solid = *carved;
    const MachineFrame frame{m.Upright, double(float(p.PanelHeight))};
    std::unordered_map<Corner, DWORD, CornerHash> index;
    std::vector<NMR::MODELMESHVERTEX> vertices;
    std::vector<NMR::MODELMESHTRIANGLE> triangles;
    triangles.reserve(solid.FacetCount());
    auto corner = [&](const SolidPoint& v) {
        const PagePoint q = frame.ToMachine({v.X, v.Y});
        const Corner c{float(q.X), float(q.Y), v.Z};
        // A new corner gets the count of vertices before it is added, which is its index. Two
        // triangles sharing an edge thus give 4 vertices, not 6.
        const auto [at, added] = index.emplace(c, DWORD(vertices.size()));
        if (added) vertices.push_back({{c.X, c.Y, c.Z}});
        return at->second;
    };
    // Braces evaluate their items from left to right, so corners are numbered in the same order on
    // every run and A, B, C keep their winding.
    solid.Facets([&](const SolidFacet& f) { triangles.push_back({{corner(f.A), corner(f.B), corner(f.C)}}); });

    SafeFileWriter& out = *targets[0];
    // Refuses the first target with the reason, drops the others, and returns the 0 that the
    // caller passes on.
    auto failed = [&](const char* what) {
        out.Refuse(std::string("Not written: the 3MF library could not ") + what);
        for (size_t k = 1; k < n; ++k) targets[k]->Abandon();
        return size_t(0);
    };
    // Destroyed in reverse order: writer, item and mesh are released before the model they came
    // from.
    Released model, mesh, item, writer;
    NMR::PLib3MFModel* made = nullptr;
    if (NMR::lib3mf_createmodel(&made) != 0) return failed("make a model");
    model.Object = made;
    if (NMR::lib3mf_model_setunit(made, p.Units == Unit::Millimetre ? NMR::MODELUNIT_MILLIMETER : NMR::MODELUNIT_INCH) !=
        0)
        return failed("set its unit");
    NMR::PLib3MFModelMeshObject* object = nullptr;
    if (NMR::lib3mf_model_addmeshobject(made, &object) != 0) return failed("add the mesh");
    mesh.Object = object;
    if (NMR::lib3mf_meshobject_setgeometry(object, vertices.data(), DWORD(vertices.size()), triangles.data(),
                                           DWORD(triangles.size())) != 0)
        return failed("take the mesh");
    NMR::PLib3MFModelBuildItem* built = nullptr;
    if (NMR::lib3mf_model_addbuilditem(made, object, nullptr, &built) != 0) return failed("place the mesh");
    item.Object = built;
    // Triangles go in the upper 32 bits and vertices in the lower: 12 triangles and 8 vertices
    // give 12 * 2^32 + 8. The part numbers 1 to 3 below keep the three names apart.
    const uint64_t seed = uint64_t(in.Document.Seed), meshSize = triangles.size() * 0x100000000ull + vertices.size();
    if (NMR::lib3mf_object_setuuidutf8(object, FixedUuid(seed, meshSize, 1).c_str()) != 0 ||
        NMR::lib3mf_builditem_setuuidutf8(built, FixedUuid(seed, meshSize, 2).c_str()) != 0 ||
        NMR::lib3mf_model_setbuilduuidutf8(made, FixedUuid(seed, meshSize, 3).c_str()) != 0)
        return failed("name its parts");
    NMR::PLib3MFModelWriter* w = nullptr;
    if (NMR::lib3mf_model_querywriter(made, "3mf", &w) != 0) return failed("make its writer");
    writer.Object = w;
    ULONG64 size = 0;
    // The size is asked for first, so that the buffer can be made exactly as large as the package.
    if (NMR::lib3mf_writer_getstreamsize(w, &size) != 0) return failed("write the package");
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    if (NMR::lib3mf_writer_writetobuffer(w, bytes.data(), size) != 0) return failed("write the package");
    if (!out.Write(bytes.data(), bytes.size())) {
        // Starts at 0, unlike failed(): here the first target is abandoned too, rather than
        // refused with a message.
        for (size_t k = 0; k < n; ++k) targets[k]->Abandon();
        return 0;
    }
    return n;
}

} // namespace grovanta
