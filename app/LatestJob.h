#pragma once
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;

namespace grovanta {

// Work for the window done on a worker, one job at a time, the latest
// request winning: a running job is told to stop (it looks at the flag it
// is given) and a waiting one is replaced, so a burst of requests runs the
// first and the last. Every worker of the window is one of these: the
// draws, the saves, the estimates, the carved pictures and the thumbnails.
class LatestJob : public QObject {
    Q_OBJECT
public:
    // How a job ended, told on the window's thread before the next one
    // starts: delivered, told to stop (and nothing newer waits), or
    // replaced by a newer request.
    enum class End { Delivered, Stopped, Replaced };
    using Finish = std::function<void(End how)>;
    // A job's progress, told from its worker (Progress then reaches the
    // window's thread, the latest job's only).
    using Tell = std::function<void(long long done, long long total)>;
    using FinishingWork = std::function<Finish(const std::atomic<bool>& stop, const Tell& tell)>;
    // A job whose result is done only when it was delivered.
    using Deliver = std::function<void()>;
    using Work = std::function<Deliver(const std::atomic<bool>& stop)>;

    // `pool`: the threads it runs on (null: Qt's global pool).
    explicit LatestJob(QObject* parent = nullptr, QThreadPool* pool = nullptr);
    ~LatestJob() override; // stops and waits

    void Ask(Work work);
    // `onStart` runs on the window's thread as the job starts, `onStop`
    // when it is told to stop (beside its flag).
    void Ask(FinishingWork work, std::function<void()> onStart = {}, std::function<void()> onStop = {});
    void Cancel(); // the running job and any waiting
    // While held, a request waits (the running job is still told to stop).
    void SetHold(bool hold);
    bool Running() const { return FRunning != nullptr; }
    bool Waiting() const { return FWaiting != nullptr; }
    bool Busy() const { return Running() || Waiting(); }
    // Blocks until the running job's work has returned (its end is told
    // through the event loop).
    void WaitForRunning();
    // Blocks until no job runs or waits, telling each end (for tests and tools).
    void WaitUntilDone();

signals:
    void Done(); // a job ended and nothing newer starts
    void Progress(long long done, long long total);

private:
    struct Job;
    void Start(std::shared_ptr<Job> job);
    void Ended();
    QThreadPool* FPool;
    std::shared_ptr<Job> FRunning, FWaiting, FEnded;
    bool FHold = false;
    unsigned FStarted = 0; // jobs started, naming the latest
};

} // namespace grovanta
