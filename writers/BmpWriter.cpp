#include "writers/BmpWriter.h"

#include "base/SafeFile.h"
#include "cam/PanelOutline.h"
#include "cam/Toolpath.h"

namespace grovanta {

bool WriteRasterBmp(const Raster& r, SafeFileWriter& out)
{
    const uint32_t w = uint32_t(r.Width()), h = uint32_t(r.Height());
    const uint32_t rowBytes = ((w + 31) / 32) * 4;
    const uint64_t imageSize = uint64_t(rowBytes) * h;
    const uint32_t offset = 14 + 40 + 8;
    unsigned char head[62] = {};
    auto put16 = [&](int at, uint32_t v) {
        head[at] = uint8_t(v);
        head[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) head[at + i] = uint8_t(v >> (8 * i));
    };
    head[0] = 'B';
    head[1] = 'M';
    const uint64_t fileSize = offset + imageSize;
    put32(2, fileSize > 0xffffffffu ? 0 : uint32_t(fileSize));
    put32(10, offset);
    put32(14, 40);
    put32(18, w);
    put32(22, h); // positive: rows bottom-up
    put16(26, 1);
    put16(28, 1); // 1 bit per pixel
    put32(34, imageSize > 0xffffffffu ? 0 : uint32_t(imageSize));
    // The previews are drawn at 100 pixels per inch (100 / 25.4 per mm):
    // 3937 pixels per metre, so a program that honours it shows true size.
    put32(38, 3937);
    put32(42, 3937);
    put32(46, 2);
    put32(50, 2);
    // Colour table: index 0 white, index 1 black (a set bit is black).
    head[54] = head[55] = head[56] = 0xff;
    bool ok = out.Write(head, sizeof head);
    const size_t stride = r.StrideBytes();
    const uint8_t pad[8] = {};
    const size_t padBytes = rowBytes > stride ? rowBytes - stride : 0; // at most 4 (rows are 8-byte aligned)
    for (int y = int(h) - 1; ok && y >= 0; --y) {
        const size_t n = rowBytes < stride ? rowBytes : stride;
        ok = out.Write(r.Row(y), n) && (padBytes == 0 || out.Write(pad, padBytes));
    }
    return ok;
}

Status SaveRasterBmp(const Raster& r, const std::string& fileName)
{
    SafeFileWriter out;
    if (out.Open(fileName) && WriteRasterBmp(r, out) && out.Commit()) return {};
    return Status::Failure(out.Error());
}

size_t WriteBmpFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n)
{
    const MachiningSettings& m = in.Document.Machining;
    const bool shaped = Shaped(m.Outline);
    DoorOnPage door;
    if (shaped) door = DoorOnPatternPage(in.Drawn.Grooves, m.Outline, FrameOf(in.Drawn.Grooves, m));
    for (size_t i = 0; i < n; ++i) {
        const Raster& drawn = in.Drawn.Image[files[i].File->Layer];
        // A shaped door's preview: the layer as the door keeps it.
        Raster onDoor;
        if (shaped) {
            if (!onDoor.CopyFrom(drawn)) {
                targets[i]->Refuse("Not written: " + onDoor.Error());
                for (size_t k = i + 1; k < n; ++k) targets[k]->Abandon();
                return i;
            }
            ShowDoorOnPreview(onDoor, in.Drawn.Grooves, door);
        }
        if (!WriteRasterBmp(shaped ? onDoor : drawn, *targets[i])) {
            for (size_t k = i; k < n; ++k) targets[k]->Abandon();
            return i;
        }
    }
    return n;
}

} // namespace grovanta
