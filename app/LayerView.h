#pragma once
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QWidget>
#include <vector>

#include "app/RasterImages.h"

namespace grovanta {

class Raster;

// Shows one layer raster, or several in their colours, that the user can
// look into: the mouse wheel zooms about the cursor, dragging pans, a
// double click or the key F fits the page, the key 1 shows raster pixels
// 1:1. Scaled down, each screen pixel averages the raster pixels it covers
// (grey, no moire); zoomed in, raster pixels show crisp. Only the visible
// part is computed, once per change of the view, never per repaint.
class LayerView : public QWidget {
    Q_OBJECT
public:
    using Layer = ShownLayer;

    explicit LayerView(QWidget* parent = nullptr);
    // The rasters stay owned by the caller and must outlive the view's use.
    // `turned`: shown a quarter counterclockwise (the pattern of an upright
    // texture, as the panel hangs).
    void SetRaster(const Raster* raster, const Overview* small = nullptr, bool turned = false); // black on white
    void SetLayers(const std::vector<Layer>& layers, bool turned = false);
    // The first layer shown (null when none).
    const Raster* FirstRaster() const { return FLayers.empty() ? nullptr : FLayers.front().Image; }
    // A picture of the whole page (`page`: its size in raster pixels, which
    // the view's zoom and origin count in), at any scale: smoothed where it
    // is shown smaller, crisp where larger.
    void SetPicture(const QImage& picture, QSize page);
    const QImage& Picture() const { return FPicture; }
    double PictureScale() const { return FPicture.isNull() ? 0 : double(FPicture.width()) / FPage.width(); }
    void SetMessage(const QString& text); // shown instead of a picture
    // Names written over the picture in the window's font at any zoom, each
    // in the upper-left corner of its rectangle (raster pixels of the page).
    struct Label {
        QRectF Area;
        QString Text;
    };
    void SetLabels(std::vector<Label> labels);
    const std::vector<Label>& Labels() const { return FLabels; }
    // The picture of the visible part as last computed (null when none).
    const QImage& Scaled()
    {
        if (FDirty) Render();
        return FScaled;
    }

    // The view: screen pixels per raster pixel, and the raster point at the
    // widget's top-left corner.
    double Zoom() const { return FZoom; }
    // The zoom a page of `page` raster pixels will be shown at when set.
    double ZoomFor(QSize page) const;
    QPointF Origin() const { return FOrigin; }
    QPointF RasterAt(QPointF widgetPos) const { return FOrigin + widgetPos / FZoom; }
    void FitPage();
    void ZoomAbout(double factor, QPointF widgetPos); // keeps the raster point under widgetPos
    void ActualSize(QPointF widgetPos);                // 1:1 about widgetPos
    void PanBy(QPointF widgetDelta);

signals:
    void ViewChanged(); // zoomed, fitted or resized (not panned)

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    int RasterWidth() const;
    int RasterHeight() const;
    void Changed(); // the view or the rasters changed: compute anew at the next paint
    void Render();

    std::vector<Layer> FLayers;
    QImage FPicture; // instead of the layers, when set
    QSize FPage;
    QImage FScaled;
    QPoint FScaledAt; // widget position of FScaled's top-left pixel
    bool FDirty = true;
    bool FFit = true; // follows the widget's size until the user zooms or pans
    double FZoom = 1;
    QPointF FOrigin;
    QPoint FDragFrom;
    bool FDragging = false;
    QString FMessage;
    std::vector<Label> FLabels;
    bool FTurned = false;
};

} // namespace grovanta
