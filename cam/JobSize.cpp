#include "cam/JobSize.h"

#include <algorithm>
#include <cmath>

#include "cam/Coverage.h"
#include "base/NumberFormat.h"

namespace grovanta {

double EstimatedJobMinutes(const Pattern& p, const MachiningSettings& m)
{
    if (m.Feed <= 0) return 0;
    const ToolProfile tool = m.Profile();
    double length = 0;
    if (m.Strategy == CutStrategy::Carve) {
        for (int layer = 0; layer < p.LayerCount; ++layer) {
            const PatternLayer& l = p.Layers[layer];
            for (const GrooveSpan& g : l.Grooves) {
                double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
                for (size_t i = g.Begin; i < g.End; ++i) {
                    const double x = double(l.Points[i].x), y = double(l.Points[i].y);
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
                if (x1 < x0) continue;
                // The deepest the groove can ask for: its whole height as one cut.
                const double deepest = tool.DepthFor((y1 - y0) / 2);
                const double passes = PassCount(deepest, m.StepDown);
                length += (x1 - x0) * passes;
            }
        }
    } else {
        const PanelCoverage c = CoverageOf(p);
        const double panel = double(p.PanelWidth) * double(p.PanelHeight);
        const double pitch = std::max(1e-9, m.ToolDiameter * m.StepoverPercent / 100);
        for (int layer = 0; layer < p.LayerCount; ++layer) {
            const double levels = PassCount(m.Depth[layer], m.StepDown);
            length += c.Layer[layer] * panel / pitch * levels;
        }
    }
    return length / m.Feed;
}

Status CheckJobSize(const Pattern& p, const MachiningSettings& m, const char* forceOption, const char* what)
{
    const double minutes = EstimatedJobMinutes(p, m);
    if (minutes <= kLongestJobMinutes) return {};
    std::string hours;
    AppendDecimal(hours, minutes / 60, 0);
    return Status::Failure(std::string(what) + " would cut for about " + hours + " hours (more than " +
                           std::to_string(int(kLongestJobMinutes / 60)) +
                           "): check the tool, stepover, depth and step-down; nothing was written" +
                           (forceOption != nullptr ? std::string(" (") + forceOption + " writes it all the same)" : ""));
}

} // namespace grovanta
