#include "app/DrawRunner.h"

#include <new>

#include "app/LatestJob.h"

namespace grovanta {

DrawRunner::DrawRunner(QObject* parent) : QObject(parent), FJobs(new LatestJob(this))
{
    Draw = [](Drawing& d, const DesignParameters& p, DrawControl* control) { DrawLayers(d, p, true, control); };
    connect(FJobs, &LatestJob::Progress, this, [this](long long done, long long) { emit Progress(int(done)); });
}

DrawRunner::~DrawRunner() = default; // (the jobs stop and wait as they go)

void DrawRunner::Request(const DesignParameters& p, const std::vector<std::string>& report)
{
    // What one draw holds: the result it fills, and the flag that stops it.
    struct Job {
        std::shared_ptr<DrawResult> Result = std::make_shared<DrawResult>();
        DrawControl Control;
        bool OutOfMemory = false, Cancelled = false;
    };
    auto job = std::make_shared<Job>();
    job->Result->Params = p;
    job->Result->Report = report;
    const int sets = std::max(1, int(p.GrooveSets));
    auto start = [this, job, sets] {
        job->Result->Drawn = std::move(FSpare); // drawn over
        FDrawing = &job->Control;
        emit Started(sets);
    };
    auto stop = [job] { job->Control.Cancel = true; };
    FJobs->Ask(
        [this, job, draw = Draw](const std::atomic<bool>&, const LatestJob::Tell& tell) -> LatestJob::Finish {
            DrawResult& r = *job->Result;
            job->Control.OnSetDone = [&tell](int done) { tell(done, 0); };
            try {
                if (!r.Drawn) r.Drawn = std::make_unique<Drawing>();
                draw(*r.Drawn, r.Params, &job->Control);
                for (int i = 0; i < 3; ++i) r.Overviews[i] = MakeOverview(r.Drawn->Image[i]);
            } catch (const DrawCancelled&) {
                job->Cancelled = true; // the drawing is drawn over by the next draw
            } catch (const std::bad_alloc&) {
                r.Drawn.reset(); // given back before anything else is asked of the memory
                job->OutOfMemory = true;
            }
            job->Control.OnSetDone = nullptr;
            return [this, job](LatestJob::End how) { Ended(job->Result, how, job->Cancelled, job->OutOfMemory); };
        },
        start, stop);
}

void DrawRunner::Ended(const std::shared_ptr<DrawResult>& result, LatestJob::End how, bool cancelled, bool outOfMemory)
{
    FDrawing = nullptr;
    if (how == LatestJob::End::Replaced) {
        // A newer request came: its draw replaces this one's result, in the same drawing.
        GiveBack(std::move(result->Drawn));
        return;
    }
    if (cancelled) {
        GiveBack(std::move(result->Drawn));
        emit Cancelled();
        return;
    }
    if (outOfMemory || !result->Drawn) {
        FSpare.reset(); // what was drawn before stays on show, but nothing more is kept
        emit OutOfMemory();
        return;
    }
    result->Drawn->Report = result->Report;
    emit Finished(result);
}

void DrawRunner::Cancel() { FJobs->Cancel(); }
bool DrawRunner::Running() const { return FJobs->Running(); }
bool DrawRunner::Waiting() const { return FJobs->Waiting(); }
int DrawRunner::SetsDone() const { return FDrawing != nullptr ? FDrawing->SetsDone.load() : 0; }
void DrawRunner::SetHold(bool hold) { FJobs->SetHold(hold); }
void DrawRunner::WaitForRunning() { FJobs->WaitForRunning(); }

void DrawRunner::GiveBack(std::unique_ptr<Drawing> d)
{
    // Only small ones: a large pattern's memory is given back at once.
    size_t bytes = 0;
    if (d)
        for (const Raster& r : d->Image) bytes += r.StrideBytes() * size_t(r.Height());
    FSpare = bytes <= (size_t(64) << 20) ? std::move(d) : nullptr;
}

} // namespace grovanta
