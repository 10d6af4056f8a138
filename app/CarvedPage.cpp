/*
 * Computes pictures of the carved panel, either shaded from above or as a 3D scene, and shows them
 * on a page with material and light controls. The free functions turn a design into a picture or
 * scene and touch no widget, so the page's two jobs can run them on their own copies and hand back
 * a function that updates the page. SetDesign stores the design and marks both pictures stale; Ask
 * and Ask3D clear their mark and start the work. An Upright design is turned a quarter so that it
 * appears as it hangs.
 */
#include "app/CarvedPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/LatestJob.h"
#include "app/ReliefScene.h"
#include "app/ReliefView3D.h"
#include "cam/Layout.h"
#include "app/LayerView.h"
#include "cam/CutStrategy.h"
#include "cam/LayoutPicture.h"
#include "cam/MachiningWarnings.h"
#include "cam/PanelOutline.h"
#include "cam/Words.h"
#include "model/Review.h"
#include "base/NumberFormat.h"
#include "cam/Relief.h"

namespace grovanta {

// Follows from the parameters and the strategy alone, not from a computed height map, so the same
// design gets the same depth at every resolution.
double PictureDepth(const DesignParameters& p, const MachiningSettings& m)
{
    return StrategyOf(m.Strategy).DeepestOfDesign(p.MaxGrooveHeight, m);
}

// The page size in preview pixels, whatever resolution the picture itself is computed at. An
// upright page of 800 x 600 comes out as 600 x 800.
QSize HungPage(const DrawResult& drawn)
{
    const Pattern& p = drawn.Drawn->Grooves;
    const PixelSize pixels = PagePixels(p, p.PreviewPixelsPerUnit);
    return drawn.Params.Upright ? QSize(pixels.Height, pixels.Width) : QSize(pixels.Width, pixels.Height);
}

QImage ToImage(const RgbImage& rgb)
{
    QImage img(rgb.Width, rgb.Height, QImage::Format_RGB888);
    // Copied row by row because QImage pads each row to a multiple of four bytes while the source
    // is packed: at a width of 5, a row is 15 bytes in the source and 16 in the image.
    for (int y = 0; y < rgb.Height; ++y)
        std::memcpy(img.scanLine(y), &rgb.Rgb[size_t(y) * size_t(rgb.Width) * 3], size_t(rgb.Width) * 3);
    return img;
}

QString ToolCaption(const MachiningSettings& m, Unit units)
{
    return QString::fromStdString(StrategyOf(m.Strategy).Caption(m, FactsOf(units)));
}

namespace {

// The 3D view's relief: fine enough that a 1920-pixel view of the whole
// panel shades each of its pixels from the relief's own.
constexpr int kSceneTextureSide = 2048;
// The mesh's samples along the longer side: the shading is the texture's,
// so the mesh need only follow the grooves' depth.
constexpr int kSceneMeshSamples = 480;

} // namespace

// The angle is the light's azimuth in degrees, 0 from the right and 90 from the top. Grooves along
// X are crossed by light from the top; upright ones run along Y and are crossed by light from the
// left, at 180. Without a drawing the answer is 90.
double AcrossTheGrooves(const CarvedDesign& design)
{
    return design.Drawn && design.Drawn->Params.Upright ? 180 : 90;
}

namespace {

// Whether the design's layout lies on the drawn panel as it hangs: its
// front is the panel (a layout of another draw is not shown on this one).
bool LayoutOnDrawing(const CarvedDesign& d)
{
    // Callers must have a drawing already, since Drawn is followed below without a test.
    if (d.PanelLayout.Empty()) return false;
    const Pattern& p = d.Drawn->Drawn->Grooves;
    const bool up = d.Drawn->Params.Upright;
    const LayoutFront front = FrontOf(d.PanelLayout);
    // The tolerance is relative to the layout's size but never below 0.00001 units: a front 2000
    // wide may differ by 0.02.
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(1.0, b); };
    return near(up ? p.PanelHeight : p.PanelWidth, front.Width) && near(up ? p.PanelWidth : p.PanelHeight, front.Height);
}

} // namespace

