/*
 * Turns planned tool moves into a controller's program text, as G-code or OpenSBP, and streams it
 * to a sink. GcodePrinter shifts moves into program coordinates, gathers cutting moves into a run,
 * fits that run with lines and arcs, and writes the words that changed since the last position and
 * feed. Other moves and comments first write out the held run, so the text keeps the plan's order.
 * Print and Comment may alternate, and Finish must come last, since it writes the pending run, the
 * end block and the buffered rest. WriteGcodeFiles gives each file its own printer on the plan's
 * threads.
 */
#include "writers/GcodeWriter.h"

#include <algorithm>
#include <cmath>

#include "base/EachOnItsThread.h"
#include "base/ExtMath.h"
#include "cam/JobPlan.h"
#include "writers/GcodeDialects.h"
#include "writers/Post.h"
#include "base/NumberFormat.h"
#include "base/SafeFile.h"

namespace grovanta {

namespace {

// Works byte by byte, so a two-byte UTF-8 letter becomes two spaces. Parentheses are blanked too,
// because CommentLine wraps the result in a pair and an inner one would end the comment early.
std::string Ascii(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) out += (c >= 0x20 && c < 0x7f && c != '(' && c != ')') ? char(c) : ' ';
    return out;
}

} // namespace

namespace {

double Rounded(double v, double unit) { return std::round(v / unit) * unit; }

} // namespace

GcodeStyle StyleOf(const Pattern& p, const MachiningSettings& m, Post post)
{
    return {p.Units, std::move(post), m.ArcTolerance, ProgramOriginOnPage(p, m), FrameOf(p, m)};
}

GcodePrinter::GcodePrinter(const GcodeStyle& style, const std::vector<std::string>& comments, TextSink out)
    : FStyle(style), FDecimals(FactsOf(style.Units).ProgramDecimals), FOut(std::move(out))
{
    // Handed on a megabyte at a time: room for that and one more line, so
    // the text never grows by doubling (a program per layer at once).
    FText.reserve(kFlushAt + 256);
    const Post& post = FStyle.Written;
    FSbp = post.Language == PostLanguage::OpenSbp;
    FEol = post.CrLf ? "\r\n" : "\n";
    // The unit's default only fills in the post's texts here; FStyle.ArcTolerance keeps its 0,
    // which PrintRun passes on to the fit.
    const double tolerance = style.ArcTolerance > 0 ? style.ArcTolerance : FactsOf(style.Units).ArcTolerance;
    for (const std::string& c : comments) CommentLine(c);
    CommentLine("for " + post.Name + ": " + post.SetsAndKeeps(style.Units, tolerance));
    if (!post.Note.empty()) CommentLine(post.Note);
    for (const std::string& line : post.Lines(post.Start, style.Units, tolerance)) {
        FText += line;
        End();
    }
    if (!post.Retract.empty()) {
        FText += post.Retract;
        End();
    }
}

void GcodePrinter::CommentLine(const std::string& text)
{
    if (FSbp) {
        // To the line's end: only what is not printable goes.
        FText += "' ";
        for (unsigned char c : text) FText += c >= 0x20 && c < 0x7f ? char(c) : ' ';
    } else {
        FText += "(" + Ascii(text) + ")";
    }
    End();
}

void GcodePrinter::Word(char letter, double v, int decimals)
{
    FText += ' ';
    FText += letter;
    AppendDecimal(FText, v, decimals);
}

// FF holds the feed per minute as planned, while the text is per second: a feed of 90 goes out as
// 1.5 for both the plane and Z.
void GcodePrinter::Speed(double feed)
{
    // Per second, the same along the plane and in Z: each move at its feed.
    if (feed <= 0 || feed == FF) return;
    FText += "MS,";
    AppendDecimal(FText, feed / 60, 4);
    FText += ',';
    AppendDecimal(FText, feed / 60, 4);
    End();
    FF = feed;
}

void GcodePrinter::Line(bool rapid, double x, double y, double z, double feed)
{
    // An empty FZ counts as a change, so the first move and the first after a tool change state
    // their Z.
    const bool plane = x != FX || y != FY, down = !FZ || z != *FZ;
    if (FSbp) {
        if (!plane && !down) return;
        if (!rapid) Speed(feed);
        FText += rapid ? 'J' : 'M';
        auto value = [this](double v) {
            FText += ',';
            AppendDecimal(FText, v, FDecimals);
        };
        if (plane && down) {
            FText += '3';
            value(x), value(y), value(z);
        } else if (plane) {
            FText += '2';
            value(x), value(y);
        } else {
            FText += 'Z';
            value(z);
        }
        End();
        FX = x, FY = y, FZ = z;
        return;
    }
    FText += rapid ? "G0" : "G1";
    if (plane) {
        Word('X', x, FDecimals);
        Word('Y', y, FDecimals);
    }
    if (down) Word('Z', z, FDecimals);
    if (feed > 0 && feed != FF) {
        Word('F', feed, 1);
        FF = feed;
    }
    End();
    FX = x, FY = y, FZ = z;
}

