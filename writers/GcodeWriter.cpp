#include "writers/GcodeWriter.h"

#include <algorithm>
#include <cmath>

#include "base/EachOnItsThread.h"
#include "base/ExtMath.h"
#include "cam/JobPlan.h"
#include "writers/GcodeDialects.h"
#include "base/NumberFormat.h"
#include "base/SafeFile.h"

namespace grovanta {

namespace {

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

GcodeStyle StyleOf(const Pattern& p, const MachiningSettings& m)
{
    return {p.Units, m.Dialect, m.ArcTolerance, ProgramOriginOnPage(p, m), FrameOf(p, m)};
}

GcodePrinter::GcodePrinter(const GcodeStyle& style, const std::vector<std::string>& comments, TextSink out)
    : FStyle(style), FDecimals(FactsOf(style.Units).ProgramDecimals), FOut(std::move(out))
{
    // Handed on a megabyte at a time: room for that and one more line, so
    // the text never grows by doubling (a program per layer at once).
    FText.reserve(kFlushAt + 256);
    const GcodeDialectRow& d = DialectOf(style.Dialect);
    for (const std::string& c : comments) FText += "(" + Ascii(c) + ")\n";
    if (*d.Note) FText += std::string("(") + d.Note + ")\n";
    if (*d.Reset) FText += std::string(d.Reset) + "\n";
    FText += style.Units == Unit::Millimetre ? "G21\n" : "G20\n";
    FText += "G90 G94 G17\n";
    FText += "G91.1\n";
    if (d.Blending) {
        FText += "G64 P";
        AppendDecimal(FText, style.ArcTolerance > 0 ? style.ArcTolerance : FactsOf(style.Units).ArcTolerance,
                      FDecimals);
        FText += '\n';
    }
}

void GcodePrinter::Word(char letter, double v, int decimals)
{
    FText += ' ';
    FText += letter;
    AppendDecimal(FText, v, decimals);
}

void GcodePrinter::Line(const char* code, double x, double y, double z, double feed)
{
    FText += code;
    if (x != FX || y != FY) {
        Word('X', x, FDecimals);
        Word('Y', y, FDecimals);
    }
    if (z != FZ) Word('Z', z, FDecimals);
    if (feed > 0 && feed != FF) {
        Word('F', feed, 1);
        FF = feed;
    }
    FText += '\n';
    FX = x, FY = y, FZ = z;
}

void GcodePrinter::PrintRun()
{
    if (FRun.size() < 2) return;
    const double unit = FDecimals == 3 ? 0.001 : 0.00001;
    // Room for the rounding of the written ends and centres, and for the
    // two radii that rounding leaves apart by up to a unit (controllers
    // then spiral from one to the other).
    const double tolerance = FStyle.ArcTolerance - 2.5 * unit;
    // LinuxCNC and GRBL refuse an arc whose radii differ by more than
    // 0.1 %: from this radius on, a unit is less than that.
    const double minRadius = 2000 * unit, maxRadius = std::max(minRadius, 1e5 * FStyle.ArcTolerance);
    const std::vector<RunPiece> pieces = FitRun(FRun, std::max(0.0, tolerance), minRadius, maxRadius);
    size_t from = 0;
    for (const RunPiece& piece : pieces) {
        const RunPoint& e = FRun[piece.End];
        bool arc = piece.Arc;
        double i = 0, j = 0;
        if (arc) {
            // The written centre nearest to being as far from the written
            // start as from the written end.
            const double sx = Rounded(FX, unit), sy = Rounded(FY, unit);
            const double ex = Rounded(e.X, unit), ey = Rounded(e.Y, unit);
            const double i0 = Rounded(piece.CX - sx, unit), j0 = Rounded(piece.CY - sy, unit);
            double apart = 1e300;
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    const double ci = i0 + di * unit, cj = j0 + dj * unit;
                    const double d = std::abs(ExtHypot(ci, cj) - ExtHypot(sx + ci - ex, sy + cj - ey));
                    if (d < apart - 1e-12) apart = d, i = ci, j = cj;
                }
            arc = apart <= unit;
        }
        if (!arc) {
            // Straight, or an arc that rounding spoiled: its segments as planned.
            for (size_t k = piece.Arc ? from + 1 : piece.End; k <= piece.End; ++k)
                Line("G1", FRun[k].X, FRun[k].Y, FRun[k].Z, FRunFeed);
        } else {
            FText += piece.Clockwise ? "G2" : "G3";
            Word('X', e.X, FDecimals);
            Word('Y', e.Y, FDecimals);
            Word('I', i, FDecimals);
            Word('J', j, FDecimals);
            if (FRunFeed != FF) {
                Word('F', FRunFeed, 1);
                FF = FRunFeed;
            }
            FText += '\n';
            FX = e.X, FY = e.Y;
        }
        from = piece.End;
        Flush(kFlushAt);
    }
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
            if (!FRun.empty() && (m.Feed != FRunFeed || FRun.size() >= kLongestRun)) PrintRun();
            if (FRun.empty()) FRun.push_back({FX, FY, FZ.value_or(m.Z)});
            FRunFeed = m.Feed;
            const RunPoint& last = FRun.back();
            if (m.X != last.X || m.Y != last.Y || m.Z != last.Z) FRun.push_back({m.X, m.Y, m.Z});
            continue;
        }
        PrintRun();
        FRun.clear();
        switch (m.Kind) {
        case MoveKind::SpindleOn:
            FText += "S" + std::to_string(std::lround(m.Feed)) + " M3\n";
            continue;
        case MoveKind::Dwell:
            FText += "G4 P";
            AppendDecimal(FText, m.Feed, 1); // seconds
            FText += '\n';
            continue;
        case MoveKind::SpindleOff:
            FText += "M5\n";
            continue;
        case MoveKind::Rapid:
        case MoveKind::Feed: break;
        }
        Line("G0", m.X, m.Y, m.Z, 0);
        Flush(kFlushAt);
    }
    return !FFailed;
}