// Needs a design with a drawing. Returns false when the height map could not be made, a stop
// included, and in that case out is left untouched.
bool MakeCarvedTop(CarvedTop& out, const CarvedDesign& design, double ppu, ReliefMaterial material,
                   const std::atomic<bool>* stop)
{
    HeightMap map;
    // (A layout's front is no door: each of its panels is, marked below.)
    const MachiningSettings m = design.PanelLayout.Empty() ? design.Machining : FrontMachining(design.Machining);
    const Pattern& drawn = design.Drawn->Drawn->Grooves;
    if (!CarvedPicture(map, drawn, m, design.Geometry, ppu, stop)) return false;
    const bool turned = design.Drawn->Params.Upright; // shown as the panel hangs
    // Turned before shading, so the light falls from the same side of the hung panel whichever way
    // the pattern was drawn.
    if (turned) map = TurnQuarter(map);
    out.Picture = ShadedRelief(map, material, PictureDepth(design.Drawn->Params, design.Machining));
    // Clears what an earlier call may have left, because names are added only when a layout lies
    // on this drawing.
    out.Names.clear();
    ShowDoor(out.Picture, drawn, m, map); // (a shaped door's shape)
    if (LayoutOnDrawing(design)) {
        // (The layout lies on the front as it hangs: the page as shown.)
        const Pattern hung = MachinePageOf(drawn, {turned, double(drawn.PageHeight())});
        // Outlined in the picture; named by the view in the window's font.
        MarkLayout(out.Picture, design.PanelLayout, map.PageHeight, double(hung.BorderX), double(hung.BorderY), ppu,
                   map.Left, map.Top, false, &design.Machining.Outline);
        // These boxes are in preview pixels, unlike the outlines marked above at ppu, because the
        // view places its labels on a page of that scale. They stay valid when a finer picture
        // replaces this one.
        const std::vector<PanelBox> boxes = PanelBoxes(design.PanelLayout, double(hung.PageHeight()),
                                                       double(hung.BorderX), double(hung.BorderY),
                                                       drawn.PreviewPixelsPerUnit);
        // The boxes come in the order of the layout's panels, so one index serves both.
        for (size_t k = 0; k < boxes.size(); ++k)
            out.Names.push_back({double(boxes[k].X0), double(boxes[k].Y0), double(boxes[k].X1), double(boxes[k].Y1),
                                 QString::fromStdString(design.PanelLayout.Panels[k].Name)});
    }
    return true;
}

// Draws the names into the image itself, for a picture that is used without the view and its
// labels.
QImage NamedPicture(const CarvedTop& top, double ppu, double previewPpu)
{
    QImage picture = ToImage(top.Picture).convertToFormat(QImage::Format_RGB32);
    if (top.Names.empty()) return picture;
    QPainter painter(&picture);
    QFont font = painter.font();
    // A fortieth of the height within readable bounds: 800 rows give 20 pixels, 200 give 10 and
    // 4000 give 64.
    font.setPixelSize(std::clamp(picture.height() / 40, 10, 64));
    painter.setFont(font);
    // Converts the boxes from preview pixels to this picture's own. With ppu 2 and a preview of 4
    // the factor is 0.5, so a left edge at 100 puts the text at 54, the inset of 4 included.
    const double k = ppu / previewPpu;
    for (const CarvedTop::Name& n : top.Names) {
        // In the panel's upper-left corner, as the page names them.
        const QRectF box(n.X0 * k + 4, n.Y0 * k + 4, (n.X1 - n.X0) * k - 8, (n.Y1 - n.Y0) * k - 8);
        // Measured first so that the pale backing covers just the words, with a small margin, and
        // is painted before them.
        const QRectF text = painter.boundingRect(box, Qt::AlignLeft | Qt::AlignTop, n.Text).adjusted(-3, -1, 3, 1);
        painter.fillRect(text, QColor(255, 255, 255, 200));
        painter.setPen(QColor(40, 30, 20));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, n.Text);
    }
    return picture;
}

