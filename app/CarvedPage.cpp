#include "CarvedPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "LatestJob.h"
#include "LayerView.h"
#include "LayoutPicture.h"
#include "NumberFormat.h"
#include "Relief.h"

namespace grovanta {

double PictureDepth(const DesignParameters& p, const MachiningSettings& m)
{
    if (m.Strategy == CutStrategy::Carve) return m.Profile().DepthFor(p.MaxGrooveHeight / 2);
    return *std::max_element(m.Depth, m.Depth + Pattern::kLayers);
}

QImage ToImage(const RgbImage& rgb)
{
    QImage img(rgb.Width, rgb.Height, QImage::Format_RGB888);
    for (int y = 0; y < rgb.Height; ++y)
        std::memcpy(img.scanLine(y), &rgb.Rgb[size_t(y) * size_t(rgb.Width) * 3], size_t(rgb.Width) * 3);
    return img;
}

namespace {

QString ToolCaption(const MachiningSettings& m, bool mm)
{
    std::string d;
    AppendDecimal(d, m.ToolDiameter, mm ? 2 : 3);
    const std::string unit = mm ? " mm" : " in";
    switch (m.Strategy == CutStrategy::Pocket ? ToolShape::Flat : m.Shape) {
    case ToolShape::Ball: return QString::fromStdString("Carved with a " + d + unit + " ball-nose");
    case ToolShape::VBit:
        return QString("Carved with a %1 degree V-bit, %2").arg(m.VbitAngle).arg(QString::fromStdString(d + unit));
    case ToolShape::Flat: break;
    }
    return QString::fromStdString("Pocketed with a " + d + unit + " end mill");
}

} // namespace

CarvedPage::CarvedPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    auto* bar = new QHBoxLayout;
    FCaption = new QLabel(this);
    FCaption->setObjectName("carved-caption");
    FMaterial = new QComboBox(this);
    FMaterial->setObjectName("carved-material");
    FMaterial->addItems({"Wood", "Grey"});
    FMaterial->setToolTip("The material the carved panel is shown in.");
    bar->addWidget(FCaption, 1);
    bar->addWidget(new QLabel("Material", this));
    bar->addWidget(FMaterial);
    layout->addLayout(bar);
    FView = new LayerView(this);
    FView->setObjectName("view-carved");
    FView->SetMessage("Press Draw (F5) to draw the pattern; this page shows it carved with the tool of the "
                      "Machining page.");
    FView->setToolTip("The panel carved with the tool of the Machining page, lit from the upper left. Wheel: zoom "
                      "about the cursor. Drag: pan. Double click: 1:1 or the whole page.");
    layout->addWidget(FView, 1);
    FJob = new LatestJob(this);
    connect(FMaterial, &QComboBox::currentIndexChanged, this, [this] {
        FStale = true;
        if (isVisible()) Ask();
    });
    // Zoomed in beyond the picture's pixels: a finer one.
    connect(FView, &LayerView::ViewChanged, this, [this] {
        if (FDesign.Drawn && isVisible() && WantedPixelsPerUnit() > FShownPixels * 1.02) Ask();
    });
}

CarvedPage::~CarvedPage() = default;

void CarvedPage::SetDesign(const CarvedDesign& d, bool onShow)
{
    FDesign = d;
    FStale = true;
    if (onShow) Ask();
}

void CarvedPage::RefreshIfStale()
{
    if (FStale && FDesign.Drawn) Ask();
}

void CarvedPage::Cancel() { FJob->Cancel(); }

void CarvedPage::WaitUntilDone() { FJob->WaitUntilDone(); }

double CarvedPage::WantedPixelsPerUnit() const
{
    const Pattern& p = FDesign.Drawn->Drawn->Grooves;
    // As fine as the view shows the page (a new page as it will be fitted),
    // never finer than the previews.
    const PixelSize pixels = PagePixels(p, p.PreviewPixelsPerUnit);
    return p.PreviewPixelsPerUnit * std::clamp(FView->ZoomFor(QSize(pixels.Width, pixels.Height)), 0.02, 1.0);
}

void CarvedPage::Ask()
{
    if (!FDesign.Drawn) return;
    FStale = false;
    const CarvedDesign design = FDesign;
    const Pattern& p = design.Drawn->Drawn->Grooves;
    const double ppu = WantedPixelsPerUnit();
    const ReliefMaterial material = FMaterial->currentIndex() == 1 ? ReliefMaterial::Grey : ReliefMaterial::Wood;
    const double deepest = PictureDepth(design.Drawn->Params, design.Machining);
    const PixelSize pixels = PagePixels(p, p.PreviewPixelsPerUnit);
    const QSize page(pixels.Width, pixels.Height);
    const QString caption = ToolCaption(design.Machining, p.Millimetres);
    if (const Status usable = CheckMachining(design.Machining); !usable) {
        FJob->Cancel();
        FView->SetPicture(QImage(), page);
        FView->SetLabels({});
        FView->SetMessage(QString::fromStdString("Nothing to show: " + usable.Error() + "."));
        FCaption->setText(QString());
        return;
    }
    FCaption->setText(caption + ", computing ...");
    FJob->Ask([this, design, ppu, material, deepest, page, caption](const std::atomic<bool>& stop) -> LatestJob::Deliver {
        HeightMap map;
        if (!CarvedPicture(map, design.Drawn->Drawn->Grooves, design.Machining, design.Geometry, ppu, &stop))
            return nullptr;
        RgbImage shaded = ShadedRelief(map, material, deepest);
        const Pattern& drawn = design.Drawn->Drawn->Grooves;
        const LayoutFront front = FrontOf(design.PanelLayout);
        auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-5 * std::max(1.0, b); };
        std::vector<LayerView::Label> names;
        if (!design.PanelLayout.Empty() && near(drawn.PanelWidth, front.Width) && near(drawn.PanelHeight, front.Height)) {
            // Outlined in the picture; named by the view in the window's font.
            MarkLayout(shaded, design.PanelLayout, double(drawn.PageHeight()), double(drawn.BorderX),
                       double(drawn.BorderY), ppu, map.Left, map.Top, false);
            const std::vector<PanelBox> boxes =
                PanelBoxes(design.PanelLayout, double(drawn.PageHeight()), double(drawn.BorderX), double(drawn.BorderY),
                           drawn.PreviewPixelsPerUnit);
            for (size_t k = 0; k < boxes.size(); ++k)
                names.push_back({QRectF(boxes[k].X0, boxes[k].Y0, boxes[k].X1 - boxes[k].X0, boxes[k].Y1 - boxes[k].Y0),
                                 QString::fromStdString(design.PanelLayout.Panels[k].Name)});
        }
        const QImage picture = ToImage(shaded);
        return [this, design, picture, page, ppu, caption, names] {
            FView->SetPicture(picture, page);
            FView->SetLabels(names);
            FShownPixels = ppu;
            FShownDesign = design;
            FCaption->setText(caption);
            ++FPictures;
            if (WantedPixelsPerUnit() > FShownPixels * 1.02) Ask(); // the view changed meanwhile
        };
    });
}

} // namespace grovanta
