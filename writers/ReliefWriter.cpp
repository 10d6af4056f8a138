#include "writers/ReliefWriter.h"

#include <png.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "base/NumberFormat.h"
#include "Version.h"

namespace grovanta {

namespace {


struct PngTarget {
    const std::function<bool(const void*, size_t)>& Put;
    bool Failed;
};

void PutBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* t = static_cast<PngTarget*>(png_get_io_ptr(png));
    if (!t->Put(data, size)) {
        t->Failed = true;
        png_error(png, "write failed"); // the writer holds the reason
    }
}

// Passed in place of a null pointer, for which libpng would install its own flush, and that takes
// the io pointer for a FILE.
void NoFlush(png_structp) {}

// libpng's own handlers print to standard error: the writer's error says
// what failed, once, in the program's words.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// What a PNG file holds besides its rows.
struct PngHeader {
    int Width, Height, BitDepth, ColourType;
    double PixelsPerMetre;
    const png_text* Texts;
    int TextCount;
};

// Fills the row buffer with row r.
using RowMaker = void (*)(const void* source, int r, png_bytep row);

// libpng reports errors by a long jump: nothing in this frame needs
// destroying but what libpng made.
bool EncodePng(const PngHeader& h, RowMaker makeRow, const void* source, png_bytep row,
               const std::function<bool(const void*, size_t)>& out)
{
    PngTarget target{out, false};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &target, PutBytes, NoFlush);
    png_set_IHDR(png, info, png_uint_32(h.Width), png_uint_32(h.Height), h.BitDepth, h.ColourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const auto ppm = png_uint_32(std::lround(h.PixelsPerMetre));
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_set_text(png, info, const_cast<png_text*>(h.Texts), h.TextCount);
    png_write_info(png, info);
    for (int r = 0; r < h.Height; ++r) {
        makeRow(source, r, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return !target.Failed;
}

// (The value must outlive the text: libpng keeps the pointer until it writes.)
png_text Text(const char* key, const std::string& value)
{
    png_text t{};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = const_cast<char*>(key);
    t.text = const_cast<char*>(value.c_str());
    t.text_length = value.size();
    return t;
}

// Pixels per unit times units per metre: 10 pixels a unit, with 1000 units to the metre, give
// 10000.
double PerMetre(double pixelsPerUnit, Unit unit) { return pixelsPerUnit * FactsOf(unit).PerMetre; }

const std::string kSoftware = "Grovanta " GROVANTA_VERSION;

struct HeightRows {
    const HeightMap* Map;
    float PerDepth; // 65535 per unit of depth
};

} // namespace

bool EncodeShadedPng(const RgbImage& picture, double pixelsPerUnit, Unit unit,
                     const std::function<bool(const void*, size_t)>& out)
{
    const std::string title = "The carved panel, shaded"; // (named: see Text)
    const png_text texts[] = {Text("Title", title), Text("Software", kSoftware)};
    const PngHeader h{picture.Width, picture.Height, 8, PNG_COLOR_TYPE_RGB, PerMetre(pixelsPerUnit, unit),
                      texts, 2};
    auto rows = [](const void* source, int r, png_bytep row) {
        const auto* p = static_cast<const RgbImage*>(source);
        const size_t bytes = size_t(p->Width) * 3;
        std::memcpy(row, p->Rgb.data() + size_t(r) * bytes, bytes);
    };
    std::vector<png_byte> row(size_t(picture.Width) * 3);
    return EncodePng(h, rows, &picture, row.data(), out);
}

bool WriteShadedPng(const RgbImage& picture, double pixelsPerUnit, Unit unit, SafeFileWriter& out)
{
    return EncodeShadedPng(picture, pixelsPerUnit, unit, [&out](const void* d, size_t n) { return out.Write(d, n); });
}

bool WriteHeightPng(const HeightMap& map, Unit units, int bits, SafeFileWriter& out)
{
    const double deepest = DeepestCut(map);
    const std::string unit = FactsOf(units).Symbol, title = "The carved panel's height";
    const int digits = FactsOf(units).CommentDecimals;
    const std::string depth = FormatFixed(deepest, digits), pixel = FormatFixed(1 / map.PixelsPerUnit, digits + 2);
    const long top = bits == 8 ? 255 : 65535;
    const std::string comment = "Height map of the carved panel: " + std::to_string(top) + " is the panel's top (0 " +
                                unit + "), 0 is " + depth + " " + unit + " below it, evenly between; a pixel is " +
                                pixel + " " + unit + " square.";
    const png_text texts[] = {Text("Title", title), Text("Software", kSoftware),
                              Text("Comment", comment), Text("Deepest cut", depth), Text("Height unit", unit),
                              Text("Pixel size", pixel)};
    const PngHeader h{map.Width, map.Height, bits, PNG_COLOR_TYPE_GRAY, PerMetre(map.PixelsPerUnit, units), texts,
                      6};
    const HeightRows source{&map, deepest > 0 ? float(double(top) / deepest) : 0.0f};
    auto rows16 = [](const void* from, int r, png_bytep row) {
        const auto* s = static_cast<const HeightRows*>(from);
        const float* z = &s->Map->Z[size_t(r) * size_t(s->Map->Width)];
        for (int c = 0; c < s->Map->Width; ++c) {
            // Samples are big-endian in the file.
            const long v = std::lround(std::max(0.0f, 65535 + z[c] * s->PerDepth));
            row[2 * c] = png_byte(v >> 8);
            row[2 * c + 1] = png_byte(v & 0xff);
        }
    };
    auto rows8 = [](const void* from, int r, png_bytep row) {
        const auto* s = static_cast<const HeightRows*>(from);
        const float* z = &s->Map->Z[size_t(r) * size_t(s->Map->Width)];
        for (int c = 0; c < s->Map->Width; ++c) row[c] = png_byte(std::lround(std::max(0.0f, 255 + z[c] * s->PerDepth)));
    };
    std::vector<png_byte> row(size_t(map.Width) * (bits == 8 ? 1 : 2));
    const std::function<bool(const void*, size_t)> put = [&out](const void* d, size_t n) { return out.Write(d, n); };
    return bits == 8 ? EncodePng(h, rows8, &source, row.data(), put) : EncodePng(h, rows16, &source, row.data(), put);
}

size_t WriteReliefFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n)
{
    const Pattern& p = in.Drawn.Grooves;
    if (in.Relief == nullptr) {
        for (size_t k = 0; k < n; ++k) targets[k]->Refuse("Not written: the carved panel was not made");
        return 0;
    }
    const double ppu = ReliefPixelsPerUnit(p);
    HeightMap turned;
    if (in.Document.Machining.Upright) turned = TurnQuarter(*in.Relief); // in the panel's frame
    const HeightMap& map = in.Document.Machining.Upright ? turned : *in.Relief;
    for (size_t i = 0; i < n; ++i) {
        const std::string_view suffix = files[i].File->Suffix;
        bool ok;
        if (suffix == "_Relief.png") {
            RgbImage shaded = ShadedRelief(map, ReliefMaterial::Wood, DeepestCut(map));
            ShowDoor(shaded, p, in.Document.Machining, map);
            ok = WriteShadedPng(shaded, ppu, p.Units, *targets[i]);
        } else {
            ok = WriteHeightPng(map, p.Units, suffix == "_Height8.png" ? 8 : 16, *targets[i]);
        }
        if (!ok) {
            // libpng fails by itself only when its memory runs out.
            if (targets[i]->Error().empty()) throw std::bad_alloc();
            for (size_t k = i; k < n; ++k) targets[k]->Abandon();
            return i;
        }
    }
    return n;
}

} // namespace grovanta
