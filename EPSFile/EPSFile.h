#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// An Encapsulated PostScript document built in memory one line at a time.
// Finished lines live in one growing buffer of fixed-size blocks (each line
// already followed by CR LF), so saving is a straight copy and a large
// document never needs a second copy of itself to grow.
class TEPSFile {
public:
    // The 14 header lines: bounding box, scale to points, line style,
    // procedure definitions and the clip rectangle.
    TEPSFile(long double left, long double bottom, long double right, long double top,
             long double xScale, long double yScale);
    virtual ~TEPSFile();
    TEPSFile(const TEPSFile&) = delete;
    TEPSFile& operator=(const TEPSFile&) = delete;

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
    // through a temporary file. Returns false with *error set on failure.
    bool SaveToFile(const std::string& fileName, std::string* error = nullptr);

    // Appends the finished text that src holds from byte `from` on, as if
    // the same operations had been made here. Both documents must be at a
    // line boundary with no path open.
    void AppendFinishedFrom(const TEPSFile& src, size_t from);

    // Test and tool access: the finished lines, the pending line, the size.
    std::vector<std::string> Lines() const;
    const std::string& PendingLine() const { return FPending; }
    bool PathOpen() const { return FPathOpen; }
    size_t ByteSize() const { return FSize; }
    // Calls sink(data, size) for each stored block in order.
    template <class Sink> bool ForEachBlock(Sink&& sink) const
    {
        for (size_t i = 0; i < FBlocks.size(); ++i) {
            const size_t n = i + 1 == FBlocks.size() ? FLastUsed : kBlockSize;
            if (n != 0 && !sink(FBlocks[i].get(), n)) return false;
        }
        return true;
    }

    static std::string FormatCoord(long double v);
    static std::string FormatScale(long double v);
    static std::string FormatInt(int v);

private:
    static constexpr size_t kBlockSize = 1 << 20;
    void Store(const char* text, size_t n);
    void StoreLine(const char* text, size_t n);
    void AppendCoord(long double v);
    void PointToken(long double x, long double y, const char* op);

    bool FPathOpen = false;
    std::vector<std::unique_ptr<char[]>> FBlocks; // FLines
    size_t FLastUsed = 0;
    size_t FSize = 0;
    std::string FPending;
    std::string FToken; // reused while building a token
};
