#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "writers/OutputFormats.h"
#include "cam/Regions.h"
#include "engine/Pattern.h"
#include "base/SafeFile.h"

namespace grovanta {

// SVG: in the design unit (width and height in mm or in, one user unit a
// millimetre or an inch), page Y up; one layer group per machining layer
// plus the material outline and the registration mark as layers of their
// own; closed, unfilled hairline paths, a colour per layer.
//
// DXF R12 (ASCII): the units in $INSUNITS and $MEASUREMENT, one layer per
// machining layer plus MATERIAL and REGISTRATION, each outline a closed
// POLYLINE of straight segments.
//
// Both are written in pieces, so a layer's text can go to its own file and
// to the all-layers file without being kept: the head, then for each layer
// its opening, its regions and its closing, then the tail.
enum class VectorFormat { Svg, Dxf };

// What a document shows: the layers (a bit per layer) and how to make the
// design again (the report and the equivalent command line, kept in the
// metadata or as header comments).
struct VectorDocumentInfo {
    VectorFormat Format = VectorFormat::Svg;
    unsigned LayerMask = 0;
    std::vector<std::string> Description;
    // A shaped door (empty: the panel's rectangle): its outline and
    // uncarved areas, and where the texture stops, on the page written.
    std::vector<Outline> Door, Texture;
};

std::string VectorHead(const Pattern& p, const VectorDocumentInfo& info);
std::string VectorLayerOpen(const Pattern& p, VectorFormat f, int layer);
// Appends one region (outer outline and holes) of a layer.
void AppendVectorRegion(std::string& out, const Pattern& p, VectorFormat f, int layer, const Region& r);
std::string VectorLayerClose(VectorFormat f);
std::string VectorTail(const Pattern& p, const VectorDocumentInfo& info);

// A whole document from layers already built (geometry[k] null: left out).
std::string VectorDocumentText(const Pattern& p, const VectorDocumentInfo& info,
                               const LayerGeometry* const geometry[Pattern::kLayers]);

// Writes several vector documents at once: each layer's geometry is built
// once, its text formatted once per format and sent to every target that
// shows the layer, then dropped. When a target fails, it and every later
// target are dropped and the earlier ones completed. Returns the index of
// the first failed target, or n. The documents are in `frame`, the panel's
// (the pattern's own unless it was drawn turned).
// `door` (when given and shaped): the grooves kept to its texture.
size_t WriteVectorDocuments(const Pattern& p, const GeometryOptions& options, const VectorDocumentInfo* infos,
                            SafeFileWriter* const* targets, size_t n, const MachineFrame& frame = {},
                            const PanelOutline* door = nullptr);

// DXF layer names of the machining layers.
std::string DxfLayerName(int layer);

// The file set's writer of the SVG and DXF documents (the format's Variant
// is its VectorFormat).
size_t WriteVectorFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n);

} // namespace grovanta
