#include "app/SaveRunner.h"

#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <new>

#include "writers/LayoutSet.h"
#include "model/Translate.h"

namespace grovanta {

SaveRunner::SaveRunner(QObject* parent) : QObject(parent) {}

SaveRunner::~SaveRunner() { WaitForRunning(); }

void SaveRunner::Run(std::function<FileSetResult()> work)
{
    FRunning = std::make_unique<QFutureWatcher<FileSetResult>>();
    connect(FRunning.get(), &QFutureWatcher<FileSetResult>::finished, this, [this] {
        const FileSetResult r = FRunning->result();
        FEnded = std::move(FRunning); // its watcher is still reporting this end
        emit Finished(r);
    });
    FRunning->setFuture(QtConcurrent::run([before = BeforeSave, work = std::move(work)] {
        if (before) before();
        return work();
    }));
}

void SaveRunner::Save(std::shared_ptr<const DrawResult> drawn, const std::string& folder, const std::string& baseName,
                      const FileSetOptions& options, const Layout& layout)
{
    Run([drawn, folder, baseName, options, layout]() -> FileSetResult {
        return SaveDesignFiles(*drawn->Drawn, drawn->Drawn->Report, folder, baseName, drawn->Params.ThreeLayers,
                               options, layout);
    });
}

void SaveRunner::DrawAndSave(const Entries& e, char separator, const std::string& folder, const FileSetOptions& options)
{
    Run([e, separator, folder, options]() -> FileSetResult {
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
    });
}

void SaveRunner::WaitForRunning()
{
    if (FRunning) FRunning->waitForFinished();
}

} // namespace grovanta
