#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "writers/OutputFormats.h"
#include "engine/Pattern.h"
#include "cam/ArcFit.h"
#include "cam/Toolpath.h"
#include "writers/Post.h"

namespace grovanta {

// A tool-path program for one controller, as its post says: the comments
// (and what the program sets and keeps of the machine's state), the post's
// start block, then every move (G-code: G0, G1 and fitted G2/G3 runs with
// their feed, spindle S... M3, G4 dwell, M5; OpenSBP: J and M moves at MS
// speeds per second, CG arcs, TR and C6, PAUSE, C7) and the post's end
// block. Only what changes is written; fixed decimals (5 in inches, 3 in
// mm), ASCII comments.
using TextSink = std::function<bool(const std::string& text)>;

struct GcodeStyle {
    Unit Units = Unit::Inch;
    Post Written; // the controller's post
    double ArcTolerance = 0; // cutting runs fitted with straight runs and arcs within this; 0: as planned
    PagePoint Origin;        // the program's X0 Y0 on the panel's page: positions are written less this
    MachineFrame Frame;      // the moves' frame to the panel's
};
GcodeStyle StyleOf(const Pattern& p, const MachiningSettings& m, Post post);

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
    void Line(bool rapid, double x, double y, double z, double feed);
    void Arc(bool clockwise, double x, double y, double i, double j);
    void Speed(double feed); // OpenSBP: the move speed, when it changes
    void CommentLine(const std::string& text);
    void End() { FText += FEol; }
    GcodeStyle FStyle;
    bool FSbp = false;
    const char* FEol = "\n";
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
