/*
 * Builds the text of an SVG document in pieces that the caller joins in a fixed order: head, then
 * for a layer its opening, regions and closing, then the tail. The pieces share no state, so
 * nothing here checks that order. The head leaves the svg element and a flipping group open, and
 * the tail closes both after adding the door, frame, material and registration layers. Coordinates
 * go out as page coordinates, rounded to the pattern's VectorDecimals.
 */
#include "writers/SvgWriter.h"

#include "base/NumberFormat.h"
#include "base/Text.h"
#include "writers/VectorWriters.h"

namespace grovanta {

namespace {

// Indexed by the zero-based layer. Raising kLayers without adding a colour would leave a null
// pointer here, which SvgLayerOpen would then add to a string.
const char* const kLayerColours[Pattern::kLayers] = {"#d40000", "#0044aa", "#008000"};

std::string Escaped(const std::string& text) { return XmlEscaped(text); }


std::string Stroke(const Pattern& p) { return p.Facts().Hairline; }

void AppendOutline(std::string& out, const Outline& o, int decimals)
{
    for (size_t i = 0; i < o.size(); ++i) {
        out += i ? " L " : "M ";
        AppendDecimal(out, o[i].x, decimals);
        out += ' ';
        AppendDecimal(out, o[i].y, decimals);
    }
    out += " Z";
}

} // namespace

// The group's matrix maps y to h - y: on a page 10 high, a point at y 2 is drawn 8 below the top
// edge.
std::string SvgHead(const Pattern& p, const std::vector<std::string>& description)
{
    const std::string unit = p.Facts().Symbol;
    std::string w, h;
    AppendDecimal(w, double(p.PageWidth()), p.Facts().VectorDecimals);
    AppendDecimal(h, double(p.PageHeight()), p.Facts().VectorDecimals);
    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\"\n"
         "     xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"\n"
         "     xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
         "     xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n";
    // The same rounded strings give the size and the viewBox, so a user unit stays one design unit
    // even where rounding changed the page's size.
    s += "     width=\"" + w + unit + "\" height=\"" + h + unit + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    s += "  <metadata>\n    <rdf:RDF>\n      <rdf:Description rdf:about=\"\">\n        <dc:description>";
    // Escaped because an ampersand or an opening angle bracket in the description would break the
    // XML.
    for (size_t i = 0; i < description.size(); ++i) s += (i ? "\n" : "") + Escaped(description[i]);
    s += "</dc:description>\n      </rdf:Description>\n    </rdf:RDF>\n  </metadata>\n";
    // Page Y runs up as in the documents: one flip for everything.
    s += "  <g transform=\"matrix(1 0 0 -1 0 " + h + ")\">\n";
    return s;
}

std::string SvgLayerOpen(const Pattern& p, int layer)
{
    const std::string n = std::to_string(layer + 1);
    return "    <g id=\"layer" + n + "\" inkscape:groupmode=\"layer\" inkscape:label=\"Layer " + n +
           "\" fill=\"none\" stroke=\"" + kLayerColours[layer] + "\" stroke-width=\"" + Stroke(p) + "\">\n";
}

void AppendSvgRegion(std::string& out, const Pattern& p, const Region& r)
{
    // A region and its holes in one path, so a filled view keeps the holes.
    out += "      <path fill-rule=\"evenodd\" d=\"";
    // Even-odd filling does not depend on which way outlines run, so a hole need not run opposite
    // to the outer outline.
    AppendOutline(out, r.Outer, p.Facts().VectorDecimals);
    for (const Outline& hole : r.Holes) {
        out += ' ';
        AppendOutline(out, hole, p.Facts().VectorDecimals);
    }
    out += "\"/>\n";
}

std::string SvgLayerClose() { return "    </g>\n"; }

std::string SvgTail(const Pattern& p, const std::vector<Outline>& door, const std::vector<Outline>& texture)
{
    const int d = p.Facts().VectorDecimals;
    auto num = [&](long double v) {
        std::string t;
        AppendDecimal(t, double(v), d);
        return t;
    };
    const std::string x0 = num(p.BorderX), y0 = num(p.BorderY);
    const std::string x1 = num(p.MaterialRight()), y1 = num(p.MaterialTop());
    std::string s;
    auto group = [&](const char* id, const char* label, const char* colour, const std::vector<Outline>& outlines) {
        // A plain panel passes no outlines, and so gets no empty Door or Frame layer.
        if (outlines.empty()) return;
        s += std::string("    <g id=\"") + id + "\" inkscape:groupmode=\"layer\" inkscape:label=\"" + label +
             "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + Stroke(p) + "\">\n";
        for (const Outline& o : outlines) {
            s += "      <path d=\"";
            AppendOutline(s, o, d);
            s += "\"/>\n";
        }
        s += "    </g>\n";
    };
    group("door", "Door", "#c000c0", door);
    group("frame", "Frame", "#00a0a0", texture);
    s += "    <g id=\"material\" inkscape:groupmode=\"layer\" inkscape:label=\"Material\" fill=\"none\" "
         "stroke=\"#808080\" stroke-width=\"" + Stroke(p) + "\">\n";
    s += "      <path d=\"M " + x0 + " " + y0 + " L " + x1 + " " + y0 + " L " + x1 + " " + y1 + " L " + x0 + " " + y1 +
         " Z\"/>\n    </g>\n";
    const std::string r = num(p.RegistrationRadius);
    s += "    <g id=\"registration\" inkscape:groupmode=\"layer\" inkscape:label=\"Registration Mark\" fill=\"none\" "
         "stroke=\"#000000\" stroke-width=\"" + Stroke(p) + "\">\n";
    // A quarter disc at the page's origin: with r 5 the arc runs from (5, 0) to (0, 5). Sweep flag
    // 1 centres it on the origin; 0 would bend it inwards, towards the corner.
    s += "      <path d=\"M 0 0 L " + r + " 0 A " + r + " " + r + " 0 0 1 0 " + r + " Z\"/>\n    </g>\n";
    s += "  </g>\n</svg>\n";
    return s;
}

} // namespace grovanta
