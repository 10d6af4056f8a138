#pragma once
#include <string>
#include <vector>

#include "model/Entries.h"
#include "model/FloatEntry.h"
#include "cam/Layout.h"
#include "base/Status.h"

namespace grovanta {

// A panel's values as a person or a file gives them; its outline's key
// (rectangle, rounded, arched, ...), empty for the design's.
struct PanelText {
    std::string Name, Width, Height, X, Y, Outline;
};

// A panel's values taken by the panel fields' rules: sizes from 1 to 3000
// and positions from 0 to 3000 (in the design's unit), shown with three
// decimals, a point or the separator; a value outside its range is refused,
// not clamped. The error names the panel and the value.
Status EnterPanel(const PanelText& text, char decimalSeparator, LayoutPanel& out);

// The entry a panel's size or position (`position`) is taken by: the panel
// fields' three decimals, sizes from their least and positions from 0, both
// to their most.
FloatEntry PanelValueEntry(bool position, char decimalSeparator);

// A panel's values as texts with three decimals and the separator.
PanelText PanelTextOf(const LayoutPanel& panel, char decimalSeparator);

// A layout from CSV text: the header line "name,width,height,x,y" (or with
// a sixth column, "outline", each panel's own outline or empty), then one
// panel a line (blank lines are skipped, CR LF line ends and a byte order
// mark are taken). Errors name the line.
Status ParseLayoutCsv(const std::string& text, Layout& out);

// A layout from a file: a design file's layout (converted when the design
// is kept in the other unit), or a CSV file as above (in the design's unit).
Status LoadLayout(const std::string& path, char decimalSeparator, bool millimetres, Layout& out);

// Gives the entries the layout and makes its front the design's panel (the
// panel width and height fields take the front's size). Refused when the
// layout is no layout (CheckLayout) or its front is larger than those
// fields allow. An empty layout takes the layout away (the panel stays as
// it is).
Status ApplyLayout(Entries& e, const Layout& layout);

// The layout's values converted by the unit switch (as the length fields
// are), and the front set again from them.
void ConvertLayout(Entries& e, long double factor);
// The panels' values times the factor, rounded as their fields round.
Layout ConvertedLayout(const Layout& layout, long double factor);

// A description of the layout for a saved document: "layout: Left 600.000 x
// 720.000 at 0.000, 0.000; ...".
std::string LayoutDescription(const Layout& layout);

} // namespace grovanta