// The size is given as the panel hangs: one drawn 2000 wide and 600 high, if upright, is named
// with 600 first.
QString HungCaption(const CarvedDesign& design)
{
    const Pattern& p = design.Drawn->Drawn->Grooves;
    const bool up = design.Drawn->Params.Upright;
    return QString::fromStdString(words::Short(up ? p.PanelHeight : p.PanelWidth) + " x " +
                                  words::Short(up ? p.PanelWidth : p.PanelHeight) + " " + p.Facts().Symbol +
                                  ", grooves along " + (up ? "Y" : "X"));
}

// Returns nullptr when there is no drawing, the machining is refused, the work is stopped or the
// scene comes out empty; callers need only the one test.
std::shared_ptr<ReliefScene> CarvedScene(const CarvedDesign& design, int textureSide, const std::atomic<bool>* stop,
                                         std::shared_ptr<const GrainLayer> grain)
{
    if (!design.Drawn || !CheckMachining(design.Machining)) return nullptr;
    const Pattern& p = design.Drawn->Drawn->Grooves;
    // Fits the longer side into the texture but goes no finer than the preview. With a side of
    // 2048 a panel 2000 long gets at most 1.024 pixels per unit.
    const double ppu = std::min(double(p.PreviewPixelsPerUnit), textureSide / std::max(p.PanelWidth, p.PanelHeight));
    // The material alone.
    const PixelPart material{int(std::floor(double(p.BorderX) * ppu)),
                             int(std::floor(double(p.PageHeight() - p.BorderY) * ppu - p.PanelHeight * ppu)),
                             int(std::ceil(p.PanelWidth * ppu)), int(std::ceil(p.PanelHeight * ppu))};
    HeightMap map;
    // (A layout's front is no door: each of its panels is.)
    const MachiningSettings m = design.PanelLayout.Empty() ? design.Machining : FrontMachining(design.Machining);
    if (!CarvedPicture(map, p, m, design.Geometry, ppu, stop, &material)) return nullptr;
    const bool up = design.Drawn->Params.Upright;
    if (up) map = TurnQuarter(map); // as the panel hangs
    // The size as hung, matching the map after its turn.
    const double w = up ? p.PanelHeight : p.PanelWidth, h = up ? p.PanelWidth : p.PanelHeight;
    SceneOptions o;
    o.Thickness = design.Machining.StockThickness;
    o.MeshSamples = kSceneMeshSamples;
    // Upright grooves run along Y, so this sets the grain across the grooves in both positions.
    o.GrainAlongY = !up;
    // Half the tool's diameter, but at least two pixels of the map. At 1.024 pixels per unit that
    // floor is about 1.95 units, so a tool of 6 gives 3.
    o.ShadowReach = std::max(design.Machining.ToolDiameter / 2, 2 / ppu);
    // A unit with 1000 to the metre gives 1; inches, at about 39.37 to the metre, give 25.4.
    o.MillimetresPerUnit = 1000 / p.Facts().PerMetre;
    o.Grain = std::move(grain);
    const double tolerance = p.Facts().ArcTolerance;
    if (LayoutOnDrawing(design)) {
        const LayoutFront front = FrontOf(design.PanelLayout);
        // Each panel its own slab where it lies on the front, the gaps between them open.
        for (const LayoutPanel& panel : design.PanelLayout.Panels) {
            // Slabs are placed from the front's upper left corner, whereas the layout's Y grows
            // upwards. On a front 2000 high starting at 0, a panel 700 high at Y 100 has its top
            // 1200 down.
            SceneSlab slab{panel.X - front.X, front.Y + front.Height - panel.Y - panel.Height, panel.Width, panel.Height,
                           {}, panel.Name};
            const PanelOutline outline = OutlineOfPanel(design.Machining.Outline, panel);
            // A plain rectangle needs no outline, so its slab keeps an empty Door.
            if (outline.Shape != OutlineShape::Rectangle)
                slab.Door = OutlinesOf(outline, panel.Width, panel.Height, tolerance).Door;
            o.Slabs.push_back(std::move(slab));
        }
    } else if (design.Machining.Outline.Shape != OutlineShape::Rectangle && design.PanelLayout.Empty()) {
        // A shaped door without a layout is one slab over the whole panel. A layout that does not
        // fit this drawing gets no slabs at all, and neither does a plain rectangle.
        o.Slabs.push_back({0, 0, w, h, OutlinesOf(design.Machining.Outline, w, h, tolerance).Door, {}});
    }
    auto scene = std::make_shared<ReliefScene>(MakeReliefScene(map, o, stop));
    // The stop flag is read once more because it may have been raised while the scene was being
    // made, and a scene cut short must not be shown.
    if (scene->Empty() || (stop != nullptr && stop->load())) return nullptr;
    return scene;
}

