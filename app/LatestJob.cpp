#include "app/LatestJob.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <new>

namespace grovanta {

struct LatestJob::Job {
    Work Run;
    std::atomic<bool> Stop{false};
    Deliver Result;
    QFutureWatcher<void> Watcher;
};

LatestJob::LatestJob(QObject* parent) : QObject(parent) {}

LatestJob::~LatestJob()
{
    FWaiting.reset();
    if (FRunning) {
        FRunning->Stop = true;
        FRunning->Watcher.waitForFinished();
    }
}

void LatestJob::Ask(Work work)
{
    auto job = std::make_shared<Job>();
    job->Run = std::move(work);
    if (FRunning) {
        FRunning->Stop = true;
        FWaiting = std::move(job);
        return;
    }
    Start(std::move(job));
}

void LatestJob::Start(std::shared_ptr<Job> job)
{
    FRunning = job;
    connect(&job->Watcher, &QFutureWatcher<void>::finished, this, [this] { Ended(); });
    Job* const j = job.get();
    // The job is held here until its watcher reports its end.
    job->Watcher.setFuture(QtConcurrent::run([j] {
        try {
            j->Result = j->Run(j->Stop);
        } catch (const std::bad_alloc&) {
            j->Result = nullptr; // nothing to show; the window stays as it is
        }
    }));
}

void LatestJob::Ended()
{
    const std::shared_ptr<Job> job = std::move(FRunning);
    if (!job) return;
    FEnded = job; // its watcher is still reporting this end
    if (FWaiting) {
        Start(std::move(FWaiting));
        return;
    }
    if (!job->Stop && job->Result) job->Result();
    emit Done();
}

void LatestJob::Cancel()
{
    FWaiting.reset();
    if (FRunning) FRunning->Stop = true;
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
