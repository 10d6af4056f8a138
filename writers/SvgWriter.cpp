#include "NumberFormat.h"
#include "VectorWriters.h"

namespace {

const char* const kLayerColours[Pattern::kLayers] = {"#d40000", "#0044aa", "#008000"};

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default:
            // Control bytes are not allowed in XML; the report has none.
            if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t') out += c;
        }
    }
    return out;
}

} // namespace

std::string SvgText(const VectorDocument& doc)
{
    const Pattern& p = *doc.Source;
    const int decimals = p.Millimetres ? 4 : 5;
    auto num = [&](double v) { return FormatFixed(v, decimals, 0, '.'); };
    const std::string unit = p.Millimetres ? "mm" : "in";
    const std::string w = num(double(p.PageWidth())), h = num(double(p.PageHeight()));
    const std::string stroke = p.Millimetres ? "0.1" : "0.004";

    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\"\n"
         "     xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\"\n"
         "     xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"\n"
         "     xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n";
    s += "     width=\"" + w + unit + "\" height=\"" + h + unit + "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
    s += "  <metadata>\n    <rdf:RDF>\n      <rdf:Description rdf:about=\"\">\n        <dc:description>";
    for (size_t i = 0; i < doc.Description.size(); ++i) s += (i ? "\n" : "") + Escaped(doc.Description[i]);
    s += "</dc:description>\n      </rdf:Description>\n    </rdf:RDF>\n  </metadata>\n";
    // Page Y runs up as in the documents: one flip for everything.
    s += "  <g transform=\"matrix(1 0 0 -1 0 " + h + ")\">\n";
    auto outline = [&](const Outline& o) {
        std::string d = "M";
        for (size_t i = 0; i < o.size(); ++i) d += (i ? " L " : " ") + num(o[i].x) + " " + num(o[i].y);
        return d + " Z";
    };
    for (int layer = 0; layer < Pattern::kLayers; ++layer) {
        const LayerGeometry* g = doc.Layers[layer];
        if (g == nullptr) continue;
        const std::string n = std::to_string(layer + 1);
        s += "    <g id=\"layer" + n + "\" inkscape:groupmode=\"layer\" inkscape:label=\"Layer " + n +
             "\" fill=\"none\" stroke=\"" + kLayerColours[layer] + "\" stroke-width=\"" + stroke + "\">\n";
        for (const Region& r : g->Regions) {
            // A region and its holes in one path, so a filled view keeps the holes.
            std::string d = outline(r.Outer);
            for (const Outline& hole : r.Holes) d += " " + outline(hole);
            s += "      <path fill-rule=\"evenodd\" d=\"" + d + "\"/>\n";
        }
        s += "    </g>\n";
    }
    const std::string x0 = num(double(p.BorderX)), y0 = num(double(p.BorderY));
    const std::string x1 = num(double(p.MaterialRight())), y1 = num(double(p.MaterialTop()));
    s += "    <g id=\"material\" inkscape:groupmode=\"layer\" inkscape:label=\"Material\" fill=\"none\" "
         "stroke=\"#808080\" stroke-width=\"" + stroke + "\">\n";
    s += "      <path d=\"M " + x0 + " " + y0 + " L " + x1 + " " + y0 + " L " + x1 + " " + y1 + " L " + x0 + " " + y1 +
         " Z\"/>\n    </g>\n";
    const std::string r = num(double(p.RegistrationRadius));
    s += "    <g id=\"registration\" inkscape:groupmode=\"layer\" inkscape:label=\"Registration Mark\" fill=\"none\" "
         "stroke=\"#000000\" stroke-width=\"" + stroke + "\">\n";
    s += "      <path d=\"M 0 0 L " + r + " 0 A " + r + " " + r + " 0 0 1 0 " + r + " Z\"/>\n    </g>\n";
    s += "  </g>\n</svg>\n";
    return s;
}
