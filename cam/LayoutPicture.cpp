/*
 * Draws a panel layout over an existing picture: fading, outlines and name labels. PanelBoxes
 * converts design units, counted upwards, into pixel boxes counted downwards, and the other steps
 * of MarkLayout work from those boxes in layout order. The fading comes first and the ink after
 * it, so lines and names stay at full strength. All drawing ends in Blend, which ignores pixels
 * outside the picture, so a box may lie partly or wholly off it. Marking the same picture twice
 * would fade it twice.
 */
#include "cam/LayoutPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace grovanta {

namespace {

// A 5 x 7 font: seven rows a glyph, the leftmost pixel the row's bit 4.
struct Glyph {
    char C;
    uint8_t Rows[7];
};

constexpr Glyph kGlyphs[] = {
    {' ', {0, 0, 0, 0, 0, 0, 0}},
    {'-', {0, 0, 0, 0x1F, 0, 0, 0}},
    {'_', {0, 0, 0, 0, 0, 0, 0x1F}},
    {'.', {0, 0, 0, 0, 0, 0x0C, 0x0C}},
    {',', {0, 0, 0, 0, 0x0C, 0x04, 0x08}},
    {':', {0, 0x0C, 0x0C, 0, 0x0C, 0x0C, 0}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'a', {0, 0, 0x0E, 0x01, 0x0F, 0x11, 0x0F}},
    {'b', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x1E}},
    {'c', {0, 0, 0x0E, 0x10, 0x10, 0x11, 0x0E}},
    {'d', {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}},
    {'e', {0, 0, 0x0E, 0x11, 0x1F, 0x10, 0x0E}},
    {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}},
    {'g', {0, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
    {'h', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'i', {0x04, 0, 0x0C, 0x04, 0x04, 0x04, 0x0E}},
    {'j', {0x02, 0, 0x06, 0x02, 0x02, 0x12, 0x0C}},
    {'k', {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12}},
    {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'m', {0, 0, 0x1A, 0x15, 0x15, 0x11, 0x11}},
    {'n', {0, 0, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'o', {0, 0, 0x0E, 0x11, 0x11, 0x11, 0x0E}},
    {'p', {0, 0, 0x1E, 0x11, 0x1E, 0x10, 0x10}},
    {'q', {0, 0, 0x0D, 0x13, 0x0F, 0x01, 0x01}},
    {'r', {0, 0, 0x16, 0x19, 0x10, 0x10, 0x10}},
    {'s', {0, 0, 0x0E, 0x10, 0x0E, 0x01, 0x1E}},
    {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}},
    {'u', {0, 0, 0x11, 0x11, 0x11, 0x13, 0x0D}},
    {'v', {0, 0, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'w', {0, 0, 0x11, 0x11, 0x15, 0x15, 0x0A}},
    {'x', {0, 0, 0x11, 0x0A, 0x04, 0x0A, 0x11}},
    {'y', {0, 0, 0x11, 0x11, 0x0F, 0x01, 0x0E}},
    {'z', {0, 0, 0x1F, 0x02, 0x04, 0x08, 0x1F}},
};

// Kept out of the table, so GlyphOf returns it for a '?' as for other characters without a glyph.
constexpr Glyph kUnknown = {'?', {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F}};

// A plain search through the table; the reference stays valid because both sources are constants.
const Glyph& GlyphOf(char c)
{
    for (const Glyph& g : kGlyphs)
        if (g.C == c) return g;
    return kUnknown;
}

// `keep` is the share of the old colour that stays, from 0 to 1. A channel at 200 blended with 235
// at keep 0.35 becomes 70 + 152.75, rounded to 223.
void Blend(RgbImage& p, int x, int y, const uint8_t rgb[3], double keep)
{
    if (x < 0 || y < 0 || x >= p.Width || y >= p.Height) return;
    // Rows follow each other without padding, three bytes a pixel. The casts come before the
    // product so that a large picture does not overflow int.
    uint8_t* px = &p.Rgb[(size_t(y) * size_t(p.Width) + size_t(x)) * 3];
    for (int k = 0; k < 3; ++k) px[k] = uint8_t(std::lround(px[k] * keep + rgb[k] * (1 - keep)));
}

// Covers columns [x0, x1) and rows [y0, y1); a reversed or empty range draws nothing. The range is
// cut to the picture before looping, so a box far larger than the picture costs no extra time. The
// default keep of 0 paints over what was there.
void Fill(RgbImage& p, int x0, int y0, int x1, int y1, const uint8_t rgb[3], double keep = 0)
{
    for (int y = std::max(0, y0); y < std::min(p.Height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(p.Width, x1); ++x) Blend(p, x, y, rgb, keep);
}

constexpr uint8_t kInk[3] = {30, 40, 90};
constexpr uint8_t kPaper[3] = {250, 250, 245};
constexpr uint8_t kFade[3] = {235, 235, 235};

} // namespace

void DrawLabel(RgbImage& picture, const std::string& text, int x, int y, int scale)
{
    // A character takes five columns and one of space, hence 6.
    const int pad = scale * 2, advance = 6 * scale;
    // The last character needs no space after it, so one scale is taken off. Five characters at
    // scale 2 give a box 8 + 60 - 2 = 66 wide and 8 + 14 = 22 high. The 0.15 lets a little of the
    // picture show through.
    Fill(picture, x, y, x + pad * 2 + advance * int(text.size()) - scale, y + pad * 2 + 7 * scale, kPaper, 0.15);
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph& g = GlyphOf(text[i]);
        const int gx = x + pad + advance * int(i), gy = y + pad;
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if (g.Rows[r] & (0x10 >> c)) Fill(picture, gx + c * scale, gy + r * scale, gx + (c + 1) * scale,
                                                 gy + (r + 1) * scale, kInk);
    }
}

std::vector<PanelBox> PanelBoxes(const Layout& layout, double pageHeight, double borderX, double borderY,
                                 double ppu, int left, int top)
{
    const LayoutFront front = FrontOf(layout);
    std::vector<PanelBox> boxes;
    for (const LayoutPanel& p : layout.Panels) {
        // The panel's lower-left corner on the front's page, borders included.
        const double px = borderX + (p.X - front.X), py = borderY + (p.Y - front.Y);
        // Each edge is rounded from its own page position, not from a rounded size, so panels that
        // meet share a pixel boundary. `left` and `top` come off after rounding, which keeps a
        // partial picture on the whole page's grid. With pageHeight 720, borderY 10, a panel 700
        // high at the bottom and ppu 2, the rows run from 20 to 1420.
        boxes.push_back({int(std::lround(px * ppu)) - left, int(std::lround((pageHeight - py - p.Height) * ppu)) - top,
                         int(std::lround((px + p.Width) * ppu)) - left, int(std::lround((pageHeight - py) * ppu)) - top});
    }
    return boxes;
}

void MarkLayout(RgbImage& picture, const Layout& layout, double pageHeight, double borderX, double borderY,
                double ppu, int left, int top, bool names, const PanelOutline* outline)
{
    using Box = PanelBox;
    const std::vector<Box> boxes = PanelBoxes(layout, pageHeight, borderX, borderY, ppu, left, top);
    // Fades only pixels in no box; those inside a box are left to the door pass below, so the two
    // do not add up.
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) {
            const bool onPanel = std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
                return x >= b.X0 && x < b.X1 && y >= b.Y0 && y < b.Y1;
            });
            if (!onPanel) Blend(picture, x, y, kFade, 0.35);
        }
    // Each shaped door: its box faded off the outline, row by row between
    // the outline's crossings.
    std::vector<double> xs;
    // A null outline ends the loop before its first turn.
    for (size_t i = 0; outline != nullptr && i < boxes.size(); ++i) {
        const LayoutPanel& panel = layout.Panels[i];
        const PanelOutline own = OutlineOfPanel(*outline, panel);
        // A rectangle fills its box, leaving nothing to fade.
        if (own.Shape == OutlineShape::Rectangle) continue;
        const Box& b = boxes[i];
        // 0.5 / ppu is half a pixel in design units.
        const Outline door = OutlinesOf(own, panel.Width, panel.Height, 0.5 / ppu).Door;
        if (door.size() < 3) continue;
        // b.Y1 and y both count from the picture's top, so `top` cancels out in v, as `left` does
        // in u.
        const double bottom = double(b.Y1) / ppu; // the panel's lower edge, down the picture
        for (int y = std::max(0, b.Y0); y < std::min(picture.Height, b.Y1); ++y) {
            // Measured at the pixel's centre: with ppu 2 and b.Y1 1420, row 1419 lies 710 - 709.75
            // = 0.25 above the edge.
            const double v = bottom - (y + 0.5) / ppu; // up from the panel's lower edge
            // One buffer serves all rows, so the last row's crossings must go first.
            xs.clear();
            AddCrossings(door, v, xs);
            // upper_bound below needs them in ascending order.
            std::sort(xs.begin(), xs.end());
            for (int x = std::max(0, b.X0); x < std::min(picture.Width, b.X1); ++x) {
                const double u = (x + 0.5 - b.X0) / ppu;
                // Counts the crossings at or left of the pixel's centre; an even count is outside.
                // With crossings at 10 and 50, u = 5 has none and fades, 30 has one and stays, 60
                // has two and fades.
                if ((std::upper_bound(xs.begin(), xs.end(), u) - xs.begin()) % 2 == 0) Blend(picture, x, y, kFade, 0.35);
            }
        }
    }
    // Outlines a little thicker on larger pictures; names a third of the
    // smallest panel's width at most.
    const int line = std::max(1, int(std::lround(std::max(picture.Width, picture.Height) / 1500.0)));
    // The line width grows with the longer side: 1 up to 2249 pixels, 2 from 2250. Lines run
    // inside the box, so panels that meet show one line each, side by side.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        Fill(picture, b.X0, b.Y0, b.X1, b.Y0 + line, kInk);
        Fill(picture, b.X0, b.Y1 - line, b.X1, b.Y1, kInk);
        Fill(picture, b.X0, b.Y0, b.X0 + line, b.Y1, kInk);
        Fill(picture, b.X1 - line, b.Y0, b.X1, b.Y1, kInk);
        if (!names) continue;
        const std::string& name = layout.Panels[i].Name;
        const int room = b.X1 - b.X0 - 4 * line;
        // Starts at twice the line width and shrinks until the label fits the panel's own width.
        // Ten characters need 64 pixels a step: with room for 200, scale 4 (256) drops to 3 (192).
        // At scale 1 the name is drawn even if it is too wide.
        int scale = std::max(1, line * 2);
        while (scale > 1 && (6 * int(name.size()) + 4) * scale > room) --scale;
        DrawLabel(picture, name, b.X0 + 2 * line, b.Y0 + 2 * line, scale);
    }
}

} // namespace grovanta
