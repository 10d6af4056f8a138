#include "app/RasterImages.h"

#include <algorithm>
#include <cmath>

#include "engine/Raster.h"

namespace grovanta {

Overview MakeOverview(const Raster& r)
{
    Overview o;
    const int longest = std::max(r.Width(), r.Height());
    if (longest <= 4096) return o; // small enough to read whole
    o.Factor = (longest + 2047) / 2048;
    o.W = (r.Width() + o.Factor - 1) / o.Factor;
    o.H = (r.Height() + o.Factor - 1) / o.Factor;
    o.Grey.resize(size_t(o.W) * o.H);
    DownsampleGrayRegion(r, 0, 0, o.Factor, o.W, o.H, o.Grey.data(), size_t(o.W));
    return o;
}

namespace {

// The grey of a view from an overview: the mean of the overview pixels
// each output pixel covers (pixels off the page count as white).
void OverviewGrey(const Overview& o, double srcX, double srcY, double step, int w, int h, uint8_t* out,
                  size_t stride)
{
    const double f = o.Factor;
    auto bound = [](double v) { return long(std::floor(std::clamp(v, -4e15, 4e15))); };
    std::vector<long> xa(w), xb(w);
    for (int x = 0; x < w; ++x) {
        xa[x] = bound((srcX + x * step) / f);
        xb[x] = std::max(xa[x] + 1, bound((srcX + (x + 1) * step) / f));
    }
    std::vector<uint64_t> sum(w);
    for (int y = 0; y < h; ++y) {
        const long ya = bound((srcY + y * step) / f), yb = std::max(ya + 1, bound((srcY + (y + 1) * step) / f));
        // Everything starts white; the overview's pixels replace their share.
        for (int x = 0; x < w; ++x) sum[x] = uint64_t(255) * uint64_t((xb[x] - xa[x]) * (yb - ya));
        for (long yy = std::max(ya, 0L); yy < std::min(yb, long(o.H)); ++yy) {
            const uint8_t* row = &o.Grey[size_t(yy) * o.W];
            for (int x = 0; x < w; ++x)
                for (long xx = std::max(xa[x], 0L); xx < std::min(xb[x], long(o.W)); ++xx) sum[x] -= 255 - row[xx];
        }
        for (int x = 0; x < w; ++x)
            out[size_t(y) * stride + x] = uint8_t(std::lround(double(sum[x]) / double((xb[x] - xa[x]) * (yb - ya))));
    }
}

} // namespace

void LayerGrey(const ShownLayer& l, double srcX, double srcY, double step, int w, int h, uint8_t* out,
                           size_t stride)
{
    if (l.Small != nullptr && l.Small->Factor > 0 && step >= l.Small->Factor)
        OverviewGrey(*l.Small, srcX, srcY, step, w, h, out, stride);
    else
        DownsampleGrayRegion(*l.Image, srcX, srcY, step, w, h, out, stride);
}

QColor LayerColour(int layer)
{
    // Light enough that two or three layers over each other stay apart
    // from each other and from black.
    static const QColor colours[3] = {QColor(235, 110, 90), QColor(110, 195, 120), QColor(110, 150, 240)};
    return colours[std::clamp(layer, 0, 2)];
}

QImage Compose(const std::vector<ShownLayer>& layers, double sx, double sy, double step, int w, int h)
{
    // Channels in 1/255 steps, multiplied layer by layer: white darkened
    // towards each layer's colour by the share of the area it covers.
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::white);
    std::vector<uint8_t> grey(size_t(w) * h);
    for (const ShownLayer& l : layers) {
        LayerGrey(l, sx, sy, step, w, h, grey.data(), size_t(w));
        const int c[3] = {l.Colour.red(), l.Colour.green(), l.Colour.blue()};
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            const uint8_t* g = &grey[size_t(y) * w];
            for (int x = 0; x < w; ++x) {
                if (g[x] == 255) continue;
                const int cover = 255 - g[x];
                auto tint = [&](int channel, int colour) { return channel * (255 * 255 - cover * (255 - colour)) / (255 * 255); };
                const QRgb p = line[x];
                line[x] = qRgb(tint(qRed(p), c[0]), tint(qGreen(p), c[1]), tint(qBlue(p), c[2]));
            }
        }
    }
    return out;
}

QImage GreyImage(const Raster& r)
{
    QImage img(r.Width(), r.Height(), QImage::Format_Grayscale8);
    DownsampleGray(r, r.Width(), r.Height(), img.bits(), size_t(img.bytesPerLine()));
    return img;
}

} // namespace grovanta
