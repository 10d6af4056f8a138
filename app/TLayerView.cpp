#include "TLayerView.h"

#include <QPainter>
#include <cmath>

#include "Raster.h"

TLayerView::TLayerView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TLayerView::SetRaster(const Raster* raster)
{
    FRaster = raster;
    FMessage.clear();
    Rescale();
    update();
}

void TLayerView::SetMessage(const QString& text)
{
    FMessage = text;
    update();
}

void TLayerView::Rescale()
{
    FScaled = QImage();
    if (FRaster == nullptr || FRaster->Width() == 0 || FRaster->Height() == 0 || width() <= 0 || height() <= 0)
        return;
    const double s = std::min(double(width()) / FRaster->Width(), double(height()) / FRaster->Height());
    const int w = std::max(1, int(std::lround(FRaster->Width() * s)));
    const int h = std::max(1, int(std::lround(FRaster->Height() * s)));
    FScaled = QImage(w, h, QImage::Format_Grayscale8);
    DownsampleGray(*FRaster, w, h, FScaled.bits(), size_t(FScaled.bytesPerLine()));
}

void TLayerView::resizeEvent(QResizeEvent*)
{
    Rescale();
}

void TLayerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!FScaled.isNull()) p.drawImage(0, 0, FScaled);
    if (!FMessage.isEmpty()) p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FMessage);
}
