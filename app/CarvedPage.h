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

// The drawn page's pixels at the previews' resolution as the panel hangs
// (turned for an upright texture): the page the Carved pictures show.
QSize HungPage(const DrawResult& drawn);

// A shaded relief as a picture of the window.
QImage ToImage(const RgbImage& rgb);

// The carved panel as the 3D view shows it, as it hangs: the relief at up
// to `textureSide` pixels along its longer side (never finer than the
// previews), each of a layout's panels a slab of its own with its name, a
// shaped door cut to its outline. Null when `stop` is set first or the
// tool cannot carve. `grain`: an earlier scene's, taken again where it fits.
struct GrainLayer;
struct ReliefScene;
std::shared_ptr<ReliefScene> CarvedScene(const CarvedDesign& design, int textureSide,
                                         const std::atomic<bool>* stop = nullptr,
                                         std::shared_ptr<const GrainLayer> grain = nullptr);
// The Carved page's picture of a design at `pixelsPerUnit`, as the panel
// hangs: the relief shaded in the material, what lies off a shaped door in
// the background's grey, a layout's panels outlined; their names in `names`
// (the panels' pixels in the picture of the page's frame at the previews'
// resolution, for a view that names them). False when `stop` was set.
struct CarvedTop {
    RgbImage Picture;
    struct Name {
        double X0, Y0, X1, Y1; // the panel's pixels in the page at the previews' resolution
        QString Text;
    };
    std::vector<Name> Names;
};
bool MakeCarvedTop(CarvedTop& out, const CarvedDesign& design, double pixelsPerUnit, ReliefMaterial material,
                   const std::atomic<bool>* stop = nullptr);
// That picture with the names written on it, in the window's font.
QImage NamedPicture(const CarvedTop& top, double pixelsPerUnit, double previewPixelsPerUnit);

// The tool as the Carved page names it ("1 in ball-nose, carving").
QString ToolCaption(const MachiningSettings& m, Unit units);
// "24 x 24 in, grooves along X": the panel as it hangs.
QString HungCaption(const CarvedDesign& design);
// The light's azimuth that grazes across the design's grooves as it hangs:
// from the top for grooves along X, from the left for grooves along Y.
double AcrossTheGrooves(const CarvedDesign& design);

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
    ReliefMaterial Material() const; // of the picture from above
    void SetLight(int azimuth, int elevation);
    // One of ViewNames(): the camera (and for the raking views the light).
    void ShowView(const QString& name);
    unsigned Pictures() const { return FPictures; } // shown so far (for tests)
    const CarvedDesign& Shown() const { return FShownDesign; }

private:
    void Ask();
    void Ask3D();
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
    std::shared_ptr<const GrainLayer> FGrain; // of the scene shown last, for the next seed's
    bool FLightChosen = false; // by the user: no longer the grooves' default
    bool FSettingLight = false;
    double FShownPixels = 0; // per unit, of the picture on show
    bool FStale = true;
    unsigned FPictures = 0;
};

} // namespace grovanta
