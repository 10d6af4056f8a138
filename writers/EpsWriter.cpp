#include "writers/EpsWriter.h"

#include "cam/Toolpath.h"

namespace grovanta {

void WriteRegistrationMark(EpsDocument& doc, long double radius)
{
    doc.Comment(" Registration Landmark : Vertex is at (0,0)");
    doc.NewPath();
    doc.MoveToInt(0, 0);
    doc.Arc(0, 0, radius, 0, 90);
    doc.EndPath(true);
}

void WriteMaterialOutline(EpsDocument& doc, const Pattern& p)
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

void WriteEpsPreamble(EpsDocument& doc, const Pattern& p, int which)
{
    WriteRegistrationMark(doc, p.RegistrationRadius);
    doc.Comment(p.Units == Unit::Millimetre ? " Output is in millimeters " : " Output is in inches ");
    if (which == kAllLayers) doc.Comment(" *** This file contains all vectors required *** ");
    if (which == kAllLayers || which == 0) WriteMaterialOutline(doc, p);
}

void WriteEpsGroove(EpsDocument& doc, const Pattern& p, int layer, const GrooveSpan& g)
{
    const PointStore& pts = p.Layers[layer].Points;
    doc.Comment(" New line generation");
    doc.NewPath();
    if (g.End > g.Begin) doc.MoveTo(pts[g.Begin].x, pts[g.Begin].y);
    for (size_t i = g.Begin + 1; i < g.End; ++i) doc.LineTo(pts[i].x, pts[i].y);
    doc.EndPath(true);
}

namespace {

EpsDocument NewDocument(const Pattern& p)
{
    return EpsDocument(0, 0, p.MaterialRight(), p.MaterialTop(), p.PointsPerUnit, p.PointsPerUnit);
}

} // namespace

std::string EpsDocumentText(const Pattern& p, int which)
{
    EpsDocument doc = NewDocument(p);
    WriteEpsPreamble(doc, p, which);
    std::string text = doc.Text();
    p.ForEachGroove([&](int layer, const GrooveSpan& g) {
        if (which != kAllLayers && which != layer) return;
        doc.Clear();
        WriteEpsGroove(doc, p, layer, g);
        text += doc.Text();
    });
    return text;
}

namespace {

void WriteRing(EpsDocument& doc, const Outline& ring)
{
    doc.NewPath();
    doc.MoveTo(ring.front().x, ring.front().y);
    for (size_t k = 1; k < ring.size(); ++k) doc.LineTo(ring[k].x, ring[k].y);
    doc.EndPath(true);
}

} // namespace

void WriteDoorOutlines(EpsDocument& doc, const DoorOnPage& door)
{
    doc.Comment(" Definition of Door Outline");
    for (const Outline& ring : door.Door) WriteRing(doc, ring);
    doc.Comment(" Definition of Texture Boundary");
    for (const Region& r : door.Texture) {
        WriteRing(doc, r.Outer);
        for (const Outline& hole : r.Holes) WriteRing(doc, hole);
    }
}

size_t WriteEpsDocuments(const Pattern& p, const int* which, SafeFileWriter* const* targets, size_t n,
                         const DoorOnPage* door)
{
    size_t live = n; // targets [0, live) are still being written
    auto write = [&](size_t i, const std::string& text) {
        if (i < live && !targets[i]->Write(text.data(), text.size())) {
            for (size_t k = i; k < live; ++k) targets[k]->Abandon();
            live = i;
        }
    };
    for (size_t i = 0; i < n; ++i) {
        EpsDocument doc = NewDocument(p);
        WriteEpsPreamble(doc, p, which[i]);
        if (door != nullptr && (which[i] == kAllLayers || which[i] == 0)) WriteDoorOutlines(doc, *door);
        write(i, doc.Text());
    }
    EpsDocument groove(0, 0, 0, 0, 1, 1);
    Outline outline;
    p.ForEachGroove([&](int layer, const GrooveSpan& g) {
        groove.Clear();
        if (door == nullptr) {
            WriteEpsGroove(groove, p, layer, g);
        } else {
            // On a shaped door, the parts of the groove in the texture.
            const PointStore& pts = p.Layers[layer].Points;
            outline.clear();
            for (size_t k = g.Begin; k < g.End; ++k) outline.push_back({double(pts[k].x), double(pts[k].y)});
            for (const Outline& ring : GrooveInTexture(outline, *door, p)) {
                groove.Comment(" New line generation");
                WriteRing(groove, ring);
            }
        }
        for (size_t i = 0; i < live; ++i)
            if (which[i] == kAllLayers || which[i] == layer) write(i, groove.Text());
    });
    return live;
}

size_t WriteEpsFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n)
{
    std::vector<int> which;
    for (size_t i = 0; i < n; ++i) which.push_back(files[i].File->Layer);
    const MachiningSettings& m = in.Document.Machining;
    if (!Shaped(m.Outline)) return WriteEpsDocuments(in.Drawn.Grooves, which.data(), targets, n);
    const DoorOnPage door = DoorOnPatternPage(in.Drawn.Grooves, m.Outline, FrameOf(in.Drawn.Grooves, m));
    return WriteEpsDocuments(in.Drawn.Grooves, which.data(), targets, n, &door);
}

} // namespace grovanta
