/*
 * Turns a set of parameters into a pattern: one loop takes the groove profiles and their starts
 * from a single seeded random source, traces them and hands them to a sink, which records them,
 * paints them or both. Full drawings and small previews share that loop, so equal parameters give
 * the same grooves at either size. The page frame has to be set before the rasters, whose size
 * comes from it, and the rasters before the tracing that paints into them.
 */
#include "engine/Draw.h"

#include <algorithm>
#include <new>

#include "base/ExtMath.h"
#include "engine/Random.h"

namespace grovanta {

// Sets the frame fields and leaves recorded grooves alone, so DrawPattern clears those itself.
void SetPatternFrame(Pattern& pattern, const DesignParameters& p)
{
    pattern.BorderX = p.BorderX;
    pattern.BorderY = p.BorderY;
    pattern.PanelWidth = p.PanelWidth;
    pattern.PanelHeight = p.PanelHeight;
    pattern.PointsPerUnit = p.PointsPerUnit;
    pattern.PreviewPixelsPerUnit = p.PixelsPerUnit;
    pattern.Units = p.Units;
    pattern.RegistrationRadius = FactsOf(p.Units).RegistrationRadius;
    pattern.LayerCount = p.ThreeLayers ? 3 : 2;
}

// The order of the renew and stepOffset calls is part of the result: both draw from one generator,
// so swapping, adding or dropping a call changes the later grooves of a given seed.
void TraceLayers(const DesignParameters& p, CycleState& cycles, GrooveSink& sink, DrawMarks* marks,
                 DrawControl* control)
{
    const ExtendedPrecision full;
    RandomSource rng(static_cast<uint32_t>(p.Seed));
    long double y = 0;
    // The cycles and their three copies span almost four panel widths, so a start 1.5 widths to
    // the left leaves equal room on both sides: for a width of 24 they run from -36 to almost 60.
    long double x0 = (-3 * static_cast<long double>(p.PanelWidth)) / 2;
    const long double G = p.GrooveSpacing, B = p.BorderY, H = p.PanelHeight;
    const long double offsetSd = p.GrooveOffsetFactor * static_cast<long double>(p.MeanCycleWidth);
    // EvolveCycles mutates an existing sequence, so one must be there before the first renew.
    GenerateCycles(cycles, p, p.PanelWidth, rng);

    const GrooveTracer tracer(p, cycles, SharedEasingTables());
    // One buffer is reused for all grooves: a sink must copy what it wants to keep after its call.
    TracedGroove groove;
    groove.Points.reserve(1024);
    groove.Pixels.reserve(1024);
    auto renew = [&] {
        if (p.Evolutionary)
            EvolveCycles(cycles, p, p.PanelWidth, rng);
        else
            GenerateCycles(cycles, p, p.PanelWidth, rng);
    };
    // A random walk: the new offset is drawn around the last one, so the steps add up over layers
    // and sets.
    auto stepOffset = [&] { x0 = rng.GaussDraw(x0, offsetSd); };
    auto trace = [&](int layer, long double at) {
        groove.Layer = layer;
        tracer.TraceGroove(groove, x0, at);
        sink.Groove(groove);
    };
    auto mark = [&](int layer) {
        if (marks == nullptr) return;
        marks->FirstX0[layer] = x0;
        marks->FirstState[layer] = rng.GeneratorState;
    };

    for (int32_t i = 1; i <= p.GrooveSets; ++i) {
        // With 10 sets the last count told is 9; the return of the call marks the end.
        if (control != nullptr) {
            if (control->Cancel.load(std::memory_order_relaxed)) throw DrawCancelled();
            control->SetsDone.store(i - 1, std::memory_order_relaxed);
            if (control->OnSetDone) control->OnSetDone(i - 1);
        }
        renew();
        stepOffset();
        if (i == 1) mark(0);
        trace(0, B + y);
        // The extra grooves repeat the profile and x0 just traced and take no random numbers.
        // Those below the panel carry the layer order on: with three layers, layer 1 at B - 2G and
        // layer 2 at B - G come just before layer 0 at B.
        if (i == 1) trace(0, B + H);
        y = y + G;

        renew();
        stepOffset();
        if (i == 1) mark(1);
        trace(1, B + y);
        if (i == 1) trace(1, B + H + G);
        if (i == p.GrooveSets) trace(1, B - 2 * G);

        // Outside the test for three layers, so x0 moves and the mark is set with two layers as
        // well. y then advances 2G a set instead of 3G: for G = 0.5, set 2 starts at B + 1 instead
        // of B + 1.5.
        stepOffset();
        if (i == 1) mark(2);
        if (p.ThreeLayers) {
            y = y + G;
            renew();
            trace(2, B + y);
            if (i == p.GrooveSets) trace(2, B - G);
            if (i == 2) trace(2, 2 * G + (B + H));
        }
        y = y + G;
    }
}

namespace {

// Records every groove and paints it into its layer's preview.
class DrawingSink : public GrooveSink {
public:
    DrawingSink(Drawing& d, bool previews) : D(d), Previews(previews) {}
    void Groove(const TracedGroove& g) override
    {
        D.Grooves.AddGroove(g.Layer, g.Points.data(), g.Points.size());
        if (Previews) PaintGroove(D.Image[g.Layer], g);
    }

private:
    Drawing& D;
    bool Previews;
};

void DrawPattern(Drawing& d, const DesignParameters& p, bool previews, DrawControl* control)
{
    d.Grooves.Clear();
    SetPatternFrame(d.Grooves, p);

    // Rasters: all three freed before any is allocated again, so a large
    // page never holds two generations at once. If one cannot be had, none
    // is kept: the pattern alone is still a complete result.
    d.PreviewError.clear();
    const long double pageWidth = d.Grooves.PageWidth(), pageHeight = d.Grooves.PageHeight();
    const int w = ToPixelX(p, static_cast<double>(pageWidth));
    const int h = ToPixelX(p, static_cast<double>(pageHeight));
    for (Raster& r : d.Image)
        if (!previews || r.Width() != w || r.Height() != h) r.Resize(0, 0);
    bool painting = previews;
    for (Raster& r : d.Image) {
        if (!painting) break;
        if (!r.Resize(w, h)) {
            d.PreviewError = r.Error();
            for (Raster& q : d.Image) q.Resize(0, 0);
            painting = false;
        }
    }

    DrawingSink sink(d, painting);
    TraceLayers(p, d.Cycles, sink, &d.Marks, control);
}

// Paints every groove into its layer's raster and keeps nothing else.
class PaintingSink : public GrooveSink {
public:
    explicit PaintingSink(Raster* images) : Images(images) {}
    void Groove(const TracedGroove& g) override { PaintGroove(Images[g.Layer], g); }

private:
    Raster* Images;
};

} // namespace

// DrawCancelled is not caught here: it reaches the caller and leaves d with the grooves traced so
// far.
void DrawLayers(Drawing& d, const DesignParameters& p, bool previews, DrawControl* control)
{
    const ExtendedPrecision full; // on whatever thread draws
    try {
        DrawPattern(d, p, previews, control);
    } catch (const std::bad_alloc&) {
        // The pattern is the product: give the previews' memory to it and
        // draw again without previews. A second failure goes up.
        bool hadPreviews = false;
        for (Raster& r : d.Image) {
            hadPreviews = hadPreviews || r.Width() > 0;
            r.Resize(0, 0);
        }
        d.Grooves.Clear();
        // With no raster to give back, a second try would have no more memory than the first.
        if (!hadPreviews) throw;
        // Starts again from the seed, so the pattern is unchanged. The message is set afterwards
        // because DrawPattern clears PreviewError.
        DrawPattern(d, p, false, control);
        d.PreviewError = "there was not enough memory for both the previews and the documents";
    }
}

bool DrawSmallPreviews(const DesignParameters& p, long double pixelsPerUnit, Raster out[3], DrawControl* control)
{
    const ExtendedPrecision full;
    DesignParameters small = p;
    small.PixelsPerUnit = pixelsPerUnit;
    Pattern frame;
    SetPatternFrame(frame, small);
    const int w = ToPixelX(small, static_cast<double>(frame.PageWidth()));
    const int h = ToPixelX(small, static_cast<double>(frame.PageHeight()));
    // At a very small scale a side can come to 0 pixels; it still gets one.
    for (int i = 0; i < 3; ++i)
        if (!out[i].Resize(std::max(1, w), std::max(1, h))) return false;
    CycleState cycles;
    PaintingSink sink(out);
    TraceLayers(small, cycles, sink, nullptr, control);
    return true;
}

void ShowMaterial(Drawing& d, const DesignParameters& p)
{
    const int left = ToPixelX(p, static_cast<double>(p.BorderX));
    const int right = ToPixelX(p, static_cast<double>(p.BorderX + static_cast<long double>(p.PanelWidth)));
    const int bottom = ToPixelY(p, static_cast<double>(p.BorderY));
    const int top = ToPixelY(p, static_cast<double>(p.BorderY + static_cast<long double>(p.PanelHeight)));
    for (Raster& r : d.Image) r.Rectangle(left, bottom, right, top);
}

} // namespace grovanta
