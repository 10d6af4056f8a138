#pragma once
#include <QImage>
#include <QWidget>

class Raster;

// Shows a layer raster scaled to fit, aspect ratio kept, at the top-left.
// The scaled picture is made once per draw (and on a size change), never
// in paint.
class TLayerView : public QWidget {
    Q_OBJECT
public:
    explicit TLayerView(QWidget* parent = nullptr);
    // The raster stays owned by the caller and must outlive the view's use.
    void SetRaster(const Raster* raster);
    void SetMessage(const QString& text); // shown instead of a picture
    const QImage& Scaled() const { return FScaled; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Rescale();
    const Raster* FRaster = nullptr;
    QImage FScaled;
    QString FMessage;
};
