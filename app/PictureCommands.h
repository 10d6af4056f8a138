#pragma once
#include <QStringList>
#include <memory>
#include <optional>

namespace grovanta {

// The window program's commands that make pictures without a window:
//   grovanta --render FILE.png [DESIGN] [--view NAME] [--light AZIMUTH,ELEVATION]
//            [--size WIDTHxHEIGHT] [--material wood|grey] [--seed N]
//   grovanta --proof-sheet FILE.pdf --seeds LIST [DESIGN]
// Which one the arguments ask for (none: the window).
enum class PictureCommand { Render, ProofSheet };
std::optional<PictureCommand> PictureCommandOf(int argc, char** argv);
// Whether the command draws with OpenGL (and so needs a display).
bool NeedsOpenGL(int argc, char** argv);
// The command's options read and checked (before the window system is
// asked for anything); null, with the fault said, when they are wrong.
struct PictureRequest;
std::shared_ptr<PictureRequest> ReadPictureCommand(PictureCommand command, const QStringList& args);
// Runs it (a QApplication made); the exit status.
int RunPictureCommand(const PictureRequest& request);
// The lines of --help that describe them.
const char* PictureCommandsHelp();

} // namespace grovanta
