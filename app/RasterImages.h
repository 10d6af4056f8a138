#pragma once
// Preview rasters as pictures: greys at any scale, layers in their colours.
// Plain functions on values, safe on any thread.
#include <QColor>
#include <QImage>
#include <cstdint>
#include <vector>

namespace grovanta {

class Raster;

// A large raster's grey at 1/Factor of its size, made once per draw (on the
// draw's worker), so that a view of the whole page needs not read every
// raster pixel on the window's thread.
struct Overview {
    int Factor = 0; // 0: none
    int W = 0, H = 0;
    std::vector<uint8_t> Grey;
};
Overview MakeOverview(const Raster& r);

// A raster shown in a colour, with its overview if it has one.
struct ShownLayer {
    const Raster* Image;
    QColor Colour;
    const Overview* Small = nullptr;
};

// The grey of a layer over w x h output pixels, each averaging the raster
// pixels it covers from (srcX, srcY) in steps of `step` raster pixels (see
// DownsampleGrayRegion); from the overview when it is fine enough.
void LayerGrey(const ShownLayer& l, double srcX, double srcY, double step, int w, int h, uint8_t* out,
               size_t stride);

// Each layer's colour where the layers show together.
QColor LayerColour(int layer);

// Layers composed: white darkened towards each layer's colour by how much
// of the area it covers.
QImage Compose(const std::vector<ShownLayer>& layers, double srcX, double srcY, double step, int w, int h);

// A raster at its own size, black on white.
QImage GreyImage(const Raster& r);

} // namespace grovanta
