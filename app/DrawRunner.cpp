#include "app/DrawRunner.h"

#include <QtConcurrent/QtConcurrentRun>
#include <new>

namespace grovanta {

struct DrawRunner::Job {
    std::shared_ptr<DrawResult> Result = std::make_shared<DrawResult>();
    DrawControl Control;
    bool OutOfMemory = false, Cancelled = false;
    QFutureWatcher<void> Watcher;
};

DrawRunner::DrawRunner(QObject* parent) : QObject(parent)
{
    Draw = [](Drawing& d, const DesignParameters& p, DrawControl* control) { DrawLayers(d, p, true, control); };
}

DrawRunner::~DrawRunner()
{
    FWaiting.reset();
    if (FRunning) {
        FRunning->Control.Cancel = true;
        FRunning->Watcher.waitForFinished();
    }
}

void DrawRunner::Request(const DesignParameters& p, const std::vector<std::string>& report)
{
    auto job = std::make_shared<Job>();
    job->Result->Params = p;
    job->Result->Report = report;
    if (FRunning || FHold) {
        if (FRunning) FRunning->Control.Cancel = true;
        FWaiting = job;
        return;
    }
    Start(job);
}

void DrawRunner::Start(std::shared_ptr<Job> job)
{
    FRunning = job;
    job->Result->Drawn = std::move(FSpare);
    emit Started(std::max(1, int(job->Result->Params.GrooveSets)));
    connect(&job->Watcher, &QFutureWatcher<void>::finished, this, [this] { Ended(); });
    Job* const j = job.get();
    const auto draw = Draw;
    // The job is held here until the watcher reports its end.
    job->Watcher.setFuture(QtConcurrent::run([j, draw] {
        DrawResult& r = *j->Result;
        try {
            if (!r.Drawn) r.Drawn = std::make_unique<Drawing>();
            draw(*r.Drawn, r.Params, &j->Control);
            for (int i = 0; i < 3; ++i) r.Overviews[i] = MakeOverview(r.Drawn->Image[i]);
        } catch (const DrawCancelled&) {
            j->Cancelled = true; // the drawing is drawn over by the next draw
        } catch (const std::bad_alloc&) {
            r.Drawn.reset(); // given back before anything else is asked of the memory
            j->OutOfMemory = true;
        }
    }));
}

void DrawRunner::Ended()
{
    const std::shared_ptr<Job> job = std::move(FRunning);
    if (!job) return;
    FEnded = job; // its watcher is still reporting this end
    if (FWaiting) {
        // A newer request came: its draw replaces this one's result, in the same drawing.
        GiveBack(std::move(job->Result->Drawn));
        if (!FHold) Start(std::move(FWaiting));
        return;
    }
    if (job->Cancelled) {
        GiveBack(std::move(job->Result->Drawn));
        emit Cancelled();
        return;
    }
    if (job->OutOfMemory || !job->Result->Drawn) {
        FSpare.reset(); // what was drawn before stays on show, but nothing more is kept
        emit OutOfMemory();
        return;
    }
    job->Result->Drawn->Report = job->Result->Report;
    emit Finished(job->Result);
}

void DrawRunner::Cancel()
{
    FWaiting.reset();
    if (FRunning) FRunning->Control.Cancel = true;
}

int DrawRunner::SetsDone() const { return FRunning ? FRunning->Control.SetsDone.load() : 0; }

void DrawRunner::SetHold(bool hold)
{
    FHold = hold;
    if (!FHold && !FRunning && FWaiting) Start(std::move(FWaiting));
}

void DrawRunner::WaitForRunning()
{
    if (FRunning) FRunning->Watcher.waitForFinished();
}

void DrawRunner::GiveBack(std::unique_ptr<Drawing> d)
{
    // Only small ones: a large pattern's memory is given back at once.
    size_t bytes = 0;
    if (d)
        for (const Raster& r : d->Image) bytes += r.StrideBytes() * size_t(r.Height());
    FSpare = bytes <= (size_t(64) << 20) ? std::move(d) : nullptr;
}

} // namespace grovanta
