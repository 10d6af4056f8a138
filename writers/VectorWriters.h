#pragma once
#include <string>
#include <vector>

#include "MachiningGeometry.h"
#include "Pattern.h"

// The geometry of the layers one vector document shows: Layers[k] is
// layer k's geometry, or null when the document leaves that layer out.
struct VectorDocument {
    const Pattern* Source = nullptr;
    const LayerGeometry* Layers[Pattern::kLayers] = {};
    // How to make the design again: the parameter report and the equivalent
    // command line, kept in the document's metadata or header comment.
    std::vector<std::string> Description;
};

// SVG in the design unit (width and height in mm or in, one user unit a
// millimetre or an inch), page Y up; one layer group per machining layer
// plus the material outline and the registration mark as layers of their
// own; closed, unfilled hairline paths, a colour per layer.
std::string SvgText(const VectorDocument& doc);

// DXF R12 (ASCII): the units in $INSUNITS and $MEASUREMENT, one layer per
// machining layer plus MATERIAL and REGISTRATION, each outline a closed
// POLYLINE of straight segments.
std::string DxfText(const VectorDocument& doc);

// DXF layer names of the machining layers.
std::string DxfLayerName(int layer);
