#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "engine/DesignParameters.h"
#include "engine/Draw.h"
#include "cam/Layout.h"
#include "cam/Toolpath.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QThreadPool;
class QTimer;
class QToolButton;

namespace grovanta {

class ElidedLabel;
class LatestJob;

// The "Seeds" page: the design carved with a page of seeds that holds the
// current one (marked), each thumbnail on a worker. The grid grows with the
// page: as many thumbnails of the size the slider sets as fit, each with
// its seed under it, whole, and a star that marks it a favourite. A click
// makes a seed current and the grid stays; Back returns to the seed before.
// A thumbnail is the Carved page's picture scaled down (made finer and
// averaged to its size), or a square of the panel's middle 1:1 (Detail).
// Only a change of the pattern's parameters (but the seed), the tool, the
// page of seeds, the thumbnails' size or the detail switch makes it anew,
// and only while the page is shown; older thumbnails are cancelled and
// their results dropped.
class SeedGallery : public QWidget {
    Q_OBJECT
public:
    // The most thumbnails a page shows, however large the window.
    static constexpr int kMostThumbnails = 120;
    SeedGallery(int minSeed, int maxSeed, QWidget* parent = nullptr);
    ~SeedGallery() override; // cancels and waits

    // The design whose seeds are shown, carved with the given tool; a change
    // marks the gallery stale and, when the page is on show, makes it anew a
    // moment later.
    void SetDesign(const DesignParameters& p, bool onShow);
    void SetCarving(const MachiningSettings& m, const GeometryOptions& g, const Layout& layout, bool onShow);
    // The favourites marked, sorted; set without a signal (an opened design's).
    std::vector<int> Favourites() const { return {FFavourites.begin(), FFavourites.end()}; }
    void SetFavourites(const std::vector<int>& seeds);
    bool Detail() const;
    QSize ThumbnailSize() const { return FIconSize; }
    int Count() const { return FCount; } // thumbnails on a page
    // Makes the thumbnails now if they are stale (the page became visible).
    void RefreshIfStale();
    void WaitUntilComplete();
    int FirstSeed() const { return FFirst; }
    // How many generations of thumbnails were started (for tests).
    unsigned Generations() const { return FGeneration; }

signals:
    void SeedChosen(int seed);
    void FavouritesChanged(const std::vector<int>& seeds); // marked or unmarked by the user

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void Refresh();
    void MarkCurrent();
    void MarkFavourites();
    void Choose(int seed);
    void Arrange(); // the grid for the page's room and the slider's size
    int PageOf(int seed) const; // the first seed of the page that holds it
    void Stale(bool onShow);
    DesignParameters FDesign;
    MachiningSettings FMachining;
    GeometryOptions FGeometry;
    Layout FLayout;
    QCheckBox* FDetail;
    QSlider* FSize;
    QWidget* FGridHost;
    QGridLayout* FGrid;
    QSize FIconSize{132, 132};
    int FCount = 16, FColumns = 4;
    int FMinSeed, FMaxSeed;
    std::vector<int> FBefore; // the seeds made current before, for Back
    std::vector<QToolButton*> FThumbs, FStars;
    std::set<int> FFavourites;
    QPushButton *FPrevious, *FNext, *FBack;
    ElidedLabel* FCaption;
    QThreadPool* FPool;
    QTimer* FTimer;
    int FFirst = 0; // the page's first seed
    unsigned FGeneration = 0;
    bool FStale = true;
    std::vector<LatestJob*> FSlots; // each thumbnail's, on the gallery's threads
};

} // namespace grovanta
