#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "base/Status.h"

namespace grovanta {

// An Encapsulated PostScript document built in memory one line at a time.
// Finished lines are kept as one text, each line followed by CR LF, so
// saving is a straight copy. Whole patterns are not kept here: the writer of
// a pattern formats one groove at a time and streams it to the file.
class EpsDocument {
public:
    // The 14 header lines: bounding box, scale to points, line style,
    // procedure definitions and the clip rectangle.
    EpsDocument(long double left, long double bottom, long double right, long double top,
             long double xScale, long double yScale);
    virtual ~EpsDocument();
    EpsDocument(const EpsDocument&) = delete;
    EpsDocument& operator=(const EpsDocument&) = delete;

    void Comment(const std::string& text);
    void NewPath();
    void EndPath(bool close);
    void MoveTo(long double x, long double y);
    void MoveToInt(int x, int y);
    void LineTo(long double x, long double y);
    void RLineTo(long double dx, long double dy);
    void Arc(long double cx, long double cy, long double radius, long double startAngle,
             long double endAngle);
    void AddLine(const std::string& text);
    void AppendToken(const std::string& token);
    void FlushLine();

    // Flushes, closes an open path, then writes every line with CR LF
    // through a temporary file.
    Status SaveToFile(const std::string& fileName);

    // Test and tool access: the finished lines, the pending line, the size.
    std::vector<std::string> Lines() const;
    const std::string& PendingLine() const { return FPending; }
    bool PathOpen() const { return FPathOpen; }
    // The finished text (pending line not included).
    const std::string& Text() const { return FText; }
    // Forgets every line, the pending one included, for reuse.
    void Clear();

    static std::string FormatCoord(long double v);
    static std::string FormatScale(long double v);
    static std::string FormatInt(int v);

private:
    void StoreLine(const char* text, size_t n);
    void AppendCoord(long double v);
    void PointToken(long double x, long double y, const char* op);

    bool FPathOpen = false;
    std::string FText; // the finished lines, each ended by CR LF
    std::string FPending;
    std::string FToken; // reused while building a token
};

} // namespace grovanta
