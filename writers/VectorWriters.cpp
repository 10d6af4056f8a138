/*
 * Passes each piece of a vector document to its SVG or DXF function, and writes several documents
 * side by side. WriteVectorFiles turns the file set into one description per target and works out
 * a shaped door's outlines; WriteVectorDocuments then sends out the heads, the layers in order and
 * the tails. Between them runs one shared count of targets still being written, which shrinks when
 * a write fails.
 */
#include "writers/VectorWriters.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "cam/PanelOutline.h"
#include "writers/DxfWriter.h"
#include "writers/SvgWriter.h"

namespace grovanta {

// The DXF head is told the layers and whether there is a door; the SVG head needs neither, as SVG
// layers declare themselves when opened.
std::string VectorHead(const Pattern& p, const VectorDocumentInfo& info)
{
    return info.Format == VectorFormat::Svg ? SvgHead(p, info.Description)
                                            : DxfHead(p, info.Description, info.LayerMask, !info.Door.empty());
}

// DXF has no opening or closing text: AppendDxfRegion is given the layer instead. The writer below
// skips the empty string.
std::string VectorLayerOpen(const Pattern& p, VectorFormat f, int layer)
{
    return f == VectorFormat::Svg ? SvgLayerOpen(p, layer) : std::string();
}

void AppendVectorRegion(std::string& out, const Pattern& p, VectorFormat f, int layer, const Region& r)
{
    if (f == VectorFormat::Svg)
        AppendSvgRegion(out, p, r);
    else
        AppendDxfRegion(out, p, layer, r);
}

std::string VectorLayerClose(VectorFormat f) { return f == VectorFormat::Svg ? SvgLayerClose() : std::string(); }

std::string VectorTail(const Pattern& p, const VectorDocumentInfo& info)
{
    return info.Format == VectorFormat::Svg ? SvgTail(p, info.Door, info.Texture) : DxfTail(p, info.Door, info.Texture);
}

std::string VectorDocumentText(const Pattern& p, const VectorDocumentInfo& info,
                               const LayerGeometry* const geometry[Pattern::kLayers])
{
    std::string out = VectorHead(p, info);
    for (int k = 0; k < Pattern::kLayers; ++k) {
        // Bit k stands for layer k: a mask of 5 shows layers 0 and 2.
        if (!(info.LayerMask & (1u << k)) || geometry[k] == nullptr) continue;
        out += VectorLayerOpen(p, info.Format, k);
        for (const Region& r : geometry[k]->Regions) AppendVectorRegion(out, p, info.Format, k, r);
        out += VectorLayerClose(info.Format);
    }
    return out + VectorTail(p, info);
}

size_t WriteVectorDocuments(const Pattern& drawn, const GeometryOptions& options, const VectorDocumentInfo* infos,
                            SafeFileWriter* const* targets, size_t n, const MachineFrame& frame, const PanelOutline* door)
{
    const bool shaped = door != nullptr && Shaped(*door);
    std::unique_ptr<TextureArea> texture;
    if (shaped) texture = std::make_unique<TextureArea>(drawn, *door, frame, 1.0);
    // Written in the panel's frame: its page, and the regions turned into it.
    const Pattern page = MachinePageOf(drawn, frame);
    // Text is made with p, but the grooves are still built from drawn and turned afterwards.
    const Pattern& p = frame.Turned ? page : drawn;
    // Targets below this index are still being written; those from it on have been abandoned.
    size_t live = n;
    // With four targets, a failure at 2 abandons 2 and 3 and sets live to 2, while 0 and 1 go on.
    // Later calls for 2 or 3 do nothing, so loops may safely run to n and no target is abandoned
    // twice.
    auto write = [&](size_t i, const std::string& text) {
        if (i < live && !text.empty() && !targets[i]->Write(text.data(), text.size())) {
            for (size_t k = i; k < live; ++k) targets[k]->Abandon();
            live = i;
        }
    };
    for (size_t i = 0; i < n; ++i) write(i, VectorHead(p, infos[i]));
    std::string piece[2];
    for (int layer = 0; layer < Pattern::kLayers; ++layer) {
        bool wanted = false;
        // Asks live targets only, so a layer wanted just by failed ones is not built.
        for (size_t i = 0; i < live; ++i) wanted = wanted || (infos[i].LayerMask & (1u << layer));
        if (!wanted) continue;
        LayerGeometry geometry = BuildLayerGeometry(drawn, layer, options);
        // Must come before ToMachine: the grooves are still in the drawn pattern's coordinates,
        // which this call is given.
        if (shaped) geometry = KeptToTexture(geometry, *texture, drawn);
        ToMachine(geometry, frame);
        for (const VectorFormat f : {VectorFormat::Svg, VectorFormat::Dxf}) {
            bool formatWanted = false;
            for (size_t i = 0; i < live; ++i)
                formatWanted = formatWanted || (infos[i].Format == f && (infos[i].LayerMask & (1u << layer)));
            if (!formatWanted) continue;
            const std::string open = VectorLayerOpen(p, f, layer), close = VectorLayerClose(f);
            auto send = [&](const std::string& text) {
                // live is read again at each step, so a failed write also ends this loop.
                for (size_t i = 0; i < live; ++i)
                    if (infos[i].Format == f && (infos[i].LayerMask & (1u << layer))) write(i, text);
            };
            send(open);
            // Regions a batch at a time: each formatted once for all targets.
            std::string& text = piece[f == VectorFormat::Svg ? 0 : 1];
            for (const Region& r : geometry.Regions) {
                AppendVectorRegion(text, p, f, layer, r);
                // Checked after a whole region is added, so a batch may exceed 65536 bytes but
                // never splits a region.
                if (text.size() > (1u << 16)) {
                    send(text);
                    text.clear();
                }
            }
            // Sends what is left below the limit, ahead of the closing text. Without the clear,
            // the next layer of this format would repeat these regions.
            send(text);
            text.clear();
            send(close);
        }
    }
    for (size_t i = 0; i < n; ++i) write(i, VectorTail(p, infos[i]));
    return live;
}

size_t WriteVectorFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n)
{
    // Three layers give 8 - 1 = 7, the lowest three bits set.
    const unsigned allLayers = (1u << in.LayerCount) - 1;
    // A shaped door's outlines on the panel's page: the door and its
    // uncarved areas, and the texture's boundary.
    const Pattern& drawn = in.Drawn.Grooves;
    const MachiningSettings& m = in.Document.Machining;
    std::vector<Outline> door, texture;
    if (Shaped(m.Outline)) {
        const Pattern page = MachinePageOf(drawn, FrameOf(drawn, m));
        const DoorOutlines d = OutlinesOf(m.Outline, page.PanelWidth, page.PanelHeight, page.Facts().ArcTolerance);
        door.push_back(d.Door);
        door.insert(door.end(), d.Uncarved.begin(), d.Uncarved.end());
        // The outlines are measured from the panel's corner, so the borders are added to place
        // them on the page: with a border of 10, x 5 becomes 15.
        for (Outline& o : door)
            for (Point2& q : o) q.x += double(page.BorderX), q.y += double(page.BorderY);
        // The page is already turned, so the default frame is given; the real one would turn the
        // area a second time. Its regions are taken as they are, with no border added.
        const TextureArea area(page, m.Outline, MachineFrame{}, 1.0);
        for (const Region& r : area.Regions()) {
            texture.push_back(r.Outer);
            texture.insert(texture.end(), r.Holes.begin(), r.Holes.end());
        }
    }
    std::vector<VectorDocumentInfo> infos;
    for (size_t i = 0; i < n; ++i) {
        VectorDocumentInfo info;
        info.Format = VectorFormat(files[i].Format->Variant);
        // A file of a single layer gets that layer's bit: layer 1 gives mask 2.
        info.LayerMask = files[i].File->Layer == kAllLayers ? allLayers : 1u << files[i].File->Layer;
        info.Description = in.Document.Description;
        info.Door = door, info.Texture = texture;
        infos.push_back(std::move(info));
    }
    // Takes the drawn pattern, not the turned page, because WriteVectorDocuments does the turning
    // itself with this frame. The outline is passed even when it is not shaped, and is then
    // ignored there.
    return WriteVectorDocuments(drawn, in.Document.Geometry, infos.data(), targets, n, FrameOf(drawn, m), &m.Outline);
}

} // namespace grovanta
