#include "app/LayerView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "engine/Raster.h"
#include "app/RasterImages.h"

namespace grovanta {

namespace {
constexpr double kMinZoom = 1e-4, kMaxZoom = 64;
}

LayerView::LayerView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::OpenHandCursor);
}

void LayerView::SetRaster(const Raster* raster, const Overview* small, bool turned)
{
    if (raster == nullptr) SetLayers({});
    else SetLayers({{raster, Qt::black, small}}, turned);
}

void LayerView::SetLayers(const std::vector<Layer>& layers, bool turned)
{
    const int w = RasterWidth(), h = RasterHeight();
    FLayers.clear();
    FTurned = turned;
    FPicture = QImage();
    FPage = QSize();
    for (const Layer& l : layers)
        if (l.Image != nullptr && l.Image->Width() > 0 && l.Image->Height() > 0) FLayers.push_back(l);
    FMessage.clear();
    // A new page size starts fitted; the same size keeps the user's view.
    if (RasterWidth() != w || RasterHeight() != h) FFit = true;
    if (FFit) FitPage();
    Changed();
}

void LayerView::SetPicture(const QImage& picture, QSize page)
{
    const int w = RasterWidth(), h = RasterHeight();
    FLayers.clear();
    FPicture = picture;
    FPage = picture.isNull() ? QSize() : page;
    FMessage.clear();
    if (RasterWidth() != w || RasterHeight() != h) FFit = true;
    if (FFit) FitPage();
    Changed();
}

void LayerView::SetMessage(const QString& text)
{
    FMessage = text;
    update();
}

int LayerView::RasterWidth() const
{
    return FLayers.empty() ? FPage.width() : FTurned ? FLayers[0].Image->Height() : FLayers[0].Image->Width();
}
int LayerView::RasterHeight() const
{
    return FLayers.empty() ? FPage.height() : FTurned ? FLayers[0].Image->Width() : FLayers[0].Image->Height();
}

void LayerView::Changed()
{
    FDirty = true;
    update();
}

double LayerView::ZoomFor(QSize page) const
{
    // A page of another size is fitted when it arrives, if the view fits now.
    if (!FFit || page == QSize(RasterWidth(), RasterHeight()) || page.isEmpty() || width() <= 0 || height() <= 0)
        return FZoom;
    return std::min(double(width()) / page.width(), double(height()) / page.height());
}

void LayerView::FitPage()
{
    FFit = true;
    const int w = RasterWidth(), h = RasterHeight();
    if (w == 0 || h == 0 || width() <= 0 || height() <= 0) {
        FZoom = 1;
        FOrigin = {};
    } else {
        FZoom = std::min(double(width()) / w, double(height()) / h);
        FOrigin = {0, 0}; // the page's top-left corner at the widget's
    }
    Changed();
    emit ViewChanged();
}

void LayerView::ZoomAbout(double factor, QPointF at)
{
    const QPointF fixed = RasterAt(at);
    FZoom = std::clamp(FZoom * factor, kMinZoom, kMaxZoom);
    FOrigin = fixed - at / FZoom;
    FFit = false;
    Changed();
    emit ViewChanged();
}

void LayerView::ActualSize(QPointF at) { ZoomAbout(1 / FZoom, at); }

void LayerView::PanBy(QPointF delta)
{
    FOrigin -= delta / FZoom;
    FFit = false;
    Changed();
}

void LayerView::resizeEvent(QResizeEvent*)
{
    if (FFit) FitPage();
    Changed();
}

void LayerView::wheelEvent(QWheelEvent* e)
{
    const double steps = e->angleDelta().y() / 120.0;
    if (steps == 0 || RasterWidth() == 0) return;
    ZoomAbout(std::pow(1.25, steps), e->position());
    e->accept();
}

void LayerView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return;
    FDragging = true;
    FDragFrom = e->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void LayerView::mouseMoveEvent(QMouseEvent* e)
{
    if (!FDragging) return;
    const QPoint at = e->position().toPoint();
    PanBy(at - FDragFrom);
    FDragFrom = at;
}

void LayerView::mouseReleaseEvent(QMouseEvent*)
{
    FDragging = false;
    setCursor(Qt::OpenHandCursor);
}

void LayerView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Fitted: 1:1 about the click; otherwise back to the whole page.
    if (FFit) ActualSize(e->position());
    else FitPage();
}

