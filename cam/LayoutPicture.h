#pragma once
#include <string>
#include <vector>

#include "cam/Layout.h"
#include "cam/ReliefPicture.h"

namespace grovanta {

// Marks a picture of the front's page (`pixelsPerUnit`, rows from the top,
// its first pixel at column `left` and row `top` of the page's grid) with the
// layout: what lies outside every panel faded (the gaps and the borders are
// not wood of any panel), each panel's outline and its name in its upper-left
// corner. `pageHeight`, `borderX`, `borderY`: the front's page, in the design
// unit. `outline`: the design's door outline, which each panel takes (in the
// shape its row names, if any): what lies off each door is faded too.
void MarkLayout(RgbImage& picture, const Layout& layout, double pageHeight, double borderX, double borderY,
                double pixelsPerUnit, int left = 0, int top = 0, bool names = true, const PanelOutline* outline = nullptr);

// A panel's pixels in such a picture: columns [X0, X1), rows [Y0, Y1).
struct PanelBox {
    int X0, Y0, X1, Y1;
};
// The layout's panels, in its order, in a picture as MarkLayout takes it.
std::vector<PanelBox> PanelBoxes(const Layout& layout, double pageHeight, double borderX, double borderY,
                                 double pixelsPerUnit, int left = 0, int top = 0);

// Writes text into the picture with its upper-left corner at (x, y), in a
// 5 x 7 pixel font scaled `scale` times, dark on a light box. Letters,
// digits, ' ', '-', '_', '.', ',', ':', 'x', '(' and ')'; others show as a box.
void DrawLabel(RgbImage& picture, const std::string& text, int x, int y, int scale);

} // namespace grovanta
