#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Cycles.h"
#include "DesignParameters.h"
#include "EPSFile.h"
#include "Raster.h"
#include "Report.h"

// Everything one draw produces, kept until the next draw.
struct Drawing {
    Drawing();
    std::unique_ptr<TEPSFile> Layer1Doc, Layer2Doc, Layer3Doc, AllDoc;
    Raster Image[3];
    // Non-empty when the previews could not be had; the documents and the
    // report are complete all the same.
    std::string PreviewError;
    std::vector<std::string> Report;
    CycleState Cycles;
    // Generator state and start offset at the first groove of each layer.
    uint32_t FirstState[3] = {};
    long double FirstX0[3] = {};

    bool PreviewsSkipped() const { return !PreviewError.empty(); }
};

// The whole pattern for the given parameters: documents and rasters anew.
// Every groove goes into its layer's document and raster and then into the
// all-layers document and the same raster. The second trace repeats the
// first exactly (same start on a fresh line, outline onto itself, fill seed
// already black), so by default its text is copied instead of traced again;
// traceTwice does the literal second trace, for checking that equivalence.
void DrawLayers(Drawing& d, const DesignParameters& p, bool traceTwice = false);
void WriteRegistrationMark(TEPSFile& doc, long double radius);
void WriteMaterialOutline(TEPSFile& doc, const DesignParameters& p);

// Read the entries, rewrite the report, draw: the Draw command. Returns the
// parameters read.
DesignParameters WaveGen(Drawing& d, const Entries& e, char decimalSeparator);

// Draws the material frame into all three rasters, with a white inside.
void ShowMaterial(Drawing& d, const DesignParameters& p);
