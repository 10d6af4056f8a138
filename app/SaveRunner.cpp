#include "app/SaveRunner.h"

#include <memory>
#include <new>

#include "writers/LayoutSet.h"
#include "model/Translate.h"

namespace grovanta {

SaveRunner::SaveRunner(QObject* parent) : QObject(parent), FJobs(new LatestJob(this))
{
    connect(FJobs, &LatestJob::Progress, this, &SaveRunner::Progress);
}

SaveRunner::~SaveRunner() { WaitForRunning(); }

bool SaveRunner::Running() const { return FJobs->Running(); }

void SaveRunner::Run(std::function<FileSetResult()> work, const std::shared_ptr<SaveProgress>& progress)
{
    FJobs->Ask([this, before = BeforeSave, work = std::move(work), progress](const std::atomic<bool>&,
                                                                           const LatestJob::Tell& tell) {
        if (before) before();
        if (progress) progress->OnChange = tell;
        const FileSetResult r = work();
        if (progress) progress->OnChange = nullptr;
        // A save is never replaced: its end is told however it ended.
        return LatestJob::Finish([this, r](LatestJob::End) { emit Finished(r); });
    });
}

void SaveRunner::Save(std::shared_ptr<const DrawResult> drawn, const std::string& folder, const std::string& baseName,
                      const FileSetOptions& options, const Layout& layout)
{
    Run(
        [drawn, folder, baseName, options, layout]() -> FileSetResult {
            return SaveDesignFiles(*drawn->Drawn, drawn->Drawn->Report, folder, baseName, drawn->Params.ThreeLayers,
                                   options, layout);
        },
        options.Progress);
}

void SaveRunner::DrawAndSave(const Entries& e, char separator, const std::string& folder, const FileSetOptions& options)
{
    Run(
        [e, separator, folder, options]() -> FileSetResult {
            try {
                const auto d = std::make_unique<Drawing>();
                const DesignParameters p = DrawDesign(*d, e, separator);
                return SaveDesignFiles(*d, d->Report, folder, e.BaseName, p.ThreeLayers, options, e.PanelLayout);
            } catch (const std::bad_alloc&) {
                FileSetResult r;
                r.Fail("Not saved: there is not enough memory to draw this pattern");
                r.OutOfMemory = true;
                return r;
            }
        },
        options.Progress);
}

void SaveRunner::WaitForRunning() { FJobs->WaitForRunning(); }

} // namespace grovanta
