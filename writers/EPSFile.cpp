/*
 * Builds an EPS drawing in memory and saves it in one go. Drawing calls make short tokens that
 * gather in FPending, while whole lines go straight to FText; AddLine flushes the pending tokens
 * first, so the output keeps the order of the calls. The constructor writes the prologue, and a
 * path runs from NewPath through moves and lines to EndPath, which strokes it.
 */
#include "EPSFile.h"

#include <cstring>

#include "NumberFormat.h"
#include "SafeFile.h"

namespace {

constexpr size_t kMaxLine = 80;

} // namespace

// Numbers in documents always carry a point, whatever the user's locale.
std::string TEPSFile::FormatCoord(long double v) { return " " + FormatFixed(v, 3, 5, '.') + " "; }
std::string TEPSFile::FormatScale(long double v) { return " " + FormatFixed(v, 9, 5, '.') + " "; }
// The leading :: is needed because the member of the same name hides the free function.
std::string TEPSFile::FormatInt(int v) { return " " + ::FormatInt(v, 5) + " "; }

TEPSFile::TEPSFile(long double left, long double bottom, long double right, long double top,
                   long double xScale, long double yScale)
{
    FPending.reserve(2 * kMaxLine);
    FToken.reserve(2 * kMaxLine);
    AddLine("%!PS-Adobe-3.0 EPSF-3.0");
    AddLine("%%Creator: Zanthrop");
    // The box is stated in unscaled units, so the scale is applied here by hand: a right edge of
    // 100 at scale 2 gives 200. Coordinates after the scale operator are written unscaled.
    AddLine("%%BoundingBox: " + FormatCoord(left * xScale) + " " + FormatCoord(bottom * yScale) + " " +
            FormatCoord(right * xScale) + " " + FormatCoord(top * yScale) + " ");
    AddLine(FormatScale(xScale) + "  " + FormatScale(yScale) + " scale ");
    AddLine("0.6 setlinewidth");
    AddLine("1 setlinecap");
    AddLine("1 setlinejoin");
    AddLine("/L {lineto} def");
    AddLine("/M {moveto} def");
    AddLine("/RL {rlineto} def");
    AddLine("/RM {rmoveto} def");
    // RJ and CJ use up the string on the stack and step back by its full or half width: for a
    // width of 30, by 30 or 15.
    AddLine("/RJ {stringwidth pop neg 0 RM} def");
    AddLine("/CJ {stringwidth pop 2 div neg 0 RM} def");
    // rectclip takes a corner, a width and a height, hence the differences.
    AddLine(FormatCoord(left) + FormatCoord(bottom) + FormatCoord(right - left) + FormatCoord(top - bottom) +
            "rectclip ");
}

TEPSFile::~TEPSFile() = default;

void TEPSFile::StoreLine(const char* text, size_t n)
{
    FText.append(text, n);
    FText.append("\r\n", 2);
}

// The prologue goes too; only the constructor writes it.
void TEPSFile::Clear()
{
    FText.clear();
    FPending.clear();
    FPathOpen = false;
}

void TEPSFile::FlushLine()
{
    if (FPending.empty()) return;
    StoreLine(FPending.data(), FPending.size());
    FPending.clear();
}

void TEPSFile::AddLine(const std::string& text)
{
    FlushLine();
    StoreLine(text.data(), text.size());
}

void TEPSFile::AppendToken(const std::string& token)
{
    // A token is never split. With 70 characters pending, one of 15 starts a new line; one longer
    // than 80 gets a line to itself.
    if (FPending.size() + token.size() > kMaxLine) FlushLine();
    FPending += token;
}

void TEPSFile::Comment(const std::string& text) { AddLine("%" + text); }

void TEPSFile::NewPath()
{
    AddLine("newpath");
    FPathOpen = true;
}

void TEPSFile::EndPath(bool close)
{
    // Without an open path nothing is written, so a second call adds no stray stroke.
    if (!FPathOpen) return;
    if (close) AddLine("closepath");
    AddLine("stroke");
    FPathOpen = false;
}

void TEPSFile::AppendCoord(long double v)
{
    char buf[160];
    buf[0] = ' ';
    // The size leaves room for a space at each end. A length of 5 fills buf[1] to buf[5], and 7
    // characters are appended.
    size_t n = FormatFixedTo(buf + 1, sizeof buf - 2, v, 3, 5, '.');
    if (n == 0) {
        FToken += FormatCoord(v);
        return;
    }
    buf[n + 1] = ' ';
    FToken.append(buf, n + 2);
}

// One token: two coordinates and the operator.
void TEPSFile::PointToken(long double x, long double y, const char* op)
{
    FToken.clear();
    AppendCoord(x);
    AppendCoord(y);
    FToken += op;
    AppendToken(FToken);
}

void TEPSFile::MoveTo(long double x, long double y) { PointToken(x, y, "M "); }

void TEPSFile::MoveToInt(int x, int y)
{
    AppendToken(FormatInt(x) + FormatInt(y) + "M ");
}

void TEPSFile::LineTo(long double x, long double y) { PointToken(x, y, "L "); }

void TEPSFile::RLineTo(long double dx, long double dy) { PointToken(dx, dy, "RL "); }

void TEPSFile::Arc(long double cx, long double cy, long double radius, long double startAngle,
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

bool TEPSFile::SaveToFile(const std::string& fileName, std::string* error)
{
    FlushLine();
    // A path still open is closed and stroked, which changes the document: further drawing needs a
    // new NewPath.
    if (FPathOpen) EndPath(true);
    SafeFileWriter out;
    bool ok = out.Open(fileName) && out.Write(FText.data(), FText.size()) && out.Commit();
    // The error text is touched only on failure, and the caller may pass null.
    if (!ok && error != nullptr) *error = out.Error();
    return ok;
}

std::vector<std::string> TEPSFile::Lines() const
{
    const std::string& all = FText;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < all.size()) {
        // The search always succeeds, as StoreLine ends each line with this pair. Tokens still
        // pending are not in the result.
        const size_t end = all.find("\r\n", start);
        lines.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}
