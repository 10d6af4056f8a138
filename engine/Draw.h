#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Cycles.h"
#include "engine/DesignParameters.h"
#include "engine/Pattern.h"
#include "engine/Raster.h"
#include "engine/Tracer.h"

namespace grovanta {

// Where the draw stood at the first groove of each layer, for tests and tools.
struct DrawMarks {
    uint32_t FirstState[3] = {};
    long double FirstX0[3] = {};
};

// Lets another thread follow a draw and stop it: the draw counts the
// groove sets it has traced and, once Cancel is set, throws DrawCancelled
// at the next groove set.
struct DrawControl {
    std::atomic<bool> Cancel{false};
    std::atomic<int> SetsDone{0};
    // Told (on the drawing thread) as each groove set is done; optional.
    std::function<void(int setsDone)> OnSetDone;
};
struct DrawCancelled {};

// Traces the whole pattern for the given parameters and hands every groove,
// in trace order, to the sink. Reentrant: all state is local or passed in.
void TraceLayers(const DesignParameters& p, CycleState& cycles, GrooveSink& sink, DrawMarks* marks = nullptr,
                 DrawControl* control = nullptr);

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
void DrawLayers(Drawing& d, const DesignParameters& p, bool previews = true, DrawControl* control = nullptr);

// The layers' previews alone, painted straight at `pixelsPerUnit` (a
// thumbnail is a whole draw at a small size, not a full draw scaled down);
// nothing is recorded. Returns false when a raster cannot be had.
bool DrawSmallPreviews(const DesignParameters& p, long double pixelsPerUnit, Raster out[3],
                       DrawControl* control = nullptr);

// Draws the material frame into all three rasters, with a white inside.
void ShowMaterial(Drawing& d, const DesignParameters& p);

} // namespace grovanta