void GcodePrinter::Arc(bool clockwise, double x, double y, double i, double j)
{
    if (FSbp) {
        // CG's centre is an offset from the start, as I and J are; 1 turns clockwise.
        Speed(FRunFeed);
        FText += "CG,";
        for (double v : {x, y, i, j}) {
            FText += ',';
            AppendDecimal(FText, v, FDecimals);
        }
        FText += clockwise ? ",T,1" : ",T,-1";
        End();
        FX = x, FY = y;
        return;
    }
    FText += clockwise ? "G2" : "G3";
    Word('X', x, FDecimals);
    Word('Y', y, FDecimals);
    Word('I', i, FDecimals);
    Word('J', j, FDecimals);
    if (FRunFeed != FF) {
        Word('F', FRunFeed, 1);
        FF = FRunFeed;
    }
    End();
    FX = x, FY = y;
}

// Fits the held points and writes them piece by piece. The last point stays in FRun as the start
// of a following run; callers that go on to something other than a cut clear it.
void GcodePrinter::PrintRun()
{
    if (FRun.size() < 2) return;
    const double unit = WrittenStep(FStyle.Units);
    const std::vector<RunPiece> pieces = FitProgramRun(FRun, FStyle.ArcTolerance, FStyle.Units);
    size_t from = 0;
    for (const RunPiece& piece : pieces) {
        const RunPoint& e = FRun[piece.End];
        bool arc = piece.Arc && FStyle.Written.Arcs;
        double i = 0, j = 0;
        if (arc) {
            // The written centre nearest to being as far from the written
            // start as from the written end.
            const double sx = Rounded(FX, unit), sy = Rounded(FY, unit);
            const double ex = Rounded(e.X, unit), ey = Rounded(e.Y, unit);
            // The controller sees rounded numbers only, so the centre is sought among them: the
            // rounded offset and its eight neighbours, keeping the one whose radii to start and
            // end differ least.
            const double i0 = Rounded(piece.CX - sx, unit), j0 = Rounded(piece.CY - sy, unit);
            double apart = 1e300;
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    const double ci = i0 + di * unit, cj = j0 + dj * unit;
                    const double d = std::abs(ExtHypot(ci, cj) - ExtHypot(sx + ci - ex, sy + cj - ey));
                    if (d < apart - 1e-12) apart = d, i = ci, j = cj;
                }
            // With a unit of 0.001, radii 0.0008 apart still pass as an arc, while 0.0015 apart
            // falls back to lines.
            arc = apart <= unit;
        }
        // A piece from point 4 to 9 writes only point 9 when straight, but points 5 to 9 when it
        // was an arc. Posts without arcs come this way too.
        if (!arc) {
            // Straight, or an arc that rounding spoiled: its segments as planned.
            for (size_t k = piece.Arc ? from + 1 : piece.End; k <= piece.End; ++k)
                Line(false, FRun[k].X, FRun[k].Y, FRun[k].Z, FRunFeed);
        } else {
            Arc(piece.Clockwise, e.X, e.Y, i, j);
        }
        from = piece.End;
        Flush(kFlushAt);
    }
    // Copied first, because assign must not be given a reference to an element it replaces.
    const RunPoint last = FRun.back();
    FRun.assign(1, last);
}

bool GcodePrinter::Print(const Move* moves, size_t count)
{
    for (size_t i = 0; i < count && !FFailed; ++i) {
        Move m = moves[i];
        const PagePoint q = FStyle.Frame.ToMachine({m.X, m.Y});
        m.X = q.X - FStyle.Origin.X, m.Y = q.Y - FStyle.Origin.Y;
        if (m.Kind == MoveKind::Feed) {
            // A run has one feed, so a change writes the held one out. This must happen before
            // FRunFeed is overwritten below, since PrintRun writes with it.
            if (!FRun.empty() && (m.Feed != FRunFeed || FRun.size() >= kLongestRun)) PrintRun();
            // A fresh run starts at the last written position; while Z is unknown, the move's own
            // Z stands in.
            if (FRun.empty()) FRun.push_back({FX, FY, FZ.value_or(m.Z)});
            FRunFeed = m.Feed;
            const RunPoint& last = FRun.back();
            // A move to the same point adds nothing to the run.
            if (m.X != last.X || m.Y != last.Y || m.Z != last.Z) FRun.push_back({m.X, m.Y, m.Z});
            continue;
        }
        PrintRun();
        FRun.clear();
        // Feed carries a different value for each kind: spindle speed, seconds of dwell or tool
        // number.
        switch (m.Kind) {
        case MoveKind::SpindleOn:
            FText += FSbp ? "TR," + std::to_string(std::lround(m.Feed)) + FEol + "C6"
                          : "S" + std::to_string(std::lround(m.Feed)) + " M3";
            End();
            continue;
        case MoveKind::Dwell:
            if (FSbp) {
                FText += "PAUSE ";
                AppendDecimal(FText, m.Feed, 1);
            } else if (FStyle.Written.DwellInMilliseconds) {
                // A dwell of 1.5 seconds becomes P1500 here and P1.5 below.
                FText += "G4 P" + std::to_string(std::lround(m.Feed * 1000));
            } else {
                FText += "G4 P";
                AppendDecimal(FText, m.Feed, 1); // seconds
            }
            End();
            continue;
        case MoveKind::SpindleOff:
            FText += FSbp ? "C7" : "M5";
            End();
            continue;
        case MoveKind::ToolChange: {
            // Up to the machine's top first where the post has it; after
            // the change every position and the feed are written again
            // (the new tool's length changes where Z is).
            const Post& post = FStyle.Written;
            if (!post.Retract.empty()) {
                FText += post.Retract;
                End();
            }
            const double tolerance =
                FStyle.ArcTolerance > 0 ? FStyle.ArcTolerance : FactsOf(FStyle.Units).ArcTolerance;
            for (const std::string& line : post.Lines(post.ToolChange, FStyle.Units, tolerance, int(m.Feed))) {
                FText += line;
                End();
            }
            FZ.reset();
            // Values no real position or feed equals, so the next comparisons find a change.
            FX = FY = 1e300;
            FF = -1;
            continue;
        }
        case MoveKind::Rapid:
        case MoveKind::Feed: break;
        }
        // Feed 0 writes no F word and leaves FF alone, so a cut after the rapid repeats its feed
        // only if it differs.
        Line(true, m.X, m.Y, m.Z, 0);
        Flush(kFlushAt);
    }
    return !FFailed;
}

