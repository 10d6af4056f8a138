/*
 * Shows one or more raster layers in a widget that can be zoomed, panned and fitted. Input
 * handlers and setters only alter the view state (origin in raster pixels, zoom in widget pixels
 * per raster pixel) and mark the picture dirty. The next paint then renders the visible part of
 * the page once and caches it for later paints. Layers are held as pointers and read at paint
 * time, so their rasters and overviews must outlive their use here.
 */
#include "TLayerView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "Raster.h"

namespace {
// Applied in ZoomAbout only; FitPage may set a zoom outside this range.
constexpr double kMinZoom = 1e-4, kMaxZoom = 64;
}

TLayerView::TLayerView(QWidget* parent) : QWidget(parent)
{
    // Qt skips erasing the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::OpenHandCursor);
}

void TLayerView::SetRaster(const Raster* raster, const Overview* small)
{
    if (raster == nullptr) SetLayers({});
    else SetLayers({{raster, Qt::black, small}});
}

TLayerView::Overview TLayerView::MakeOverview(const Raster& r)
{
    Overview o;
    const int longest = std::max(r.Width(), r.Height());
    if (longest <= 4096) return o; // small enough to read whole
    // Rounded up, so the longer side never exceeds 2048: 10000 pixels give 12047 / 2048 = 5, an
    // overview 2000 wide.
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
void OverviewGrey(const TLayerView::Overview& o, double srcX, double srcY, double step, int w, int h, uint8_t* out,
                  size_t stride)
{
    const double f = o.Factor;
    // Floor rather than a plain cast, which would pull -0.5 to 0 and count an off-page position as
    // the first pixel.
    auto bound = [](double v) { return long(std::floor(std::clamp(v, -4e15, 4e15))); };
    std::vector<long> xa(w), xb(w);
    for (int x = 0; x < w; ++x) {
        xa[x] = bound((srcX + x * step) / f);
        // At least one pixel wide, so the mean never divides by zero. With factor 5 and step 12
        // from 0, the spans are 0-2, 2-4 and 4-7.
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
        // A 2 by 2 span with one pixel of 55 and three white holds 1020 - 200 = 820, giving 205.
        for (int x = 0; x < w; ++x)
            out[size_t(y) * stride + x] = uint8_t(std::lround(double(sum[x]) / double((xb[x] - xa[x]) * (yb - ya))));
    }
}

} // namespace

void TLayerView::LayerGrey(const Layer& l, double srcX, double srcY, double step, int w, int h, uint8_t* out,
                           size_t stride)
{
    // The overview serves only when an output pixel spans at least one of its pixels; with factor
    // 5, step 12 uses it while step 3 needs the raster's detail.
    if (l.Small != nullptr && l.Small->Factor > 0 && step >= l.Small->Factor)
        OverviewGrey(*l.Small, srcX, srcY, step, w, h, out, stride);
    else
        DownsampleGrayRegion(*l.Image, srcX, srcY, step, w, h, out, stride);
}

void TLayerView::SetLayers(const std::vector<Layer>& layers)
{
    // Taken before the layers are cleared, for the comparison with the new page size below.
    const int w = RasterWidth(), h = RasterHeight();
    FLayers.clear();
    for (const Layer& l : layers)
        if (l.Image != nullptr && l.Image->Width() > 0 && l.Image->Height() > 0) FLayers.push_back(l);
    // A message meant to show over new layers has to be set after this call.
    FMessage.clear();
    // A new page size starts fitted; the same size keeps the user's view.
    if (RasterWidth() != w || RasterHeight() != h) FFit = true;
    if (FFit) FitPage();
    Changed();
}

void TLayerView::SetMessage(const QString& text)
{
    FMessage = text;
    update();
}

int TLayerView::RasterWidth() const { return FLayers.empty() ? 0 : FLayers[0].Image->Width(); }
int TLayerView::RasterHeight() const { return FLayers.empty() ? 0 : FLayers[0].Image->Height(); }

void TLayerView::Changed()
{
    FDirty = true;
    update();
}

void TLayerView::FitPage()
{
    FFit = true;
    const int w = RasterWidth(), h = RasterHeight();
    if (w == 0 || h == 0 || width() <= 0 || height() <= 0) {
        FZoom = 1;
        FOrigin = {};
    } else {
        // The tighter side decides: a 4000 by 2000 page in an 800 by 600 widget gets 0.2, not 0.3.
        FZoom = std::min(double(width()) / w, double(height()) / h);
        FOrigin = {0, 0}; // at the top-left, as the page always was
    }
    Changed();
}

void TLayerView::ZoomAbout(double factor, QPointF at)
{
    // Read before the zoom changes, so this raster point can be put back under the same widget
    // position. From origin 0 and zoom 1, doubling about x = 100 moves the origin to 50.
    const QPointF fixed = RasterAt(at);
    FZoom = std::clamp(FZoom * factor, kMinZoom, kMaxZoom);
    FOrigin = fixed - at / FZoom;
    FFit = false;
    Changed();
}

void TLayerView::ActualSize(QPointF at) { ZoomAbout(1 / FZoom, at); }

void TLayerView::PanBy(QPointF delta)
{
    // Subtracted so the page follows the pointer: at zoom 0.5, dragging 20 pixels right lowers the
    // origin by 40 raster pixels.
    FOrigin -= delta / FZoom;
    FFit = false;
    Changed();
}

