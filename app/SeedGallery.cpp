#include "app/SeedGallery.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <new>

#include "app/CarvedPage.h"
#include "app/LatestJob.h"
#include "app/RasterImages.h"
#include "app/WindowStyle.h"
#include "cam/Relief.h"

namespace grovanta {

namespace {

constexpr int kSpacing = 6;
constexpr int kStarSide = 22;

} // namespace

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
    FPrevious->setToolTip("The page of seeds before these.");
    FNext->setToolTip("The page of seeds after these.");
    FBack->setEnabled(false);
    FCaption = new ElidedLabel(Qt::ElideRight, this);
    FCaption->setObjectName("seeds-caption");
    FCaption->setAlignment(Qt::AlignCenter);
    FDetail = new QCheckBox("Detail 1:1", this);
    FDetail->setObjectName("seeds-detail");
    FDetail->setToolTip("Show a square of each panel's middle at the previews' resolution, one pixel for one, "
                        "instead of the whole panel.");
    FSize = new QSlider(Qt::Horizontal, this);
    FSize->setObjectName("seeds-size");
    FSize->setRange(64, 480);
    FSize->setValue(150);
    FSize->setMaximumWidth(160);
    FSize->setToolTip("The thumbnails' size: larger shows more of each panel, smaller more seeds at once.");
    bar->addWidget(FBack);
    bar->addWidget(FPrevious);
    bar->addWidget(FCaption, 1);
    bar->addWidget(new QLabel("Size", this));
    bar->addWidget(FSize);
    bar->addWidget(FDetail);
    bar->addWidget(FNext);
    layout->addLayout(bar);
    FGridHost = new QWidget(this);
    FGridHost->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    FGrid = new QGridLayout(FGridHost);
    FGrid->setContentsMargins(0, 0, 0, 0);
    FGrid->setSpacing(kSpacing);
    FGrid->setSizeConstraint(QLayout::SetNoConstraint); // (the cells follow the page, never the other way)
    layout->addWidget(FGridHost, 1);
    FPool = new QThreadPool(this);
    FPool->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    connect(FBack, &QPushButton::clicked, this, [this] {
        if (FBefore.empty()) return;
        const int seed = FBefore.back();
        FBefore.pop_back();
        FBack->setEnabled(!FBefore.empty());
        emit SeedChosen(seed);
    });
    connect(FPrevious, &QPushButton::clicked, this, [this] {
        FFirst = std::max(FMinSeed, FFirst - FCount);
        Refresh();
    });
    connect(FNext, &QPushButton::clicked, this, [this] {
        if (FFirst + FCount <= FMaxSeed) FFirst += FCount;
        Refresh();
    });
    // A moment after the last change, so that a burst of changes makes one generation.
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(0);
    connect(FTimer, &QTimer::timeout, this, [this] { Refresh(); });
    connect(FDetail, &QCheckBox::toggled, this, [this] { Stale(isVisible()); });
    connect(FSize, &QSlider::valueChanged, this, [this] { Arrange(); });
}

int SeedGallery::PageOf(int seed) const
{
    return FMinSeed + std::max(0, seed - FMinSeed) / FCount * FCount;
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
    for (int k = 0; k < std::min(FCount, int(FThumbs.size())); ++k) {
        QToolButton* b = FThumbs[size_t(k)];
        bool ok = false;
        const bool current = b->property("seed").toInt(&ok) == FDesign.Seed && ok;
        b->setChecked(current);
        QFont font = b->font();
        font.setBold(current);
        b->setFont(font);
    }
    const int last = std::min(FMaxSeed, FFirst + FCount - 1);
    const bool here = FDesign.Seed >= FFirst && FDesign.Seed <= last;
    QString said = here ? QString("Seeds %1 to %2; the current seed, %3, is marked").arg(FFirst).arg(last).arg(FDesign.Seed)
                        : QString("Seeds %1 to %2; the current seed is %3").arg(FFirst).arg(last).arg(FDesign.Seed);
    if (!FFavourites.empty()) said += QString("; %1 favourites").arg(FFavourites.size());
    FCaption->SetText(said);
}

