#pragma once
#include <string>
#include <vector>

#include "writers/FileSet.h"
#include "cam/Layout.h"

namespace grovanta {

// One panel of a layout's save.
struct PanelFiles {
    std::string Name;
    // Of the panel's programs, per layer: those written, or planned for the
    // cut list when no G-code was asked for (empty: no tool paths with these
    // settings).
    std::vector<ToolpathSummary> Estimates;
    std::vector<std::string> MachiningWarnings; // of the programs written
};

// Written, Skipped and Removed: every set's files; Estimates stays empty
// (each panel has its own); MachiningWarnings: each panel's, named.
struct LayoutSetResult : FileSetResult {
    std::vector<PanelFiles> Panels;
};

// The base name of a panel's files: "NAME_Left".
std::string PanelBaseName(const std::string& baseName, const std::string& panel);

// The overview's files after the base name.
extern const char* const kLayoutPictureSuffix; // "_Layout.png"
extern const char* const kCutListSuffix;       // "_Layout.txt"

// A layout's save. `d` is the pattern drawn over the layout's front (its
// panel the front, with the design's borders). First the files written once
// (report, previews, EPS documents) of the whole front, as SaveFileSet writes
// them; then, for each panel, the chosen formats that are written per panel
// (SVG, DXF, G-code, relief) from its part of the pattern as NAME_<panel>_...;
// then the overview: NAME_Layout.png, the front carved with each panel
// outlined and named, and NAME_Layout.txt, the cut list (each panel's size,
// position and machining time per layer). The layout, the length of every
// name and the G-code's running time are checked before the first file is
// written; a failure later stops the save, and the sets written before it
// stay whole.
LayoutSetResult SaveLayoutSets(const Drawing& d, const std::vector<std::string>& reportLines,
                               const std::string& savePath, const std::string& baseName, bool threeLayers,
                               const FileSetOptions& options, const Layout& layout);

// The files of a design: SaveLayoutSets when the layout has panels, else
// SaveFileSet, holding the set's lock for the whole save. Once saved, what
// an earlier layout save of the set left that this one does not hold is
// removed (and named): the panels no longer in the layout (their files,
// and what a killed save of theirs left), and the overview when the design
// has no layout now. The earlier panels are those its cut list names.
LayoutSetResult SaveDesignFiles(const Drawing& d, const std::vector<std::string>& reportLines,
                                const std::string& savePath, const std::string& baseName, bool threeLayers,
                                const FileSetOptions& options, const Layout& layout);

// Whether the file is a layout's cut list (a regular file that says it is one).
bool IsCutList(const std::string& path);
// The panels a cut list names (none when there is none, or it is not one).
std::vector<std::string> CutListPanels(const std::string& path);
// Whether `leaf` (a file set's base name, without its folder) is a panel's
// of a layout saved in the folder: OWNER_PANEL, with OWNER's cut list naming
// PANEL. Such a set's files of the per-panel formats are the layout's.
bool IsLayoutPanelSet(const std::string& folder, const std::string& leaf);

// The cut list's lines: a heading, a row per panel (name, size, position,
// each layer's machining time and the panel's), and the total.
std::vector<std::string> CutListLines(const std::string& baseName, const Pattern& front, const Layout& layout,
                                      const std::vector<PanelFiles>& panels, int seed, const std::string& noToolPaths);

} // namespace grovanta