bool GcodePrinter::Flush(size_t atLeast)
{
    if (FFailed || FText.size() < atLeast) return !FFailed;
    FFailed = !FOut(FText);
    FText.clear();
    return !FFailed;
}

void GcodePrinter::Comment(const std::string& text)
{
    PrintRun();
    FRun.clear();
    FText += "(" + Ascii(text) + ")\n";
}

bool GcodePrinter::Finish()
{
    PrintRun();
    FRun.clear();
    if (!FFailed) FText += "M30\n";
    return Flush(0);
}

std::string GcodeText(const LayerToolpath& program)
{
    std::string text;
    GcodePrinter out({program.Units, program.Dialect, program.ArcTolerance, program.Origin, program.Frame},
                     program.Comments,
                     [&](const std::string& t) { return text += t, true; });
    out.Print(program.Moves.data(), program.Moves.size());
    out.Finish();
    return text;
}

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
    std::vector<char> written(n, 0);
    // The layers' programs are independent: one thread each.
    EachOnItsThread(n, plan.Threads(), [&](size_t i) {
        const PlannedProgram* program = plan.ProgramOf(files[i].File->Job ? kAllLayers : files[i].File->Layer);
        if (program == nullptr) return;
        SafeFileWriter* const target = targets[i];
        const size_t k = size_t(program - plan.Programs.data());
        GcodePrinter printer(StyleOf(pattern, m), plan.Header(k),
                             [target](const std::string& t) { return target->Write(t.data(), t.size()); });
        const bool ok =
            plan.Stream(k,
                        [&](const Move* moves, size_t count) { return printer.Print(moves, count); },
                        [&](const std::string& text) { printer.Comment(text); });
        written[i] = ok && printer.Finish();
    });
    for (size_t i = 0; i < n; ++i)
        if (!written[i]) {
            for (size_t k = i; k < n; ++k) targets[k]->Abandon();
            return i;
        }
    return n;
}

} // namespace grovanta