void TLayerView::resizeEvent(QResizeEvent*)
{
    // A view the user has zoomed or panned keeps its origin and scale.
    if (FFit) FitPage();
    Changed();
}

void TLayerView::wheelEvent(QWheelEvent* e)
{
    // One ordinary wheel notch reports 120; finer devices give fractions, which the power turns
    // into smaller zoom steps.
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0 || FLayers.empty()) return;
    ZoomAbout(std::pow(1.25, steps), e->position());
    e->accept();
}

void TLayerView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    FDragging = true;
    FDragFrom = e->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void TLayerView::mouseMoveEvent(QMouseEvent* e)
{
    if (!FDragging) return;
    const QPoint at = e->position().toPoint();
    PanBy(at - FDragFrom);
    // Each move pans only by the distance since the last one.
    FDragFrom = at;
}

void TLayerView::mouseReleaseEvent(QMouseEvent*)
{
    FDragging = false;
    setCursor(Qt::OpenHandCursor);
}

void TLayerView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Fitted: 1:1 about the click; otherwise back to the whole page.
    if (FFit) ActualSize(e->position());
    else FitPage();
}

void TLayerView::keyPressEvent(QKeyEvent* e)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (e->key()) {
    case Qt::Key_F:
    case Qt::Key_0: FitPage(); break;
    case Qt::Key_1: ActualSize(centre); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomAbout(1.25, centre); break;
    // The inverse of 1.25, so minus undoes plus unless a zoom limit intervened.
    case Qt::Key_Minus: ZoomAbout(0.8, centre); break;
    case Qt::Key_Left: PanBy({width() / 8.0, 0}); break;
    case Qt::Key_Right: PanBy({-width() / 8.0, 0}); break;
    case Qt::Key_Up: PanBy({0, height() / 8.0}); break;
    case Qt::Key_Down: PanBy({0, -height() / 8.0}); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

void TLayerView::Render()
{
    FDirty = false;
    FScaled = QImage();
    const int W = RasterWidth(), H = RasterHeight();
    if (W == 0 || H == 0 || width() <= 0 || height() <= 0) return;
    // The widget pixels the page covers, and nothing beyond them.
    const double step = 1 / FZoom;
    // Origin -50 at zoom 2 puts the page's left edge at widget pixel 100. Starts round down and
    // ends round up, keeping partly covered edge pixels.
    const int x0 = std::max(0, int(std::floor(-FOrigin.x() * FZoom)));
    const int y0 = std::max(0, int(std::floor(-FOrigin.y() * FZoom)));
    const int x1 = std::min(width(), int(std::ceil((W - FOrigin.x()) * FZoom)));
    const int y1 = std::min(height(), int(std::ceil((H - FOrigin.y()) * FZoom)));
    // The page is panned out of sight; the null image makes paintEvent draw only the background.
    if (x1 <= x0 || y1 <= y0) return;
    const int w = x1 - x0, h = y1 - y0;
    const double sx = FOrigin.x() + x0 * step, sy = FOrigin.y() + y0 * step;
    FScaledAt = {x0, y0};
    // For one black layer Compose would yield these same greys, so the colour pass is skipped.
    if (FLayers.size() == 1 && FLayers[0].Colour == QColor(Qt::black)) {
        FScaled = QImage(w, h, QImage::Format_Grayscale8);
        // QImage pads its rows, so the stride is bytesPerLine, not w.
        LayerGrey(FLayers[0], sx, sy, step, w, h, FScaled.bits(), size_t(FScaled.bytesPerLine()));
        return;
    }
    FScaled = Compose(FLayers, sx, sy, step, w, h);
}

QColor TLayerView::LayerColour(int layer)
{
    // Light enough that two or three layers over each other stay apart
    // from each other and from black.
    static const QColor colours[3] = {QColor(235, 110, 90), QColor(110, 195, 120), QColor(110, 150, 240)};
    return colours[std::clamp(layer, 0, 2)];
}

QImage TLayerView::Compose(const std::vector<Layer>& layers, double sx, double sy, double step, int w, int h)
{
    // Channels in 1/255 steps, multiplied layer by layer: white darkened
    // towards each layer's colour by the share of the area it covers.
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::white);
    std::vector<uint8_t> grey(size_t(w) * h);
    for (const Layer& l : layers) {
        // Overwrites the whole buffer, which is why one serves all layers.
        LayerGrey(l, sx, sy, step, w, h, grey.data(), size_t(w));
        const int c[3] = {l.Colour.red(), l.Colour.green(), l.Colour.blue()};
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            const uint8_t* g = &grey[size_t(y) * w];
            for (int x = 0; x < w; ++x) {
                if (g[x] == 255) continue;
                const int cover = 255 - g[x];
                // Full cover of colour 110 turns white's 255 into 110; full cover of 235 on top
                // gives 110 * 59925 / 65025 = 101. The largest product, 255 cubed, fits an int.
                auto tint = [&](int channel, int colour) { return channel * (255 * 255 - cover * (255 - colour)) / (255 * 255); };
                const QRgb p = line[x];
                line[x] = qRgb(tint(qRed(p), c[0]), tint(qGreen(p), c[1]), tint(qBlue(p), c[2]));
            }
        }
    }
    return out;
}

void TLayerView::paintEvent(QPaintEvent*)
{
    // Repaints without a view change, such as a new message, reuse the cached image.
    if (FDirty) Render();
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!FScaled.isNull()) p.drawImage(FScaledAt, FScaled);
    if (!FMessage.isEmpty()) p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FMessage);
}