// The order matters in places. Starting values are set before the signals are connected, so they
// do not count as the user's choices or start work, and the slider handlers tolerate a missing 3D
// view because it is made after them.
CarvedPage::CarvedPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    auto* bar = new QHBoxLayout;
    FCaption = new QLabel(this);
    FCaption->setObjectName("carved-caption");
    FCaption->setWordWrap(true); // (a refusal's words never widen the window)
    FMaterial = new QComboBox(this);
    FMaterial->setObjectName("carved-material");
    FMaterial->addItems({"Wood", "Grey"});
    FMaterial->setToolTip("The material the carved panel is shown in.");
    FSwitch3D = new QCheckBox("3D", this);
    FSwitch3D->setObjectName("carved-3d");
    FSwitch3D->setToolTip("The carved panel in perspective, turned by dragging, under a light that can graze it.");
    bar->addWidget(FCaption, 1);
    bar->addWidget(FSwitch3D);
    bar->addWidget(new QLabel("Material", this));
    bar->addWidget(FMaterial);
    layout->addLayout(bar);
    // The 3D view's light: from where in the panel's plane, and how high
    // above it; and the view as it hangs again.
    F3DControls = new QWidget(this);
    {
        auto* row = new QHBoxLayout(F3DControls);
        row->setContentsMargins(0, 0, 0, 0);
        FAzimuth = new QSlider(Qt::Horizontal, F3DControls);
        FAzimuth->setObjectName("light-azimuth");
        FAzimuth->setRange(0, 359);
        FAzimuth->setValue(90);
        FAzimuth->setToolTip("Where the light comes from, in the panel's plane: 0 from the right, 90 from the top.");
        FElevation = new QSlider(Qt::Horizontal, F3DControls);
        FElevation->setObjectName("light-elevation");
        // Starts at 2 so that the light cannot be set level with the panel.
        FElevation->setRange(2, 90);
        FElevation->setValue(15);
        FElevation->setToolTip("How high the light stands above the panel: low grazes the texture, 90 is straight above.");
        FLightCaption = new QLabel(F3DControls);
        FLightCaption->setObjectName("light-caption");
        auto* reset = new QPushButton("Reset view", F3DControls);
        reset->setObjectName("reset-3d");
        reset->setToolTip("The door as it hangs on a wall, seen a little from one side.");
        row->addWidget(new QLabel("Light from", F3DControls));
        row->addWidget(FAzimuth, 1);
        row->addWidget(new QLabel("height", F3DControls));
        row->addWidget(FElevation, 1);
        row->addWidget(FLightCaption);
        row->addWidget(reset);
        connect(reset, &QPushButton::clicked, this, [this] { ShowView("Hanging"); });
        // The views a click away.
        for (const QString& name : ViewNames().mid(1)) {
            auto* b = new QPushButton(name, F3DControls);
            // Gives a stable name to find the button by: "Raking left" becomes "view-raking-left".
            b->setObjectName("view-" + name.toLower().replace(' ', '-'));
            b->setToolTip(name == "Front" ? QString("The door face on.")
                                          : QString("The door face on under a light that grazes it from the %1.")
                                                .arg(name == "Raking left" ? "left" : "top"));
            row->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, name] { ShowView(name); });
        }
        for (QSlider* s : {FAzimuth, FElevation})
            connect(s, &QSlider::valueChanged, this, [this] {
                FLightCaption->setText(QString("%1 deg, %2 deg high").arg(FAzimuth->value()).arg(FElevation->value()));
                // Moves made while FSettingLight is up come from SetDesign. Any other change
                // counts as chosen, and later designs then leave the light alone.
                if (!FSettingLight) FLightChosen = true;
                if (F3D != nullptr) F3D->SetLight(FAzimuth->value(), FElevation->value());
            });
        // The handler above has not run yet, so the first caption is written by hand.
        FLightCaption->setText(QString("%1 deg, %2 deg high").arg(FAzimuth->value()).arg(FElevation->value()));
    }
    F3DControls->hide();
    layout->addWidget(F3DControls);
    FStack = new QStackedWidget(this);
    FView = new LayerView(this);
    FView->setObjectName("view-carved");
    FView->SetMessage("Press Draw (F5) to draw the pattern; this page shows it carved with the tool of the "
                      "Machining page.");
    FView->setToolTip("The panel carved with the tool of the Machining page, lit from the upper left. Wheel: zoom "
                      "about the cursor. Drag: pan. Double click: 1:1 or the whole page.");
    FStack->addWidget(FView);
    layout->addWidget(FStack, 1);
    FJob = new LatestJob(this);
    F3DJob = new LatestJob(this);
    connect(FMaterial, &QComboBox::currentIndexChanged, this, [this] {
        // Set even when no picture is asked for now: a hidden page, or one showing 3D, makes the
        // picture from above again when it is next shown. The 3D view only switches its colouring
        // and needs no new scene.
        FStale = true;
        if (F3D != nullptr) F3D->SetGrey(FMaterial->currentIndex() == 1);
        if (isVisible() && !Showing3D()) Ask();
    });
    // The 3D view is made with the page, hidden until asked for: a window
    // first given an OpenGL view once shown is made again by the platform
    // (and moved). Its OpenGL starts only when it is first shown.
    if (ReliefView3D::Available()) {
        F3D = new ReliefView3D(this);
        F3D->setObjectName("view-3d");
        F3D->SetLight(FAzimuth->value(), FElevation->value());
        FStack->addWidget(F3D);
        // NamedView works from the view's current state, so the view has to exist first.
        F3D->SetView(NamedView("Hanging", F3D->View()));
    }
    connect(FSwitch3D, &QCheckBox::toggled, this, [this](bool on) { Show3D(on); });
    // Zoomed in beyond the picture's pixels: a finer one.
    connect(FView, &LayerView::ViewChanged, this, [this] {
        // The 2 percent margin keeps small changes of zoom from starting new work: a picture at
        // 1.00 is replaced only once more than 1.02 is wanted. Zooming out keeps the finer
        // picture.
        if (FDesign.Drawn && isVisible() && WantedPixelsPerUnit() > FShownPixels * 1.02) Ask();
    });
}

