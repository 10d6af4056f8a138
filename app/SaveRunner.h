#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "app/DrawRunner.h"
#include "app/LatestJob.h"
#include "model/Entries.h"
#include "writers/FileSet.h"

namespace grovanta {

// Saves a drawn pattern's file set on a worker thread (a LatestJob), from
// the draw's own value: its report and its drawing, never what the window
// shows now. One save at a time: the window asks for the next once this
// one has finished.
class SaveRunner : public QObject {
    Q_OBJECT
public:
    explicit SaveRunner(QObject* parent = nullptr);
    ~SaveRunner() override; // waits for a running save

    // (With a layout of panels, the layout's sets.)
    void Save(std::shared_ptr<const DrawResult> drawn, const std::string& folder, const std::string& baseName,
              const FileSetOptions& options, const Layout& layout = {});
    // Draws the design itself first (for a save whose drawing is no longer on show).
    void DrawAndSave(const Entries& e, char separator, const std::string& folder, const FileSetOptions& options);
    bool Running() const;
    void WaitForRunning();
    // Run on the worker before each save, replaceable for tests that hold
    // a save while they look at the window.
    std::function<void()> BeforeSave;

signals:
    void Finished(const FileSetResult& result);
    // How far the save's programs have come (SaveProgress), as they are written.
    void Progress(long long done, long long total);

private:
    void Run(std::function<FileSetResult()> work, const std::shared_ptr<SaveProgress>& progress);
    LatestJob* FJobs;
};

} // namespace grovanta