void SeedGallery::MarkFavourites()
{
    for (int k = 0; k < std::min(FCount, int(FThumbs.size())); ++k) {
        bool ok = false;
        const int seed = FThumbs[size_t(k)]->property("seed").toInt(&ok);
        QToolButton* star = FStars[size_t(k)];
        const bool on = ok && FFavourites.count(seed) > 0;
        star->setVisible(ok);
        const QSignalBlocker quiet(star);
        star->setChecked(on);
        star->setText(on ? QString::fromUtf8("\u2605") : QString::fromUtf8("\u2606"));
    }
}

void SeedGallery::SetFavourites(const std::vector<int>& seeds)
{
    FFavourites = std::set<int>(seeds.begin(), seeds.end());
    MarkFavourites();
    MarkCurrent();
}

bool SeedGallery::Detail() const { return FDetail->isChecked(); }

void SeedGallery::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Arrange();
}

void SeedGallery::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    Arrange();
}

void SeedGallery::Arrange()
{
    // As many cells of the slider's size as the page holds: each the
    // thumbnail, its seed in a line of its own under it, and room around;
    // a page too small for one takes a smaller thumbnail, never a cut seed.
    const QSize room = FGridHost->size();
    if (room.width() < 8 || room.height() < 8) return;
    const int caption = fontMetrics().height() + 8;
    const int side = std::max(24, std::min({FSize->value(), room.width() - 10, room.height() - caption - 10}));
    const QSize cell(side + 10, side + caption + 10);
    const int columns = std::max(1, (room.width() + kSpacing) / (cell.width() + kSpacing));
    const int rows = std::max(1, (room.height() + kSpacing) / (cell.height() + kSpacing));
    const int count = std::min(kMostThumbnails, columns * rows);
    const QSize icon(side, side);
    if (count == FCount && columns == FColumns && icon == FIconSize && !FThumbs.empty()) return;
    while (int(FThumbs.size()) < count) {
        const int k = int(FThumbs.size());
        auto* b = new QToolButton(FGridHost);
        b->setObjectName(QString("seed-thumbnail-%1").arg(k));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setCheckable(true); // checked: the current seed
        b->setToolTip("Make this seed the current one (and draw it).");
        connect(b, &QToolButton::clicked, this, [this, b] {
            bool ok = false;
            const int seed = b->property("seed").toInt(&ok);
            MarkCurrent(); // a click toggles; the mark is the current seed's
            if (ok) Choose(seed);
        });
        // The star in the thumbnail's corner.
        auto* star = new QToolButton(b);
        star->setObjectName(QString("seed-favourite-%1").arg(k));
        star->setCheckable(true);
        star->setAutoRaise(true);
        star->setText(QString::fromUtf8("\u2606"));
        star->setFixedSize(star->minimumSizeHint().expandedTo(QSize(kStarSide, kStarSide)));
        star->setToolTip("Mark this seed a favourite, to be chosen from on a proof sheet (File, Proof Sheet ...).");
        connect(star, &QToolButton::toggled, this, [this, b](bool on) {
            bool ok = false;
            const int seed = b->property("seed").toInt(&ok);
            if (!ok) return;
            if (on) FFavourites.insert(seed);
            else FFavourites.erase(seed);
            MarkFavourites();
            MarkCurrent();
            emit FavouritesChanged(Favourites());
        });
        FThumbs.push_back(b);
        FStars.push_back(star);
        FSlots.push_back(new LatestJob(this, FPool));
    }
    for (QToolButton* b : FThumbs) FGrid->removeWidget(b);
    for (int k = 0; k < int(FThumbs.size()); ++k) {
        QToolButton* b = FThumbs[size_t(k)];
        if (k >= count) {
            FSlots[size_t(k)]->Cancel();
            b->hide();
            continue;
        }
        b->setIconSize(icon);
        b->setFixedSize(cell);
        FStars[size_t(k)]->move(cell.width() - FStars[size_t(k)]->width() - 2, 2);
        FGrid->addWidget(b, k / columns, k % columns, Qt::AlignCenter);
        b->show();
    }
    const bool resized = icon != FIconSize;
    FIconSize = icon;
    FColumns = columns;
    if (count != FCount) {
        FCount = count;
        FFirst = PageOf(FDesign.Seed != 0 ? FDesign.Seed : FFirst);
    }
    // Made anew once the size settles (a drag of the window's edge or the slider).
    FStale = true;
    if (isVisible()) {
        FTimer->setInterval(resized ? 150 : 0);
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

void SeedGallery::SetCarving(const MachiningSettings& m, const GeometryOptions& g, const Layout& layout, bool onShow)
{
    FMachining = m;
    FGeometry = g;
    FLayout = layout;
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
    const bool onPage = FFirst != 0 && p.Seed >= FFirst && p.Seed < FFirst + FCount;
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
                 const MachiningSettings& machining, const GeometryOptions& geometry, const Layout& layout)
{
    try {
        if (carve) {
            auto drawn = std::make_shared<DrawResult>();
            drawn->Params = q;
            drawn->Drawn = std::make_unique<Drawing>();
            DrawLayers(*drawn->Drawn, q, false, &control);
            const Pattern& pattern = drawn->Drawn->Grooves;
            const double preview = pattern.PreviewPixelsPerUnit;
            if (detail) {
                const int side = std::min(icon.width(), icon.height());
                const PixelSize page = PagePixels(pattern, preview);
                // A pixel more all round, for the slopes at the square's edges.
                const PixelPart middle{page.Width / 2 - side / 2 - 1, page.Height / 2 - side / 2 - 1, side + 2,
                                       side + 2};
                HeightMap map;
                if (!CarvedPicture(map, pattern, machining, geometry, preview, &control.Cancel, &middle))
                    return QImage();
                if (q.Upright) map = TurnQuarter(map); // as the panel hangs
                return ToImage(ShadedRelief(map, ReliefMaterial::Wood, PictureDepth(q, machining))).copy(1, 1, side, side);
            }
            // The Carved page's picture, made finer than the thumbnail (twice
            // its pixels, and three pixels across the tool at least, up to
            // the previews' own) and averaged down to it.
            const QSize page = HungPage(*drawn);
            const double w = page.width(), h = page.height();
            const double fit = std::min(icon.width() / w, icon.height() / h);
            const double longer = std::max(w, h) / preview; // design units
            const double at = std::min({preview, std::max(2 * fit * preview, 3 / std::max(1e-6, machining.ToolDiameter)),
                                        2048 / longer});
            CarvedTop top;
            const CarvedDesign design{drawn, machining, geometry, layout};
            if (!MakeCarvedTop(top, design, at, ReliefMaterial::Wood, &control.Cancel)) return QImage();
            return ToImage(ScaledDown(top.Picture, std::max(1, int(std::lround(w * fit))),
                                      std::max(1, int(std::lround(h * fit)))));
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
    if (FThumbs.empty()) Arrange();
    FStale = false;
    ++FGeneration;

    const DesignParameters& p = FDesign;
    if (FFirst == 0) FFirst = PageOf(p.Seed);
    const int last = std::min(FMaxSeed, FFirst + FCount - 1);
    FPrevious->setEnabled(FFirst > FMinSeed);
    FNext->setEnabled(last < FMaxSeed);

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
    const Layout layout = FLayout;
    // While they are made, blanks of their size hold the grid in place.
    QPixmap blank(icon);
    blank.fill(palette().color(QPalette::Mid));
    for (int k = 0; k < std::min(FCount, int(FThumbs.size())); ++k) {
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
            [q, ppu, control, carve, detail, icon, machining, geometry, layout, b](
                const std::atomic<bool>&, const LatestJob::Tell&) -> LatestJob::Finish {
                const QImage img = Thumbnail(q, ppu, *control, carve, detail, icon, machining, geometry, layout);
                return [b, img](LatestJob::End how) {
                    if (how == LatestJob::End::Delivered && !img.isNull()) b->setIcon(QIcon(QPixmap::fromImage(img)));
                };
            },
            {}, [control] { control->Cancel = true; });
    }
    MarkFavourites();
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
