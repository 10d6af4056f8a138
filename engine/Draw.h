#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Cycles.h"
#include "DesignParameters.h"
#include "Pattern.h"
#include "Raster.h"
#include "Tracer.h"

// Where the draw stood at the first groove of each layer, for tests and tools.
struct DrawMarks {
    uint32_t FirstState[3] = {};
    long double FirstX0[3] = {};
};

// Traces the whole pattern for the given parameters and hands every groove,
// in trace order, to the sink. Reentrant: all state is local or passed in.
void TraceLayers(const DesignParameters& p, CycleState& cycles, GrooveSink& sink, DrawMarks* marks = nullptr);

// The page, material and marks of a pattern, without grooves.
void SetPatternFrame(Pattern& pattern, const DesignParameters& p);

// Everything one draw produces, kept until the next draw.
struct Drawing {
    Pattern Grooves;
    Raster Image[3];
    // Non-empty when the previews could not be had; the pattern and the
    // report are complete all the same.
    std::string PreviewError;
    std::vector<std::string> Report;
    CycleState Cycles;
    DrawMarks Marks;

    bool PreviewsSkipped() const { return !PreviewError.empty(); }
};

// The whole pattern for the given parameters: the recorded grooves and,
// when asked, the preview rasters anew. When memory runs short the
// previews are given up first; the pattern is the product.
void DrawLayers(Drawing& d, const DesignParameters& p, bool previews = true);

// Draws the material frame into all three rasters, with a white inside.
void ShowMaterial(Drawing& d, const DesignParameters& p);
