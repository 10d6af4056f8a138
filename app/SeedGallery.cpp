#include "app/SeedGallery.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QTransform>
#include <QToolButton>
#include <QVBoxLayout>
#include <new>

#include "app/CarvedPage.h"
#include "app/LatestJob.h"
#include "app/RasterImages.h"
#include "cam/Relief.h"
#include "app/WindowStyle.h"

namespace grovanta {

SeedGallery::SeedGallery(int minSeed, int maxSeed, QWidget* parent)
    : QWidget(parent), FMinSeed(minSeed), FMaxSeed(maxSeed)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto* bar = new QHBoxLayout;
    FBack = new QPushButton("Back", this);
    FPrevious = new QPushButton("< Previous", this);
    FNext = new QPushButton("Next >", this);
    FBack->setObjectName("seeds-back");
    FPrevious->setObjectName("seeds-previous");
    FNext->setObjectName("seeds-next");
    FBack->setToolTip("Make the seed chosen before this one current again.");
    FPrevious->setToolTip("The 16 seeds before these.");
    FNext->setToolTip("The 16 seeds after these.");
    FBack->setEnabled(false);
    FCaption = new ElidedLabel(Qt::ElideRight, this);
    FCaption->setObjectName("seeds-caption");
    FCaption->setAlignment(Qt::AlignCenter);
    FDetail = new QCheckBox("Detail 1:1", this);
    FDetail->setObjectName("seeds-detail");
    FDetail->setToolTip("Show a square of each panel's middle at the previews' resolution, one pixel for one, "
                        "instead of the whole panel.");
    bar->addWidget(FBack);
    bar->addWidget(FPrevious);
    bar->addWidget(FCaption, 1);
    bar->addWidget(FDetail);
    bar->addWidget(FNext);
    layout->addLayout(bar);
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    for (int k = 0; k < kColumns * kRows; ++k) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString("seed-thumbnail-%1").arg(k));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(FIconSize);
        b->setAutoRaise(true);
        b->setCheckable(true); // checked: the current seed
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        b->setToolTip("Make this seed the current one (and draw it).");
        grid->addWidget(b, k / kColumns, k % kColumns);
        FThumbs.push_back(b);
        connect(b, &QToolButton::clicked, this, [this, b] {
            bool ok = false;
            const int seed = b->property("seed").toInt(&ok);
            MarkCurrent(); // a click toggles; the mark is the current seed's
            if (ok) Choose(seed);
        });
    }
    for (int k = 0; k < kColumns; ++k) grid->setColumnStretch(k, 1);
    for (int k = 0; k < kRows; ++k) grid->setRowStretch(k, 1);
    layout->addLayout(grid, 1);
    connect(FBack, &QPushButton::clicked, this, [this] {
        if (FBefore.empty()) return;
        const int seed = FBefore.back();
        FBefore.pop_back();
        FBack->setEnabled(!FBefore.empty());
        emit SeedChosen(seed);
    });
    const int count = kColumns * kRows;
    connect(FPrevious, &QPushButton::clicked, this, [this, count] {
        FFirst = std::max(FMinSeed, FFirst - count);
        Refresh();
    });
    connect(FNext, &QPushButton::clicked, this, [this, count] {
        if (FFirst + count <= FMaxSeed) FFirst += count;
        Refresh();
    });
    FPool = new QThreadPool(this);
    FPool->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    for (size_t k = 0; k < FThumbs.size(); ++k) FSlots.push_back(new LatestJob(this, FPool));
    // A moment after the last change, so that a burst of changes makes one generation.
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(0);
    connect(FTimer, &QTimer::timeout, this, [this] { Refresh(); });
    connect(FDetail, &QCheckBox::toggled, this, [this] { Stale(isVisible()); });
}

int SeedGallery::PageOf(int seed) const
{
    const int count = kColumns * kRows;
    return FMinSeed + std::max(0, seed - FMinSeed) / count * count;
}

void SeedGallery::Choose(int seed)
{
    if (seed == FDesign.Seed) return;
    FBefore.push_back(FDesign.Seed);
    FBack->setEnabled(true);
    emit SeedChosen(seed);
}

