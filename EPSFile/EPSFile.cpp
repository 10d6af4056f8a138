/*
 * Builds an EPS document in memory and writes it to disk on request. Drawing calls become short
 * tokens that gather in FPending up to 80 characters. Whole-line calls go through AddLine, which
 * first flushes the gathered tokens, so operators stay in the order in which they were called.
 * Finished lines are copied into blocks of 1 MiB, taken from a pool that the documents of the
 * process share. A path needs NewPath, then its moves and lines, then EndPath; SaveToFile closes
 * one that is still open.
 */
#include "EPSFile.h"

#include <cstring>
#include <mutex>

#include "NumberFormat.h"
#include "SafeFile.h"

namespace {

constexpr size_t kMaxLine = 80;

// Blocks of documents that were destroyed, kept for the next draw: a redraw
// then writes into memory that is already mapped instead of faulting in
// fresh pages. Only a few are kept, so a large draw gives its memory back.
struct BlockPool {
    std::mutex lock;
    std::vector<std::unique_ptr<char[]>> free;
    static constexpr size_t kKeep = 8;
};

// The pool is created on first use, and C++ makes that creation safe when two threads arrive
// together.
BlockPool& Pool()
{
    static BlockPool pool;
    return pool;
}

} // namespace

// Numbers in documents always carry a point, whatever the user's locale.
std::string TEPSFile::FormatCoord(long double v) { return " " + FormatFixed(v, 3, 5, '.') + " "; }
std::string TEPSFile::FormatScale(long double v) { return " " + FormatFixed(v, 9, 5, '.') + " "; }
std::string TEPSFile::FormatInt(int v) { return " " + ::FormatInt(v, 5) + " "; }

TEPSFile::TEPSFile(long double left, long double bottom, long double right, long double top,
                   long double xScale, long double yScale)
{
    FPending.reserve(2 * kMaxLine);
    FToken.reserve(2 * kMaxLine);
    AddLine("%!PS-Adobe-3.0 EPSF-3.0");
    AddLine("%%Creator: Zanthrop");
    // The bounding box is in points, so the limits are multiplied by the scale here. The clip
    // rectangle further down follows the scale operator and takes unscaled units, as x, y, width
    // and height: left 10 and right 110 give a width of 100.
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
    // RJ and CJ take a string from the stack and move back by its width or half of it: for a
    // string 30 wide, by 30 or 15. They consume the string, so it must be on the stack again for
    // the show that follows.
    AddLine("/RJ {stringwidth pop neg 0 RM} def");
    AddLine("/CJ {stringwidth pop 2 div neg 0 RM} def");
    AddLine(FormatCoord(left) + FormatCoord(bottom) + FormatCoord(right - left) + FormatCoord(top - bottom) +
            "rectclip ");
}

TEPSFile::~TEPSFile()
{
    BlockPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    for (auto& b : FBlocks) {
        // Once the pool holds 8 blocks, the rest stay in FBlocks and are freed with it.
        if (pool.free.size() >= BlockPool::kKeep) break;
        pool.free.push_back(std::move(b));
    }
}

void TEPSFile::Store(const char* text, size_t n)
{
    while (n > 0) {
        if (FBlocks.empty() || FLastUsed == kBlockSize) {
            std::unique_ptr<char[]> block;
            {
                BlockPool& pool = Pool();
                std::lock_guard<std::mutex> guard(pool.lock);
                if (!pool.free.empty()) {
                    block = std::move(pool.free.back());
                    pool.free.pop_back();
                }
            }
            // Allocated after the lock is released, so other documents do not wait for it. A
            // pooled block still holds old text; FLastUsed marks how much of the last block
            // belongs to this document.
            if (!block) block.reset(new char[kBlockSize]);
            FBlocks.push_back(std::move(block));
            FLastUsed = 0;
        }
        // Text may be split anywhere, even between CR and LF: with 10 bytes left in the block, 25
        // bytes go in as 10 and then 15 in a new block.
        const size_t take = n < kBlockSize - FLastUsed ? n : kBlockSize - FLastUsed;
        std::memcpy(FBlocks.back().get() + FLastUsed, text, take);
        FLastUsed += take;
        FSize += take;
        text += take;
        n -= take;
    }
}

void TEPSFile::StoreLine(const char* text, size_t n)
{
    Store(text, n);
    Store("\r\n", 2);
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
    // Tokens are never split. With 70 characters pending, a token of 10 still fits and one of 11
    // starts a new line; a single token longer than 80 gets a long line of its own.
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
    if (!FPathOpen) return;
    if (close) AddLine("closepath");
    AddLine("stroke");
    FPathOpen = false;
}

void TEPSFile::AppendCoord(long double v)
{
    char buf[160];
    buf[0] = ' ';
    // The number is written from the second byte on and two bytes are held back, which leaves room
    // for a space on either side. Those spaces keep neighbouring numbers and operators apart when
    // tokens are joined. A result of 0 means that nothing was written, and the string version
    // takes over.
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
    // Tokens still pending are not in the blocks yet, and ForEachBlock would miss them.
    FlushLine();
    if (FPathOpen) EndPath(true);
    SafeFileWriter out;
    bool ok = out.Open(fileName) &&
              ForEachBlock([&](const char* data, size_t n) { return out.Write(data, n); }) && out.Commit();
    if (!ok && error != nullptr) *error = out.Error();
    return ok;
}

void TEPSFile::AppendFinishedFrom(const TEPSFile& src, size_t from)
{
    FlushLine();
    while (from < src.FSize) {
        const size_t block = from / kBlockSize, at = from % kBlockSize;
        // Every block but the last is full, so a byte offset maps straight to a block: byte
        // 1,048,586 is byte 10 of block 1. The last one ends at FLastUsed.
        const size_t used = block + 1 == src.FBlocks.size() ? src.FLastUsed : kBlockSize;
        Store(src.FBlocks[block].get() + at, used - at);
        from += used - at;
    }
}

std::vector<std::string> TEPSFile::Lines() const
{
    std::string all;
    all.reserve(FSize);
    ForEachBlock([&](const char* data, size_t n) {
        all.append(data, n);
        return true;
    });
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find("\r\n", start);
        lines.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}
