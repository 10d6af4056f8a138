#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/DesignParameters.h"
#include "engine/Draw.h"
#include "app/LatestJob.h"
#include "app/RasterImages.h"

namespace grovanta {

// What one finished draw gives: its parameters, its report, the drawing
// and the overviews of its rasters. Saving, the material frame and the
// views all read this value, never the window's fields.
struct DrawResult {
    DesignParameters Params;
    std::vector<std::string> Report;
    std::unique_ptr<Drawing> Drawn;
    Overview Overviews[3];
};

// Draws on a worker thread (a LatestJob). The latest request wins: a running
// draw stops at its next groove set and a waiting one is replaced. A finished
// drawing is drawn over by a later draw when it is small (allocating its
// rasters anew costs more than the draw itself at the defaults).
class DrawRunner : public QObject {
    Q_OBJECT
public:
    explicit DrawRunner(QObject* parent = nullptr);
    ~DrawRunner() override; // stops and waits

    // The draw itself, replaceable for tests of its failures. It runs on a
    // worker thread and must stop (throw DrawCancelled) when told.
    std::function<void(Drawing& d, const DesignParameters& p, DrawControl* control)> Draw;

    // Starts now, or once `Hold` is off and the running draw has stopped.
    void Request(const DesignParameters& p, const std::vector<std::string>& report);
    void Cancel(); // the running draw, and any waiting
    bool Running() const;
    bool Waiting() const;
    int SetsDone() const; // of the running draw
    // While held (a save reads the shown drawing), requests wait.
    void SetHold(bool hold);
    // Blocks until the running draw has ended (its end is reported through
    // the event loop).
    void WaitForRunning();
    // A drawing that is no longer shown, to be drawn over.
    void GiveBack(std::unique_ptr<Drawing> d);

signals:
    void Started(int grooveSets);
    void Progress(int setsDone); // of the running draw, as its sets are drawn
    void Finished(std::shared_ptr<DrawResult> result); // drawn
    void Cancelled();
    void OutOfMemory();

private:
    void Ended(const std::shared_ptr<DrawResult>& result, LatestJob::End how, bool cancelled, bool outOfMemory);
    LatestJob* FJobs;
    const DrawControl* FDrawing = nullptr; // of the running draw
    std::unique_ptr<Drawing> FSpare;
};

} // namespace grovanta
