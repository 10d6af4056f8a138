/*
 * Collects an EPS drawing as text and writes it to a file on request. Moves, lines and arcs become
 * tokens packed into FPending, and FlushLine passes each filled line to FText through StoreLine.
 * Operators that need their own line use AddLine, which flushes first and so keeps them behind the
 * tokens already given. FPathOpen links NewPath, EndPath and SaveToFile, so that an unfinished
 * path is still stroked on saving.
 */
#include "writers/EpsDocument.h"

#include <cstring>

#include "base/NumberFormat.h"
#include "base/SafeFile.h"

namespace grovanta {

namespace {

constexpr size_t kMaxLine = 80;

} // namespace

// Numbers in documents always carry a point, whatever the user's locale.
std::string EpsDocument::FormatCoord(long double v) { return " " + FormatFixed(v, 3, 5, '.') + " "; }
std::string EpsDocument::FormatScale(long double v) { return " " + FormatFixed(v, 9, 5, '.') + " "; }
// The namespace is spelled out because the one-argument member would otherwise hide the free
// function. The spaces around each number let results be joined without a separator.
std::string EpsDocument::FormatInt(int v) { return " " + grovanta::FormatInt(v, 5) + " "; }

EpsDocument::EpsDocument(long double left, long double bottom, long double right, long double top,
                   long double xScale, long double yScale)
{
    FPending.reserve(2 * kMaxLine);
    FToken.reserve(2 * kMaxLine);
    AddLine("%!PS-Adobe-3.0 EPSF-3.0");
    AddLine("%%Creator: Zanthrop");
    // Corners are multiplied by the scale because this comment is read outside the scaled system:
    // a top of 50 at scale 3 is stated as 150.
    AddLine("%%BoundingBox: " + FormatCoord(left * xScale) + " " + FormatCoord(bottom * yScale) + " " +
            FormatCoord(right * xScale) + " " + FormatCoord(top * yScale) + " ");
    // From here on coordinates are unscaled, and the line width set below is scaled with them.
    AddLine(FormatScale(xScale) + "  " + FormatScale(yScale) + " scale ");
    AddLine("0.6 setlinewidth");
    AddLine("1 setlinecap");
    AddLine("1 setlinejoin");
    AddLine("/L {lineto} def");
    AddLine("/M {moveto} def");
    AddLine("/RL {rlineto} def");
    AddLine("/RM {rmoveto} def");
    // Both helpers need a current point and consume their string, so a copy must be on the stack
    // for the text to be shown afterwards.
    AddLine("/RJ {stringwidth pop neg 0 RM} def");
    AddLine("/CJ {stringwidth pop 2 div neg 0 RM} def");
    AddLine(FormatCoord(left) + FormatCoord(bottom) + FormatCoord(right - left) + FormatCoord(top - bottom) +
            "rectclip ");
}

EpsDocument::~EpsDocument() = default;

void EpsDocument::StoreLine(const char* text, size_t n)
{
    FText.append(text, n);
    // Lines relies on this ending to find where each line stops.
    FText.append("\r\n", 2);
}

void EpsDocument::Clear()
{
    FText.clear();
    FPending.clear();
    FPathOpen = false;
}

void EpsDocument::FlushLine()
{
    // With nothing pending no blank line is added, so AddLine can call this each time.
    if (FPending.empty()) return;
    StoreLine(FPending.data(), FPending.size());
    FPending.clear();
}

void EpsDocument::AddLine(const std::string& text)
{
    FlushLine();
    StoreLine(text.data(), text.size());
}

void EpsDocument::AppendToken(const std::string& token)
{
    // The test comes before the token is added, so a line breaks only between tokens: 75 pending
    // and 5 more still fit in 80, 6 more do not.
    if (FPending.size() + token.size() > kMaxLine) FlushLine();
    FPending += token;
}

void EpsDocument::Comment(const std::string& text) { AddLine("%" + text); }

void EpsDocument::NewPath()
{
    AddLine("newpath");
    FPathOpen = true;
}

void EpsDocument::EndPath(bool close)
{
    if (!FPathOpen) return;
    if (close) AddLine("closepath");
    AddLine("stroke");
    FPathOpen = false;
}

void EpsDocument::AppendCoord(long double v)
{
    char buf[160];
    buf[0] = ' ';
    size_t n = FormatFixedTo(buf + 1, sizeof buf - 2, v, 3, 5, '.');
    // A length of zero means the buffer holds no usable number, so the string version is used
    // instead.
    if (n == 0) {
        FToken += FormatCoord(v);
        return;
    }
    buf[n + 1] = ' ';
    FToken.append(buf, n + 2);
}

// One token: two coordinates and the operator.
void EpsDocument::PointToken(long double x, long double y, const char* op)
{
    // FToken is scratch space shared with Arc and must be emptied before each use.
    FToken.clear();
    AppendCoord(x);
    AppendCoord(y);
    FToken += op;
    AppendToken(FToken);
}

void EpsDocument::MoveTo(long double x, long double y) { PointToken(x, y, "M "); }

void EpsDocument::MoveToInt(int x, int y)
{
    AppendToken(FormatInt(x) + FormatInt(y) + "M ");
}

void EpsDocument::LineTo(long double x, long double y) { PointToken(x, y, "L "); }

void EpsDocument::RLineTo(long double dx, long double dy) { PointToken(dx, dy, "RL "); }

// PostScript takes the angles in degrees and draws counterclockwise, first joining the current
// point, if there is one, to the start of the arc.
void EpsDocument::Arc(long double cx, long double cy, long double radius, long double startAngle,
                   long double endAngle)
{
    FToken.clear();
    AppendCoord(cx);
    AppendCoord(cy);
    AppendCoord(radius);
    AppendCoord(startAngle);
    AppendCoord(endAngle);
    FToken += "arc ";
    AppendToken(FToken);
}

Status EpsDocument::SaveToFile(const std::string& fileName)
{
    // Pending tokens must reach FText before it is written, even when no path is open.
    FlushLine();
    if (FPathOpen) EndPath(true);
    SafeFileWriter out;
    // Each step runs only if the one before succeeded, so a failed write is never committed.
    if (out.Open(fileName) && out.Write(FText.data(), FText.size()) && out.Commit()) return {};
    return Status::Failure(out.Error());
}

std::vector<std::string> EpsDocument::Lines() const
{
    const std::string& all = FText;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find("\r\n", start);
        lines.push_back(all.substr(start, end - start));
        // Skips both characters of the ending. For two lines of one character each, start goes 0,
        // 3, 6 and stops at the size.
        start = end + 2;
    }
    return lines;
}

} // namespace grovanta
