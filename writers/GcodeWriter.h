#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "writers/OutputFormats.h"
#include "engine/Pattern.h"
#include "cam/ArcFit.h"
#include "cam/Toolpath.h"

namespace grovanta {

// A tool-path program as G-code for one controller: the comments, the
// dialect's start block (units, plane, absolute positions, feed per minute,
// incremental arc centres, and where the controller has them a reset of
// the modes a setup may have left on), then every move (G0, G1 and fitted
// G2/G3 runs with their feed, spindle S... M3, G4 dwell, M5) and M30. Only
// words that change are written; fixed decimals (5 in inches, 3 in mm),
// ASCII comments.
using TextSink = std::function<bool(const std::string& text)>;

struct GcodeStyle {
    Unit Units = Unit::Inch;
    GcodeDialect Dialect = GcodeDialect::Grbl;
    double ArcTolerance = 0; // cutting runs fitted with straight runs and arcs within this; 0: as planned
    PagePoint Origin;        // the program's X0 Y0 on the panel's page: positions are written less this
    MachineFrame Frame;      // the moves' frame to the panel's
};
GcodeStyle StyleOf(const Pattern& p, const MachiningSettings& m);

class GcodePrinter {
public:
    // Hands the text to `out` a megabyte at a time.
    GcodePrinter(const GcodeStyle& style, const std::vector<std::string>& comments, TextSink out);
    bool Print(const Move* moves, size_t count); // false once `out` failed
    void Comment(const std::string& text);       // a comment line between moves
    bool Finish();                               // M30, and the rest handed on

private:
    static constexpr size_t kFlushAt = size_t{1} << 20;
    // A cutting run is held until a move of another kind or feed ends it
    // (or it grows long), then fitted and written.
    static constexpr size_t kLongestRun = 100000;
    bool Flush(size_t atLeast);
    void Word(char letter, double v, int decimals);
    void PrintRun();
    void Line(const char* code, double x, double y, double z, double feed);
    GcodeStyle FStyle;
    int FDecimals;
    TextSink FOut;
    std::string FText;
    std::vector<RunPoint> FRun; // the run's points, the first where it starts
    double FRunFeed = 0;
    double FX = 0, FY = 0, FF = -1; // as written
    std::optional<double> FZ;       // unknown until the first move
    bool FFailed = false;
};

// A whole program as text.
std::string GcodeText(const LayerToolpath& program);

// The file set's writer of the programs: each of the context's plan
// streamed and printed on a thread of its own (the plan then holds the
// estimates).
size_t WriteGcodeFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n);

} // namespace grovanta