void SeedGallery::MarkCurrent()
{
    for (QToolButton* b : FThumbs) {
        bool ok = false;
        const bool current = b->property("seed").toInt(&ok) == FDesign.Seed && ok;
        b->setChecked(current);
        QFont font = b->font();
        font.setBold(current);
        b->setFont(font);
    }
    const int last = std::min(FMaxSeed, FFirst + kColumns * kRows - 1);
    const bool here = FDesign.Seed >= FFirst && FDesign.Seed <= last;
    FCaption->SetText(here ? QString("Seeds %1 to %2; the current seed, %3, is marked").arg(FFirst).arg(last).arg(FDesign.Seed)
                           : QString("Seeds %1 to %2; the current seed is %3").arg(FFirst).arg(last).arg(FDesign.Seed));
}

bool SeedGallery::Detail() const { return FDetail->isChecked(); }

void SeedGallery::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The thumbnails fill their cells (less the seed's caption under them).
    const QSize cell = FThumbs[0]->size();
    const QSize icon(std::max(40, cell.width() - 8), std::max(30, cell.height() - fontMetrics().height() - 12));
    if (std::abs(icon.width() - FIconSize.width()) < 8 && std::abs(icon.height() - FIconSize.height()) < 8) return;
    FIconSize = icon;
    for (QToolButton* b : FThumbs) b->setIconSize(icon);
    // Made anew once the size settles.
    FStale = true;
    if (isVisible()) {
        FTimer->setInterval(150);
        FTimer->start();
    }
}

void SeedGallery::Stale(bool onShow)
{
    FStale = true;
    if (onShow) {
        FTimer->setInterval(0);
        FTimer->start();
    }
}

void SeedGallery::SetCarving(const MachiningSettings& m, const GeometryOptions& g, bool onShow)
{
    FMachining = m;
    FGeometry = g;
    Stale(onShow && isVisible());
}

SeedGallery::~SeedGallery()
{
    // (The thumbnails' jobs end before the threads they run on.)
    for (LatestJob* slot : FSlots) slot->Cancel();
    for (LatestJob* slot : FSlots) slot->WaitForRunning();
    FPool->waitForDone();
}

void SeedGallery::SetDesign(const DesignParameters& p, bool onShow)
{
    DesignParameters a = FDesign, b = p;
    a.Seed = b.Seed = 0;
    const bool seedOnly = a == b && FFirst != 0;
    FDesign = p;
    // The page that holds the current seed; a seed on the page on show only moves the mark.
    const int count = kColumns * kRows;
    const bool onPage = FFirst != 0 && p.Seed >= FFirst && p.Seed < FFirst + count;
    if (!onPage) FFirst = PageOf(p.Seed);
    if (seedOnly && onPage) {
        MarkCurrent();
        return;
    }
    Stale(onShow);
}

void SeedGallery::RefreshIfStale()
{
    if (FStale) Refresh();
}

namespace {

// One thumbnail, made on a worker: the carved panel, or the layers'
// previews for a tool that cannot carve (null: stopped or out of memory).
QImage Thumbnail(const DesignParameters& q, long double ppu, DrawControl& control, bool carve, bool detail, QSize icon,
                 const MachiningSettings& machining, const GeometryOptions& geometry, double deepest)
{
    try {
        if (carve) {
            Drawing d;
            DrawLayers(d, q, false, &control);
            const Pattern& pattern = d.Grooves;
            HeightMap map;
            if (detail) {
                const double at = pattern.PreviewPixelsPerUnit;
                const int side = std::min(icon.width(), icon.height());
                const PixelSize page = PagePixels(pattern, at);
                // A pixel more all round, for the slopes at the square's edges.
                const PixelPart middle{page.Width / 2 - side / 2 - 1, page.Height / 2 - side / 2 - 1, side + 2,
                                       side + 2};
                if (!CarvedPicture(map, pattern, machining, geometry, at, &control.Cancel, &middle))
                    return QImage();
                if (q.Upright) map = TurnQuarter(map); // as the panel hangs
                return ToImage(ShadedRelief(map, ReliefMaterial::Wood, deepest)).copy(1, 1, side, side);
            }
            if (!CarvedPicture(map, pattern, machining, geometry, double(ppu), &control.Cancel))
                return QImage();
            if (q.Upright) map = TurnQuarter(map);
            RgbImage shaded = ShadedRelief(map, ReliefMaterial::Wood, deepest, LightFrom(165, 20));
            ShowDoor(shaded, pattern, machining, map); // (a shaped door's shape, as the Carved page shows it)
            return ToImage(Shrink(shaded, 2));
        }
        Raster layers[3];
        if (!DrawSmallPreviews(q, ppu, layers, &control)) return QImage();
        std::vector<ShownLayer> shown;
        for (int i = 0; i < (q.ThreeLayers ? 3 : 2); ++i) shown.push_back({&layers[i], LayerColour(i)});
        const int w = (layers[0].Width() + 1) / 2, h = (layers[0].Height() + 1) / 2;
        const QImage small = Compose(shown, 0, 0, 2, w, h);
        return q.Upright ? small.transformed(QTransform().rotate(-90)) : small;
    } catch (const DrawCancelled&) {
    } catch (const std::bad_alloc&) {
    }
    return QImage();
}

} // namespace