CarvedPage::~CarvedPage() = default;

bool CarvedPage::Showing3D() const { return FSwitch3D->isChecked(); }

ReliefMaterial CarvedPage::Material() const
{
    return FMaterial->currentIndex() == 1 ? ReliefMaterial::Grey : ReliefMaterial::Wood;
}

// The check box is the only record of the mode. A call that differs from it just changes the box,
// whose signal calls back here with both in agreement, so the work below is done once.
void CarvedPage::Show3D(bool on)
{
    if (FSwitch3D->isChecked() != on) {
        FSwitch3D->setChecked(on); // comes back here
        return;
    }
    if (on && F3D == nullptr && FNo3D == nullptr) {
        // A display without OpenGL says so when 3D is first asked for, and
        // the rest of the window goes on.
        FNo3D = new QLabel("The 3D view needs OpenGL, which this display does not offer; the carved panel is "
                           "shown from above.",
                           this);
        FNo3D->setObjectName("no-3d");
        FNo3D->setWordWrap(true);
        FNo3D->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Index 1 puts the notice right under the bar. It is made once and afterwards only shown
        // or hidden, while the stack stays on the view from above.
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, FNo3D);
    }
    F3DControls->setVisible(on && F3D != nullptr);
    if (FNo3D != nullptr) FNo3D->setVisible(on);
    FStack->setCurrentWidget(on && F3D != nullptr ? static_cast<QWidget*>(F3D) : FView);
    // Switching starts work only if the picture being shown is out of date; without a 3D view the
    // second branch serves both modes.
    if (on && F3D != nullptr) {
        if (F3DStale) Ask3D();
    } else if (FStale && isVisible()) {
        Ask();
    }
}

