#pragma once
#include <QImage>
#include <QWidget>
#include <memory>

#include "app/DrawRunner.h"
#include "cam/Layout.h"
#include "cam/ReliefPicture.h"
#include "cam/Toolpath.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;
class QStackedWidget;

namespace grovanta {

class LatestJob;
class LayerView;
class ReliefView3D;

// The panel as the design's tool carves it: what to carve for a picture.
struct CarvedDesign {
    std::shared_ptr<const DrawResult> Drawn;
    MachiningSettings Machining;
    GeometryOptions Geometry;
    Layout PanelLayout; // outlined on the front when it is the drawn one
};

// The deepest cut a design's pictures darken to: the same for every seed,
// so that their pictures compare.
double PictureDepth(const DesignParameters& p, const MachiningSettings& m);

// A shaded relief as a picture of the window.
QImage ToImage(const RgbImage& rgb);

// The "Carved" page: the relief model of the drawn pattern shaded, in a
// view that zooms and pans as the layer views do. The picture is made on a
// worker at the view's scale (up to the previews' resolution), anew when
// the drawing, the machining or the material changes and when the view
// zooms in beyond the picture's pixels; only while the page is on show.
class CarvedPage : public QWidget {
    Q_OBJECT
public:
    explicit CarvedPage(QWidget* parent = nullptr);
    ~CarvedPage() override;

    void SetDesign(const CarvedDesign& d, bool onShow);
    void RefreshIfStale();
    void Cancel(); // a picture of a drawing about to be replaced
    void WaitUntilDone();
    LayerView* View() const { return FView; }
    // The 3D view (null where the display offers no OpenGL).
    ReliefView3D* View3D() const { return F3D; }
    void Show3D(bool on);
    bool Showing3D() const;
    void SetLight(int azimuth, int elevation);
    unsigned Pictures() const { return FPictures; } // shown so far (for tests)
    const CarvedDesign& Shown() const { return FShownDesign; }

private:
    void Ask();
    void Ask3D();
    QColor MaterialColour() const;
    double WantedPixelsPerUnit() const;
    CarvedDesign FDesign, FShownDesign;
    LayerView* FView;
    QComboBox* FMaterial;
    QLabel* FCaption;
    LatestJob *FJob, *F3DJob;
    QCheckBox* FSwitch3D;
    QStackedWidget* FStack;
    QWidget* F3DControls;
    QSlider *FAzimuth, *FElevation;
    QLabel* FLightCaption;
    ReliefView3D* F3D = nullptr;
    QLabel* FNo3D = nullptr;
    bool F3DStale = true;
    double F3DSamples = 0; // along the longer side, of the mesh asked for last
    double FShownPixels = 0; // per unit, of the picture on show
    bool FStale = true;
    unsigned FPictures = 0;
};

} // namespace grovanta