// Hands the text on once it holds at least `atLeast` bytes; 0 forces it out. A failure of the sink
// sticks, and later calls hand on nothing more.
bool GcodePrinter::Flush(size_t atLeast)
{
    if (FFailed || FText.size() < atLeast) return !FFailed;
    FFailed = !FOut(FText);
    FText.clear();
    return !FFailed;
}

// The held run goes first, or the comment would land ahead of cuts planned before it.
void GcodePrinter::Comment(const std::string& text)
{
    PrintRun();
    FRun.clear();
    CommentLine(text);
}

bool GcodePrinter::Finish()
{
    PrintRun();
    FRun.clear();
    if (!FFailed) {
        const Post& post = FStyle.Written;
        if (!post.Retract.empty()) {
            FText += post.Retract;
            End();
        }
        const double tolerance = FStyle.ArcTolerance > 0 ? FStyle.ArcTolerance : FactsOf(FStyle.Units).ArcTolerance;
        for (const std::string& line : post.Lines(post.End, FStyle.Units, tolerance)) {
            FText += line;
            End();
        }
    }
    return Flush(0);
}

// The sink only appends to a string and returns true, so the results of Print and Finish need no
// check.
std::string GcodeText(const LayerToolpath& program)
{
    std::string text;
    GcodePrinter out({program.Units, BuiltInPost(program.Dialect), program.ArcTolerance, program.Origin, program.Frame},
                     program.Comments,
                     [&](const std::string& t) { return text += t, true; });
    out.Print(program.Moves.data(), program.Moves.size());
    out.Finish();
    return text;
}

// Returns how many files, counted from the first, were written without a gap; n means all of them.
// Unusable settings or a missing plan refuse every target and return 0.
size_t WriteGcodeFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n)
{
    const Pattern& pattern = in.Drawn.Grooves;
    const MachiningSettings& m = in.Document.Machining;
    Status usable = ToolPathRefusal(m, pattern.Units, ToolPathUse::Programs);
    if (usable && in.Plan == nullptr) usable.Fail("the programs were not planned");
    if (!usable) {
        for (size_t k = 0; k < n; ++k) targets[k]->Refuse("Not written: " + usable.Error());
        return 0;
    }
    JobPlan& plan = *in.Plan;
    // One char per file, not vector<bool>, whose packed bits could not be set from several threads
    // at once.
    std::vector<char> written(n, 0);
    // The layers' programs are independent: one thread each.
    EachOnItsThread(n, plan.Threads(), [&](size_t i) {
        const PlannedProgram* program =
            plan.ProgramOf(files[i].File->Job ? kAllLayers : files[i].File->Layer, files[i].File->Rough);
        // Leaves the file's flag at 0, so it counts as failed below.
        if (program == nullptr) return;
        SafeFileWriter* const target = targets[i];
        // The plan's calls take an index, which the pointer's distance from the first program
        // gives.
        const size_t k = size_t(program - plan.Programs.data());
        GcodePrinter printer(StyleOf(pattern, m, PostOf(in.Document)), plan.Header(k),
                             [target](const std::string& t) { return target->Write(t.data(), t.size()); });
        const bool ok =
            plan.Stream(k,
                        [&](const Move* moves, size_t count) { return printer.Print(moves, count); },
                        [&](const std::string& text) { printer.Comment(text); });
        // Finish runs only after a complete stream, so a broken program gets no end block.
        written[i] = ok && printer.Finish();
    });
    for (size_t i = 0; i < n; ++i)
        if (!written[i]) {
            // Files after the first failure are dropped even if their own threads succeeded: with
            // three files and the second failing, the second and third are abandoned and 1 is
            // returned.
            for (size_t k = i; k < n; ++k) targets[k]->Abandon();
            return i;
        }
    return n;
}

} // namespace grovanta