// Goes through the sliders, which limit the values to their ranges (360 becomes 359) and pass the
// light on to the 3D view. A change made this way counts as the user's choice.
void CarvedPage::SetLight(int azimuth, int elevation)
{
    FAzimuth->setValue(azimuth);
    FElevation->setValue(elevation);
}

void CarvedPage::ShowView(const QString& name)
{
    if (F3D == nullptr) return;
    // The current view is handed in, so the named one is derived from it rather than from nothing.
    const SceneView v = NamedView(name, F3D->View());
    F3D->SetView(v);
    // A raking view's light is the user's choice as much as the sliders'.
    if (name.startsWith("Raking")) SetLight(int(v.Azimuth), int(v.Elevation));
}

// With onShow false nothing is computed; the stale marks stay up until RefreshIfStale or a switch
// of mode acts on them.
void CarvedPage::SetDesign(const CarvedDesign& d, bool onShow)
{
    FDesign = d;
    // FSettingLight must be up around both slider moves, or the first design would mark the light
    // as chosen and the next one could no longer turn it across its grooves.
    if (!FLightChosen && d.Drawn) {
        // Until the user moves it, the light grazes across the grooves.
        FSettingLight = true;
        FAzimuth->setValue(int(AcrossTheGrooves(d)));
        FElevation->setValue(15);
        FSettingLight = false;
    }
    FStale = true;
    F3DStale = true;
    if (!onShow) return;
    if (Showing3D() && F3D != nullptr) Ask3D();
    else Ask();
}

// Brings up to date only the picture now showing; the other keeps its mark until its mode is
// chosen.
void CarvedPage::RefreshIfStale()
{
    if (!FDesign.Drawn) return;
    if (Showing3D() && F3D != nullptr) {
        if (F3DStale) Ask3D();
    } else if (FStale) {
        Ask();
    }
}

void CarvedPage::Cancel()
{
    FJob->Cancel();
    F3DJob->Cancel();
}

void CarvedPage::WaitUntilDone()
{
    FJob->WaitUntilDone();
    F3DJob->WaitUntilDone();
}

void CarvedPage::Ask3D()
{
    if (!FDesign.Drawn || F3D == nullptr) return;
    // Cleared when the work is asked for, not when it is delivered, so a design set meanwhile can
    // raise it again.
    F3DStale = false;
    const CarvedDesign design = FDesign;
    if (const Status usable = CheckMachining(design.Machining); !usable) {
        // An earlier scene still being computed must not arrive after the refusal, so its job is
        // cancelled before the view is emptied.
        F3DJob->Cancel();
        F3D->SetScene(nullptr);
        FCaption->setText(QString::fromStdString("Nothing to show: " + InWindowWords(usable.Error()) + "."));
        return;
    }
    FJob->Cancel();
    FStale = true; // (a picture from above cut short is made again when it is shown)
    const QString caption = ToolCaption(design.Machining, design.Drawn->Drawn->Grooves.Units);
    FCaption->setText(caption + ", computing ...");
    // The work uses only its captured copies and the stop flag; the widgets and members are
    // touched solely in the function it returns.
    F3DJob->Ask([this, design, caption, grain = FGrain](const std::atomic<bool>& stop) -> LatestJob::Deliver {
        std::shared_ptr<const ReliefScene> scene = CarvedScene(design, kSceneTextureSide, &stop, grain);
        if (!scene) return nullptr;
        const QString said = caption + ", in 3D: " + HungCaption(design);
        return [this, scene, design, said] {
            F3D->SetScene(scene);
            // The grain goes back into the next request, so that a new design need not make it
            // afresh.
            FGrain = scene->Grain;
            FCaption->setText(said);
            FShownDesign = design;
            ++FPictures;
        };
    });
}

