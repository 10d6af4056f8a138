#include "model/Review.h"

#include "cam/MachiningWarnings.h"
#include "model/Translate.h"
#include "writers/OutputFormats.h"

namespace grovanta {

SettingsReview ReviewSettings(const Entries& e, const FormatSet& formats) { return ReviewSettings(e, ToolPathsOf(formats)); }

SettingsReview ReviewSettings(const Entries& e, ToolPathUse use)
{
    SettingsReview r;
    const MachiningSettings m = MachiningOf(e);
    const Unit unit = UnitOf(e.Millimetres);
    r.Refusal = ToolPathRefusal(m, unit, use);
    r.UnitSlips = UnitSlips(unit, e.PanelWidth.Value(), e.PanelHeight.Value(), m);
    return r;
}

PatternReview ReviewPattern(const Pattern& p, const MachiningSettings& m, const Layout& layout, ToolPathUse use)
{
    PatternReview r;
    r.Refusal = JobRefusal(p, m, use);
    if (r.Refusal && !layout.Empty() && DrawnOver(p, layout, m)) {
        const std::vector<Pattern> panels = PanelPatterns(p, layout, m);
        for (size_t k = 0; k < panels.size() && r.Refusal; ++k)
            if (const Status refused = JobRefusal(panels[k], m, use); !refused)
                r.Refusal.Fail("panel \"" + layout.Panels[k].Name + "\": " + refused.Error());
    }
    if (!r.Refusal) return r;
    r.Warnings = MachiningWarnings(p, m);
    r.Notes.push_back(ChipLoadLine(m, p.Units));
    return r;
}

} // namespace grovanta
