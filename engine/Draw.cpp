#include "Draw.h"

#include <new>

#include "ExtMath.h"
#include "Random.h"
#include "Tracer.h"

Drawing::Drawing()
{
    // Placeholders until the first draw.
    Layer1Doc = std::make_unique<TEPSFile>(0, 0, 100, 100, 1, 1);
    Layer2Doc = std::make_unique<TEPSFile>(0, 0, 100, 100, 1, 1);
    Layer3Doc = std::make_unique<TEPSFile>(0, 0, 100, 100, 1, 1);
    AllDoc = std::make_unique<TEPSFile>(0, 0, 100, 100, 1, 1);
}

void WriteRegistrationMark(TEPSFile& doc, long double radius)
{
    doc.Comment(" Registration Landmark : Vertex is at (0,0)");
    doc.NewPath();
    doc.MoveToInt(0, 0);
    doc.Arc(0, 0, radius, 0, 90);
    doc.EndPath(true);
}

void WriteMaterialOutline(TEPSFile& doc, const DesignParameters& p)
{
    doc.Comment(" Definition of Material Profile");
    doc.NewPath();
    doc.MoveTo(p.BorderX, p.BorderY);
    doc.RLineTo(p.PanelWidth, 0);
    doc.RLineTo(0, p.PanelHeight);
    doc.RLineTo(-static_cast<long double>(p.PanelWidth), 0);
    doc.RLineTo(0, -static_cast<long double>(p.PanelHeight));
    doc.EndPath(true);
}

namespace {

void DrawPattern(Drawing& d, const DesignParameters& p, bool traceTwice, bool previews)
{
    GeneratorState = static_cast<uint32_t>(p.Seed);
    d.AllDoc.reset();
    d.Layer1Doc.reset();
    d.Layer2Doc.reset();
    d.Layer3Doc.reset();

    const long double pageWidth = p.BorderX * 2 + static_cast<long double>(p.PanelWidth);
    const long double pageHeight = p.BorderY * 2 + static_cast<long double>(p.PanelHeight);

    // Rasters: all three freed before any is allocated again, so a large
    // page never holds two generations at once. If one cannot be had, none
    // is kept: the documents alone are still a complete result.
    d.PreviewError.clear();
    const int w = ToPixelX(p, static_cast<double>(pageWidth));
    const int h = ToPixelX(p, static_cast<double>(pageHeight));
    for (Raster& r : d.Image)
        if (!previews || r.Width() != w || r.Height() != h) r.Resize(0, 0);
    for (Raster& r : d.Image) {
        if (!previews) break;
        if (!r.Resize(w, h)) {
            d.PreviewError = r.Error();
            for (Raster& q : d.Image) q.Resize(0, 0);
            break;
        }
    }

    const long double right = p.BorderX + static_cast<long double>(p.PanelWidth);
    const long double top = p.BorderY + static_cast<long double>(p.PanelHeight);
    d.AllDoc = std::make_unique<TEPSFile>(0, 0, right, top, p.PointsPerUnit, p.PointsPerUnit);
    d.Layer1Doc = std::make_unique<TEPSFile>(0, 0, right, top, p.PointsPerUnit, p.PointsPerUnit);
    d.Layer2Doc = std::make_unique<TEPSFile>(0, 0, right, top, p.PointsPerUnit, p.PointsPerUnit);
    d.Layer3Doc = std::make_unique<TEPSFile>(0, 0, right, top, p.PointsPerUnit, p.PointsPerUnit);
    TEPSFile* docs[3] = {d.Layer1Doc.get(), d.Layer2Doc.get(), d.Layer3Doc.get()};
    TEPSFile& all = *d.AllDoc;

    const bool mm = p.PointsPerUnit == kPointsPerMM;
    const long double radius = mm ? 2.0L : 0.1L;
    const std::string unitComment = mm ? " Output is in millimeters " : " Output is in inches ";
    for (TEPSFile* doc : {docs[0], docs[1], docs[2], &all}) WriteRegistrationMark(*doc, radius);
    for (TEPSFile* doc : {docs[0], docs[1], docs[2], &all}) doc->Comment(unitComment);
    all.Comment(" *** This file contains all vectors required *** ");
    WriteMaterialOutline(*docs[0], p);
    WriteMaterialOutline(all, p);

    long double y = 0;
    long double x0 = (-3 * static_cast<long double>(p.PanelWidth)) / 2;
    const long double G = p.GrooveSpacing, B = p.BorderY, H = p.PanelHeight;
    const long double offsetSd = p.GrooveOffsetFactor * static_cast<long double>(p.MeanCycleWidth);
    GenerateCycles(d.Cycles, p, p.PanelWidth);

    GrooveTracer tracer(p, d.Cycles, SharedEasingTables());
    auto renew = [&] {
        if (p.Evolutionary)
            EvolveCycles(d.Cycles, p, p.PanelWidth);
        else
            GenerateCycles(d.Cycles, p, p.PanelWidth);
    };
    auto stepOffset = [&] { x0 = GaussDraw(x0, offsetSd); };
    auto trace = [&](int layer, long double at) {
        const size_t from = docs[layer]->ByteSize();
        tracer.TraceGroove(&d.Image[layer], docs[layer], x0, at);
        if (traceTwice)
            tracer.TraceGroove(&d.Image[layer], &all, x0, at);
        else
            all.AppendFinishedFrom(*docs[layer], from);
    };
    auto mark = [&](int layer) { // remembered for tests and tools
        d.FirstX0[layer] = x0;
        d.FirstState[layer] = GeneratorState;
    };

    for (int32_t i = 1; i <= p.GrooveSets; ++i) {
        renew();
        stepOffset();
        if (i == 1) mark(0);
        trace(0, B + y);
        if (i == 1) trace(0, B + H);
        y = y + G;

        renew();
        stepOffset();
        if (i == 1) mark(1);
        trace(1, B + y);
        if (i == 1) trace(1, B + H + G);
        if (i == p.GrooveSets) trace(1, B - 2 * G);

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

} // namespace

void DrawLayers(Drawing& d, const DesignParameters& p, bool traceTwice)
{
    try {
        DrawPattern(d, p, traceTwice, true);
    } catch (const std::bad_alloc&) {
        // The documents are the product: give the previews' memory to them
        // and draw again without previews. A second failure goes up.
        bool hadPreviews = false;
        for (Raster& r : d.Image) {
            hadPreviews = hadPreviews || r.Width() > 0;
            r.Resize(0, 0);
        }
        if (!hadPreviews) throw;
        DrawPattern(d, p, traceTwice, false);
        d.PreviewError = "there was not enough memory for both the previews and the documents";
    }
}

DesignParameters WaveGen(Drawing& d, const Entries& e, char sep)
{
    const DesignParameters p = ReadParameters(e);
    d.Report = ParameterReport(p, PercentagesOf(e), sep);
    DrawLayers(d, p);
    return p;
}

void ShowMaterial(Drawing& d, const DesignParameters& p)
{
    const int left = ToPixelX(p, static_cast<double>(p.BorderX));
    const int right = ToPixelX(p, static_cast<double>(p.BorderX + static_cast<long double>(p.PanelWidth)));
    const int bottom = ToPixelY(p, static_cast<double>(p.BorderY));
    const int top = ToPixelY(p, static_cast<double>(p.BorderY + static_cast<long double>(p.PanelHeight)));
    for (Raster& r : d.Image) r.Rectangle(left, bottom, right, top);
}
