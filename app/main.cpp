// Grovanta: designs decorative groove patterns for CNC machining of panels.
#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/SafeFile.h"
#include "Version.h"
#include "app/MainWindow.h"
#include "app/PictureCommands.h"

using namespace grovanta;

namespace {

// Answered before the window system is asked for anything, so they work
// without a display.
bool AnswerHelpOrVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: grovanta [mm=TRUE] [FILE] [--help] [--version]\n"
                        "       grovanta --render FILE.png [DESIGN] [options]\n"
                        "       grovanta --proof-sheet FILE.pdf --seeds LIST [DESIGN]\n"
                        "\n"
                        "Opens the window that designs decorative groove patterns for CNC machining.\n"
                        "\n"
                        "  mm=TRUE     start in millimetres with the metric start values\n"
                        "  FILE        open a design file (.grovanta) or the report of a saved set\n"
                        "  --help      this text\n"
                        "  --version   the program's version\n"
                        "%s"
                        "\n"
                        "The window's keys: F5 draws, Ctrl+O opens a design or an earlier report,\n"
                        "Ctrl+S saves the design (Ctrl+Shift+S under another name), Ctrl+E saves all\n"
                        "files, Ctrl+Z and Ctrl+Shift+Z undo and redo. grovanta-cli does the same from\n"
                        "the command line (grovanta-cli --help).\n",
                        PictureCommandsHelp());
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("grovanta %s\n", GROVANTA_VERSION);
        } else {
            continue;
        }
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::perror("grovanta: cannot write to standard output");
            std::exit(1);
        }
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (AnswerHelpOrVersion(argc, argv)) return 0;
    InstallTemporaryCleanup();
    // The arguments as the platform gave them: Qt takes out those it
    // understands ("-style=..."), and the start-up switch may sit in one.
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const std::optional<PictureCommand> command = PictureCommandOf(argc, argv);
    std::shared_ptr<PictureRequest> request;
    if (command) {
        request = ReadPictureCommand(*command, args);
        if (!request) return 2;
    }
    const bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
                         std::getenv("QT_QPA_PLATFORM") != nullptr;
    if (command && !display) {
        // Pictures without a window: a proof sheet or a picture from above
        // need no display; OpenGL does.
        if (NeedsOpenGL(argc, argv)) {
            std::fprintf(stderr, "grovanta: --render draws the 3D view with OpenGL, which needs a display; where there "
                                 "is none, run it under xvfb-run (xvfb-run -a grovanta --render ...), or use --view "
                                 "carved\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Grovanta");
    QApplication::setOrganizationName("Grovanta");
    QApplication::setApplicationVersion(GROVANTA_VERSION);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    if (request) return RunPictureCommand(*request);
    MainWindow form(args);
    form.show();
    // A design file or a report named on the command line (as a file
    // manager's "Open with" does) is opened once the window is up; one that
    // cannot be opened (missing, a folder, a pipe) is said.
    // (Qt's own options and their values are gone from its arguments.)
    if (const QString path = MainWindow::DesignArgument(QApplication::arguments()); !path.isEmpty())
        QTimer::singleShot(0, &form, [&form, path] { form.OpenDesign(path); });
    return app.exec();
}
