#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "DesignParameters.h"
#include "Draw.h"

class QLabel;
class QPushButton;
class QThreadPool;
class QTimer;
class QToolButton;

namespace grovanta {

// The "Seeds" page: the design drawn small with the seeds after the
// current one, each thumbnail on a worker. Only a change of the pattern's
// parameters makes it anew, and only while the page is shown; older
// thumbnails are cancelled and their results dropped.
class SeedGallery : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 4, kRows = 4;
    explicit SeedGallery(int maxSeed, QWidget* parent = nullptr);
    ~SeedGallery() override; // cancels and waits

    // The design whose seeds are shown; a change marks the gallery stale
    // and, when the page is on show, makes it anew a moment later.
    void SetDesign(const DesignParameters& p, bool onShow);
    // Makes the thumbnails now if they are stale (the page became visible).
    void RefreshIfStale();
    void WaitUntilComplete();
    int FirstSeed() const { return FFirst; }
    // How many generations of thumbnails were started (for tests).
    unsigned Generations() const { return FGeneration; }

signals:
    void SeedChosen(int seed);

private:
    void Refresh();
    DesignParameters FDesign;
    int FMaxSeed;
    std::vector<QToolButton*> FThumbs;
    QPushButton *FPrevious, *FNext;
    QLabel* FCaption;
    QThreadPool* FPool;
    QTimer* FTimer;
    int FPage = 0, FFirst = 0, FBusy = 0;
    unsigned FGeneration = 0;
    bool FStale = true;
    std::vector<std::shared_ptr<DrawControl>> FControls;
};

} // namespace grovanta