// Needs a drawing, which callers check. With a preview of 4 pixels per unit, a zoom of 0.25 asks
// for 1, a zoom of 3 is held at 4, and a tiny zoom does not go below 0.08.
double CarvedPage::WantedPixelsPerUnit() const
{
    const Pattern& p = FDesign.Drawn->Drawn->Grooves;
    // As fine as the view shows the page (a new page as it will be fitted),
    // never finer than the previews.
    return p.PreviewPixelsPerUnit * std::clamp(FView->ZoomFor(HungPage(*FDesign.Drawn)), 0.02, 1.0);
}

// The resolution, material and page size are fixed here, before the work starts, so one picture is
// consistent even if the controls move meanwhile.
void CarvedPage::Ask()
{
    if (!FDesign.Drawn) return;
    FStale = false;
    const CarvedDesign design = FDesign;
    const Pattern& p = design.Drawn->Drawn->Grooves;
    const double ppu = WantedPixelsPerUnit();
    const ReliefMaterial material = FMaterial->currentIndex() == 1 ? ReliefMaterial::Grey : ReliefMaterial::Wood;
    const QSize page = HungPage(*design.Drawn); // shown as the panel hangs
    const QString caption = ToolCaption(design.Machining, p.Units);
    if (const Status usable = CheckMachining(design.Machining); !usable) {
        FJob->Cancel();
        // An empty picture still carries the page size, and the old labels are removed so that no
        // names hang over the message.
        FView->SetPicture(QImage(), page);
        FView->SetLabels({});
        FView->SetMessage(QString::fromStdString("Nothing to show: " + InWindowWords(usable.Error()) + "."));
        FCaption->setText(QString());
        return;
    }
    FCaption->setText(caption + ", computing ...");
    FJob->Ask([this, design, ppu, material, page, caption](const std::atomic<bool>& stop) -> LatestJob::Deliver {
        CarvedTop top;
        if (!MakeCarvedTop(top, design, ppu, material, &stop)) return nullptr;
        std::vector<LayerView::Label> names;
        // Turns the corner pairs into the position and size that QRectF takes.
        for (const CarvedTop::Name& n : top.Names) names.push_back({QRectF(n.X0, n.Y0, n.X1 - n.X0, n.Y1 - n.Y0), n.Text});
        // Converted as part of the work, which leaves the delivery with little more than handing
        // the image over.
        const QImage picture = ToImage(top.Picture);
        // A cut through the stock is no panel: the picture says so.
        QString said = caption;
        // A refusal by the stock check does not hold the picture back; its reason is only added to
        // the caption.
        if (const StockCheck stock = CheckStock(design.Drawn->Drawn->Grooves, design.Machining); !stock.Refusal)
            said += QString::fromStdString("; not cut: " + InWindowWords(stock.Refusal.Error()));
        return [this, design, picture, page, ppu, caption = said, names] {
            FView->SetPicture(picture, page);
            FView->SetLabels(names);
            // Recorded before the comparison below, which would otherwise measure against the
            // previous picture. Once the delivered picture is within 2 percent of what the view
            // wants, the asking ends.
            FShownPixels = ppu;
            FShownDesign = design;
            FCaption->setText(caption);
            ++FPictures;
            if (WantedPixelsPerUnit() > FShownPixels * 1.02) Ask(); // the view changed meanwhile
        };
    });
}

} // namespace grovanta
