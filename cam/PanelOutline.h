#pragma once
// The door's shape: the panel's outline (a rectangle, rounded corners, an
// arched or cathedral top, an oval, or one drawn in a CAD program with
// areas inside it left uncarved) and a flat frame left at the surface
// around the texture. The texture stays inside the outline less the
// frame; where a groove meets that boundary its cut rises to the surface
// along the groove, so that the tool's footprint never crosses it.
#include <memory>
#include <vector>

#include "base/Status.h"
#include "cam/Moves.h"
#include "cam/Outline.h"
#include "cam/ToolProfile.h"
#include "engine/Pattern.h"

namespace grovanta {

enum class OutlineShape { Rectangle, Rounded, Arched, Cathedral, Oval, Drawn };
inline constexpr size_t kOutlineShapeCount = 6;

// The outline's settings, lengths in the design's unit.
struct PanelOutline {
    OutlineShape Shape = OutlineShape::Rectangle;
    double CornerRadius = 0; // rounded corners
    double ArchRise = 0;     // arched and cathedral tops: how far the arch rises above where it springs
    double ArchInset = 0;    // how far in from each side it springs
    double Shoulder = 0;     // cathedral: the radius of the shoulder at each spring point
    // A drawn outline, in the panel's coordinates (its lower-left corner at
    // 0, 0): the door first, then the areas inside it left uncarved.
    std::vector<Outline> Drawn;
    double FrameWidth = 0; // the flat frame around the texture (and around each uncarved area)
    double RunOut = 0;     // the length over which a cut rises to the surface at the boundary (0: 4 x the tool's radius)
    bool operator==(const PanelOutline&) const = default;
};

// Whether the outline changes what is cut: anything but a plain rectangle
// without a frame (whose grooves run off the panel as they always have).
bool Shaped(const PanelOutline& o);

// The door and its uncarved areas as outlines in the panel's coordinates,
// curves as chords no farther than `tolerance` from them.
struct DoorOutlines {
    Outline Door;                  // anticlockwise
    std::vector<Outline> Uncarved; // inside the door
};
DoorOutlines OutlinesOf(const PanelOutline& o, double width, double height, double tolerance);

// What refuses the outline's settings for a panel of this size ("" when
// none): a radius, rise or inset the panel cannot hold, a frame that
// leaves no texture, a drawn outline missing or larger than the panel.
Status CheckOutline(const PanelOutline& o, double width, double height, const UnitFacts& unit);

// The door and its uncarved areas (in that order) on the pattern's own
// page (an upright texture's page as it is drawn), in page units.
std::vector<Outline> DoorRingsOnPage(const Pattern& p, const PanelOutline& o, const MachineFrame& frame);
// Where the texture may be cut, in the pattern's page coordinates: the
// door inset by the frame, less each uncarved area grown by it.
std::vector<Region> TextureRegions(const Pattern& p, const PanelOutline& o, const MachineFrame& frame);
// The same, giving
// each point's distance to that boundary (negative outside), as far as
// `reach`; farther points get `reach`.
class TextureArea {
public:
    TextureArea(const Pattern& p, const PanelOutline& o, const MachineFrame& frame, double reach);
    double Distance(double x, double y) const;
    const std::vector<Region>& Regions() const { return FRegions; }

private:
    struct Edge {
        double X0, Y0, X1, Y1;
    };
    std::vector<Region> FRegions;
    std::vector<Edge> FEdges;
    std::vector<std::vector<unsigned>> FCells;
    std::vector<std::vector<unsigned>> FRows; // the edges over each row of cells (for Inside)
    double FX0 = 0, FY0 = 0, FCell = 1, FReach = 1;
    long FW = 0, FH = 0;
    bool Inside(double x, double y) const;
};

struct GrooveLine;
// A layer's carving lines kept to the texture: each station no deeper than
// keeps the tool's footprint inside the boundary, the cut rising to the
// surface within `runOut` of it (at most the tool's cutting depth over
// that length), stations added near the boundary so that the moves between
// them keep to it too; a line leaving the texture is split, each part
// starting and ending at the surface. `pathTolerance`: how far the written
// path may stray from the stations (the programs' arc tolerance), in the
// plane and in depth, which the footprint keeps clear of too.
std::vector<GrooveLine> KeptToTexture(const std::vector<GrooveLine>& lines, const TextureArea& area,
                                      const ToolProfile& tool, double runOut, double pathTolerance = 0);
// A layer's regions kept to the texture (pocketing: its walls on the boundary).
struct LayerGeometry;
LayerGeometry KeptToTexture(const LayerGeometry& layer, const TextureArea& area, const Pattern& p);
// Which pixels of a map of the panel's frame's page lie on the door (its
// outline, uncarved areas included): 1 on it, 0 off it (cut away with the
// door's shape). `page`: the panel frame's page (MachinePageOf).
struct HeightMap;
std::vector<unsigned char> DoorMask(const Pattern& page, const PanelOutline& o, const HeightMap& map);
// The door drawn on the pattern's own page: the outline and its uncarved
// areas, and the boundary of the texture, each ring closed.
struct DoorOnPage {
    std::vector<Outline> Door;    // DoorRingsOnPage
    std::vector<Region> Texture;  // where the texture may be cut
};
DoorOnPage DoorOnPatternPage(const Pattern& p, const PanelOutline& o, const MachineFrame& frame);
// A layer's preview on a shaped door: what lies outside the texture
// cleared, the outline, its uncarved areas and the texture's boundary drawn.
class Raster;
void ShowDoorOnPreview(Raster& r, const Pattern& p, const DoorOnPage& d);
// The parts of a groove's outline that lie in the texture, as rings.
std::vector<Outline> GrooveInTexture(const Outline& groove, const DoorOnPage& d, const Pattern& p);
// The run-out length of the settings (0: 4 x the tool's radius).
double RunOutOf(const PanelOutline& o, const ToolProfile& tool);

} // namespace grovanta