void SeedGallery::Refresh()
{
    FTimer->stop();
    FStale = false;
    ++FGeneration;

    const DesignParameters& p = FDesign;
    const int count = kColumns * kRows;
    if (FFirst == 0) FFirst = PageOf(p.Seed);
    const int last = std::min(FMaxSeed, FFirst + count - 1);
    FPrevious->setEnabled(FFirst > FMinSeed);
    FNext->setEnabled(last < FMaxSeed);

    // Carved: the pattern alone drawn (no previews), its relief made at
    // twice the thumbnail's scale, lit low across the waves and averaged
    // down, so that grooves finer than a pixel shade rather than alias; or
    // at the previews' scale for a detail of the middle.
    // A tool that cannot carve gets the layers' previews painted straight at
    // the thumbnail's size, twice over in each direction and averaged down,
    // so that thin grooves stay visible.
    Pattern frame;
    SetPatternFrame(frame, p);
    const QSize icon = FIconSize;
    const bool carve = CheckMachining(FMachining).Ok();
    const bool detail = FDetail->isChecked();
    const long double ppu = std::min(2 * icon.width() / frame.PageWidth(), 2 * icon.height() / frame.PageHeight());
    const MachiningSettings machining = FMachining;
    const GeometryOptions geometry = FGeometry;
    const double deepest = PictureDepth(p, machining);
    // While they are made, blanks of their size hold the grid in place.
    QPixmap blank(icon);
    blank.fill(palette().color(QPalette::Mid));
    for (int k = 0; k < count; ++k) {
        QToolButton* b = FThumbs[size_t(k)];
        const int seed = FFirst + k;
        b->setIcon(QIcon(blank));
        if (seed > FMaxSeed) {
            b->setText(QString());
            b->setProperty("seed", QVariant());
            b->setEnabled(false);
            b->setIcon(QIcon());
            FSlots[size_t(k)]->Cancel();
            continue;
        }
        b->setEnabled(true);
        b->setText(QString::number(seed));
        b->setProperty("seed", seed);
        auto control = std::make_shared<DrawControl>();
        DesignParameters q = p;
        q.Seed = seed;
        // Each thumbnail its slot's latest job: a newer page or design stops
        // what it made before.
        FSlots[size_t(k)]->Ask(
            [q, ppu, control, carve, detail, icon, machining, geometry, deepest, b](
                const std::atomic<bool>&, const LatestJob::Tell&) -> LatestJob::Finish {
                const QImage img = Thumbnail(q, ppu, *control, carve, detail, icon, machining, geometry, deepest);
                return [b, img](LatestJob::End how) {
                    if (how == LatestJob::End::Delivered && !img.isNull()) b->setIcon(QIcon(QPixmap::fromImage(img)));
                };
            },
            {}, [control] { control->Cancel = true; });
    }
    MarkCurrent();
}



void SeedGallery::WaitUntilComplete()
{
    if (FTimer->isActive()) Refresh();
    auto busy = [this] { return std::any_of(FSlots.begin(), FSlots.end(), [](LatestJob* s) { return s->Busy(); }); };
    while (busy())
        for (LatestJob* slot : FSlots) slot->WaitUntilDone();
}

} // namespace grovanta
