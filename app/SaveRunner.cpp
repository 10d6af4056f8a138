#include "SaveRunner.h"

#include <QtConcurrent/QtConcurrentRun>

namespace grovanta {

SaveRunner::SaveRunner(QObject* parent) : QObject(parent) {}

SaveRunner::~SaveRunner() { WaitForRunning(); }

void SaveRunner::Save(std::shared_ptr<const DrawResult> drawn, const std::string& folder, const std::string& baseName,
                      const FileSetOptions& options)
{
    FRunning = std::make_unique<QFutureWatcher<FileSetResult>>();
    connect(FRunning.get(), &QFutureWatcher<FileSetResult>::finished, this, [this] {
        const FileSetResult r = FRunning->result();
        FEnded = std::move(FRunning); // its watcher is still reporting this end
        emit Finished(r);
    });
    FRunning->setFuture(QtConcurrent::run([drawn, folder, baseName, options] {
        return SaveFileSet(*drawn->Drawn, drawn->Report, folder, baseName, drawn->Params.ThreeLayers, options);
    }));
}

void SaveRunner::WaitForRunning()
{
    if (FRunning) FRunning->waitForFinished();
}

} // namespace grovanta