void LayerView::keyPressEvent(QKeyEvent* e)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (e->key()) {
    case Qt::Key_F:
    case Qt::Key_0: FitPage(); break;
    case Qt::Key_1: ActualSize(centre); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: ZoomAbout(1.25, centre); break;
    case Qt::Key_Minus: ZoomAbout(0.8, centre); break;
    case Qt::Key_Left: PanBy({width() / 8.0, 0}); break;
    case Qt::Key_Right: PanBy({-width() / 8.0, 0}); break;
    case Qt::Key_Up: PanBy({0, height() / 8.0}); break;
    case Qt::Key_Down: PanBy({0, -height() / 8.0}); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

void LayerView::Render()
{
    FDirty = false;
    FScaled = QImage();
    const int W = RasterWidth(), H = RasterHeight();
    if (W == 0 || H == 0 || width() <= 0 || height() <= 0) return;
    // The widget pixels the page covers, and nothing beyond them.
    const double step = 1 / FZoom;
    const int x0 = std::max(0, int(std::floor(-FOrigin.x() * FZoom)));
    const int y0 = std::max(0, int(std::floor(-FOrigin.y() * FZoom)));
    const int x1 = std::min(width(), int(std::ceil((W - FOrigin.x()) * FZoom)));
    const int y1 = std::min(height(), int(std::ceil((H - FOrigin.y()) * FZoom)));
    if (x1 <= x0 || y1 <= y0) return;
    const int w = x1 - x0, h = y1 - y0;
    const double sx = FOrigin.x() + x0 * step, sy = FOrigin.y() + y0 * step;
    FScaledAt = {x0, y0};
    if (!FPicture.isNull()) {
        // The picture's part under these widget pixels: smoothed where it is
        // shown smaller than its own pixels, crisp where larger.
        const double k = PictureScale();
        FScaled = QImage(w, h, QImage::Format_RGB32);
        FScaled.fill(palette().window().color());
        QPainter p(&FScaled);
        p.setRenderHint(QPainter::SmoothPixmapTransform, FZoom < k);
        p.drawImage(QRectF(0, 0, w, h), FPicture, QRectF(sx * k, sy * k, w * step * k, h * step * k));
        return;
    }
    // Turned, the view shows the rasters a quarter counterclockwise: its
    // point (x, y) is the rasters' (width - y, x). The part under these
    // pixels is made unturned and then turned.
    const int uw = FTurned ? h : w, uh = FTurned ? w : h;
    const double ux = FTurned ? FLayers[0].Image->Width() - sy - h * step : sx, uy = FTurned ? sx : sy;
    if (FLayers.size() == 1 && FLayers[0].Colour == QColor(Qt::black)) {
        FScaled = QImage(uw, uh, QImage::Format_Grayscale8);
        LayerGrey(FLayers[0], ux, uy, step, uw, uh, FScaled.bits(), size_t(FScaled.bytesPerLine()));
    } else {
        FScaled = Compose(FLayers, ux, uy, step, uw, uh);
    }
    if (FTurned) FScaled = FScaled.transformed(QTransform().rotate(-90));
}

void LayerView::paintEvent(QPaintEvent*)
{
    if (FDirty) Render();
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!FScaled.isNull()) p.drawImage(FScaledAt, FScaled);
    if (!FMessage.isEmpty()) p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FMessage);
    if (FLabels.empty() || FScaled.isNull()) return;
    // Names at a reading size whatever the zoom, on a light box, inside
    // their panel (left out where the panel on screen is too small).
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = this->font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    const QFontMetrics fm(font);
    for (const Label& l : FLabels) {
        const QRectF on((l.Area.topLeft() - FOrigin) * FZoom, l.Area.size() * FZoom);
        const QRectF box(on.topLeft() + QPointF(3, 3), QSizeF(fm.horizontalAdvance(l.Text) + 8, fm.height() + 2));
        if (box.right() > on.right() - 2 || box.bottom() > on.bottom() - 2) continue;
        p.fillRect(box, QColor(255, 255, 255, 200));
        p.setPen(QColor(40, 30, 20));
        p.drawText(box, Qt::AlignCenter, l.Text);
    }
}

void LayerView::SetLabels(std::vector<Label> labels)
{
    FLabels = std::move(labels);
    update();
}

} // namespace grovanta
