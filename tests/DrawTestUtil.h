#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "writers/EpsWriter.h"

using namespace grovanta;

// The lines of one document of the drawing (a layer, or kAllLayers).
inline std::vector<std::string> DocLines(const Drawing& d, int which)
{
    const std::string all = EpsDocumentText(d.Grooves, which);
    std::vector<std::string> lines;
    for (size_t start = 0; start < all.size();) {
        const size_t end = all.find("\r\n", start);
        lines.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Centre lines of the grooves of a document, in trace order: the y of each
// groove's start point less half the minimum height (no wobble assumed).
inline std::vector<double> GrooveCentres(const std::vector<std::string>& l, double minHeight)
{
    std::vector<double> out;
    for (size_t i = 0; i + 2 < l.size(); ++i) {
        if (l[i] != "% New line generation") continue;
        const char* p = l[i + 2].c_str();
        char* end = nullptr;
        std::strtod(p, &end);                 // x of the start point
        const double y = std::strtod(end, nullptr);
        out.push_back(y - minHeight / 2);
    }
    return out;
}
