#include "app/LatestJob.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <new>

namespace grovanta {

struct LatestJob::Job {
    FinishingWork Run;
    std::function<void()> OnStart, OnStop;
    std::atomic<bool> Stop{false};
    Finish Result;
    QFutureWatcher<void> Watcher;

    void TellToStop()
    {
        Stop = true;
        if (OnStop) OnStop();
    }
};

LatestJob::LatestJob(QObject* parent, QThreadPool* pool) : QObject(parent), FPool(pool) {}

LatestJob::~LatestJob()
{
    FWaiting.reset();
    if (FRunning) {
        FRunning->TellToStop();
        FRunning->Watcher.waitForFinished();
    }
}

void LatestJob::Ask(Work work)
{
    Ask([work = std::move(work)](const std::atomic<bool>& stop, const Tell&) -> Finish {
        Deliver deliver = work(stop);
        if (!deliver) return nullptr;
        return [deliver = std::move(deliver)](End how) {
            if (how == End::Delivered) deliver();
        };
    });
}

void LatestJob::Ask(FinishingWork work, std::function<void()> onStart, std::function<void()> onStop)
{
    auto job = std::make_shared<Job>();
    job->Run = std::move(work);
    job->OnStart = std::move(onStart);
    job->OnStop = std::move(onStop);
    if (FRunning || FHold) {
        if (FRunning) FRunning->TellToStop();
        FWaiting = std::move(job); // (one that never started holds nothing)
        return;
    }
    Start(std::move(job));
}

void LatestJob::Start(std::shared_ptr<Job> job)
{
    FRunning = job;
    const unsigned generation = ++FStarted;
    if (job->OnStart) job->OnStart();
    connect(&job->Watcher, &QFutureWatcher<void>::finished, this, [this] { Ended(); });
    Job* const j = job.get();
    // Progress crosses to the window's thread by the event loop, and is
    // dropped there once a newer job has started (or the runner is gone).
    const QPointer<LatestJob> self(this);
    const Tell tell = [self, generation](long long done, long long total) {
        if (self.isNull()) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, generation, done, total] {
                if (!self.isNull() && self->FStarted == generation && self->FRunning) emit self->Progress(done, total);
            },
            Qt::QueuedConnection);
    };
    auto run = [j, tell] {
        try {
            j->Result = j->Run(j->Stop, tell);
        } catch (const std::bad_alloc&) {
            j->Result = nullptr; // nothing to show; the window stays as it is
        }
    };
    // The job is held here until its watcher reports its end.
    job->Watcher.setFuture(FPool != nullptr ? QtConcurrent::run(FPool, run) : QtConcurrent::run(run));
}

void LatestJob::Ended()
{
    const std::shared_ptr<Job> job = std::move(FRunning);
    if (!job) return;
    FEnded = job; // its watcher is still reporting this end
    const End how = FWaiting ? End::Replaced : job->Stop ? End::Stopped : End::Delivered;
    if (job->Result) job->Result(how); // (before the next starts: it may give back what it held)
    if (FWaiting && !FHold) {
        Start(std::move(FWaiting));
        return;
    }
    if (!FWaiting) emit Done();
}

void LatestJob::Cancel()
{
    FWaiting.reset();
    if (FRunning) FRunning->TellToStop();
}

void LatestJob::SetHold(bool hold)
{
    FHold = hold;
    if (!FHold && !FRunning && FWaiting) Start(std::move(FWaiting));
}

void LatestJob::WaitForRunning()
{
    if (FRunning) FRunning->Watcher.waitForFinished();
}

void LatestJob::WaitUntilDone()
{
    while (FRunning) {
        FRunning->Watcher.waitForFinished();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace grovanta
