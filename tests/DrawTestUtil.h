#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "Draw.h"

// Centre lines of the grooves of a document, in trace order: the y of each
// groove's start point less half the minimum height (no wobble assumed).
inline std::vector<double> GrooveCentres(const TEPSFile& doc, double minHeight)
{
    std::vector<double> out;
    const std::vector<std::string> l = doc.Lines();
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
