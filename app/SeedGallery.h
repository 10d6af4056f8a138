#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "engine/DesignParameters.h"
#include "engine/Draw.h"
#include "cam/Toolpath.h"

class QCheckBox;
class QLabel;
namespace grovanta { class ElidedLabel; }
class QPushButton;
class QThreadPool;

namespace grovanta {
class LatestJob;
}
class QTimer;
class QToolButton;

namespace grovanta {

// The "Seeds" page: the design carved with a page of 16 seeds that holds
// the current one (marked), each thumbnail on a worker, the grid filling
// the page. A click makes a seed current and the grid stays; Back returns
// to the seed before. Only a change of the pattern's parameters (but the
// seed), the tool, the page of seeds, the thumbnails' size or the detail
// switch makes it anew, and only while the page is shown; older thumbnails
// are cancelled and their results dropped.
class SeedGallery : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 4, kRows = 4;
    SeedGallery(int minSeed, int maxSeed, QWidget* parent = nullptr);
    ~SeedGallery() override; // cancels and waits

    // The design whose seeds are shown, carved with the given tool; a change
    // marks the gallery stale and, when the page is on show, makes it anew a
    // moment later.
    void SetDesign(const DesignParameters& p, bool onShow);
    void SetCarving(const MachiningSettings& m, const GeometryOptions& g, bool onShow);
    // Thumbnails of the whole panel, or of a square of its middle at the
    // previews' resolution (1:1).
    bool Detail() const;
    QSize ThumbnailSize() const { return FIconSize; }
    // Makes the thumbnails now if they are stale (the page became visible).
    void RefreshIfStale();
    void WaitUntilComplete();
    int FirstSeed() const { return FFirst; }
    // How many generations of thumbnails were started (for tests).
    unsigned Generations() const { return FGeneration; }

signals:
    void SeedChosen(int seed);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Refresh();
    void MarkCurrent();
    void Choose(int seed);
    int PageOf(int seed) const; // the first seed of the page that holds it
    void Stale(bool onShow);
    DesignParameters FDesign;
    MachiningSettings FMachining;
    GeometryOptions FGeometry;
    QCheckBox* FDetail;
    QSize FIconSize{132, 118};
    int FMinSeed, FMaxSeed;
    std::vector<int> FBefore; // the seeds made current before, for Back
    std::vector<QToolButton*> FThumbs;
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
