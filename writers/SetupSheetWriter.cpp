/*
 * Gathers a planned job into a SetupSheet and prints it. MakeSetupSheet takes headers and extents
 * from the plan, then streams the programs in run order, reads their estimates and shades the
 * relief into a picture. SetupSheetHtml turns the finished struct into a single page and needs
 * nothing of the plan. WriteSetupFiles checks that the job can be written, makes the sheet once
 * and hands it to the writer for each file's suffix. The plan's calls must keep their order:
 * headers, streaming, estimates.
 */
#include "writers/SetupSheetWriter.h"

#include <algorithm>
#include <cmath>

#include "base/NumberFormat.h"
#include "base/SafeFile.h"
#include "base/Text.h"
#include "cam/JobPlan.h"
#include "cam/MachineProfile.h"
#include "cam/Roughing.h"
#include "writers/Post.h"
#include "writers/ReliefWriter.h"

namespace grovanta {

namespace {

std::string Num(double v, int decimals)
{
    std::string t;
    AppendDecimal(t, v, decimals);
    return t;
}

// Searching backwards from position 0 can match only at the start, so the rest of the line is not
// scanned.
bool StartsWith(const std::string& s, const char* start) { return s.rfind(start, 0) == 0; }

// The first header line that starts so, without the start (empty: none).
std::string HeaderLine(const std::vector<std::string>& header, const char* start)
{
    for (const std::string& line : header)
        if (StartsWith(line, start)) return line;
    return {};
}

std::string FileName(const std::string& path)
{
    // Either slash separates folders; a path without one is the name already.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Escaped(const std::string& text) { return XmlEscaped(text, true); }

// Three bytes become four digits of six bits, the last group filled up with '='. The single byte
// 0x4D gives 19 and 16, then two fillers: "TQ==".
std::string Base64(const std::string& bytes)
{
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounded up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 digits.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Through unsigned char, since a signed char from 0x80 up would spread its sign bits over
        // the other digits.
        const unsigned a = (unsigned char)bytes[i];
        const unsigned b = i + 1 < bytes.size() ? (unsigned char)bytes[i + 1] : 0;
        const unsigned c = i + 2 < bytes.size() ? (unsigned char)bytes[i + 2] : 0;
        const unsigned v = a << 16 | b << 8 | c;
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

// The sheet's picture: at most this wide or high.
constexpr int kPicturePixels = 900;

} // namespace

SetupSheet MakeSetupSheet(const WriterInput& in, const std::string& stem)
{
    const Pattern& p = in.Drawn.Grooves;
    const MachiningSettings& m = in.Document.Machining;
    // The plan must be there, which WriteSetupFiles checks; it is not const, as streaming works on
    // it. The relief may be null here, and the sheet then has no picture.
    JobPlan& plan = *in.Plan;
    const UnitFacts& facts = p.Facts();
    const int dec = facts.CommentDecimals;
    const char* unit = facts.Symbol;
    SetupSheet sheet;
    sheet.Title = "Setup sheet: " + FileName(stem);
    sheet.UnitSymbol = unit;
    sheet.Units = p.Units;
    const Post post = PostOf(in.Document);

    // Every program's header first: streaming a program lets go of what
    // its header is made from.
    std::vector<std::vector<std::string>> headers;
    for (size_t k = 0; k < plan.Programs.size(); ++k) headers.push_back(plan.Header(k));
    ProgramExtents box;
    for (size_t k = 0; k < plan.Programs.size(); ++k) {
        const ProgramExtents& e = plan.Extents(k);
        // The first program's extents start the box, so the values of an unset ProgramExtents do
        // not widen it.
        if (k == 0) box = e;
        box.X0 = std::min(box.X0, e.X0), box.Y0 = std::min(box.Y0, e.Y0);
        box.X1 = std::max(box.X1, e.X1), box.Y1 = std::max(box.Y1, e.Y1);
    }
    const double r = m.ToolDiameter / 2;
    // Widened by half of ToolDiameter on each side: extents from X 1 with a tool of 0.5 give 0.75.
    sheet.KeepOut[0] = box.X0 - r, sheet.KeepOut[1] = box.Y0 - r;
    sheet.KeepOut[2] = box.X1 + r, sheet.KeepOut[3] = box.Y1 + r;
    // The panel on the page of the panel's frame, less the programs' origin.
    const MachineFrame frame = FrameOf(p, m);
    const Pattern page = MachinePageOf(p, frame);
    const PagePoint origin = ProgramOriginOnPage(p, m);
    // Both the border and the origin are on the machine's page, so their difference is in the
    // programs' coordinates, the same as KeepOut: a border of 2 and an origin at 2 put the panel's
    // edge at 0.
    sheet.Panel[0] = double(page.BorderX) - origin.X, sheet.Panel[1] = double(page.BorderY) - origin.Y;
    sheet.Panel[2] = sheet.Panel[0] + page.PanelWidth, sheet.Panel[3] = sheet.Panel[1] + page.PanelHeight;

    // The carving's header (the roughing's, where it has its own program, comes first).
    size_t carving = 0;
    while (carving + 1 < plan.Programs.size() && plan.Programs[carving].Rough) ++carving;
    // The conditional yields a copy, and the reference keeps that copy alive to the end of the
    // function; with no programs it is an empty header, in which HeaderLine finds nothing.
    const std::vector<std::string>& first = headers.empty() ? std::vector<std::string>() : headers[carving];
    const bool roughs = Roughs(m);
    // A header line not found, or a line that does not apply, stays in the list as an empty
    // string; both the HTML and the PDF writer skip those.
    sheet.Sections.push_back(
        {"Zero",
         {HeaderLine(first, "origin: "),
          "jog the tool's tip to X0 Y0 and set the work offset there; touch the tip off on the top of the stock for Z0",
          "each program, for " + post.Name + ", " + post.SetsAndKeeps(p.Units, m.ArcTolerance),
          roughs ? "two tools: the roughing end mill (T" + std::to_string(RoughingToolNumber(m)) + ") first, then the carving tool (T" +
                       std::to_string(CarvingToolNumber(m)) + "); touch off Z0 again with each"
                 : std::string()}});
    sheet.Sections.push_back(
        {"Stock",
         {"panel " + Num(page.PanelWidth, dec) + " x " + Num(page.PanelHeight, dec) + " " + unit + ", " +
              HeaderLine(first, "stock "),
          "the programs leave at least " + Num(m.MinThickness, dec) + " " + unit + " of it",
          in.Document.Material.empty() ? "material: none named (the feeds as set)"
                                       : "material: " + in.Document.Material + " (the tool's feeds for it)"}});
    sheet.Sections.push_back(
        {"Clamps",
         {"keep clamps outside X " + Num(sheet.KeepOut[0], dec) + " to " + Num(sheet.KeepOut[2], dec) + ", Y " +
              Num(sheet.KeepOut[1], dec) + " to " + Num(sheet.KeepOut[3], dec) +
              ": the cutter sweeps that area (the dashed box of the drawing)",
          HeaderLine(first, "hold-down: ")}});
    // The tool: the header's lines between the one naming the pattern and the stock's.
    SetupSheet::Section tools{"Tools", {}};
    const std::string carvingTool = "T" + std::to_string(CarvingToolNumber(m)) + ": ";
    bool inTool = false;
    for (const std::string& line : first) {
        if (StartsWith(line, "stock ")) break;
        // (A roughing job's header names the carving tool's number itself,
        // and the order, which the run order below gives.)
        std::string said = line;
        // "first, roughing what..." is cut to "roughing what..." here, so that the test below
        // leaves it out; the roughing tool's line is added after the loop.
        for (const char* order : {"then, after the tool change, ", "first, "})
            if (StartsWith(said, order)) said = said.substr(std::string(order).size());
        // Only the first line kept gets the tool number in front, and not when it begins with that
        // number already.
        if (inTool && !StartsWith(said, "roughing what"))
            tools.Lines.push_back((tools.Lines.empty() && !StartsWith(said, carvingTool.c_str()) ? carvingTool : "") + said);
        // Set after the line was tested, so the line naming the pattern is itself left out.
        inTool = inTool || StartsWith(line, "Grovanta groove pattern");
    }
    tools.Lines.push_back(HeaderLine(first, "feed "));
    if (roughs) {
        // The first header that tells of roughing is enough, as the tool is the same for all; the
        // line may begin with it or have "first, " before it.
        for (const std::vector<std::string>& h : headers) {
            std::string line = HeaderLine(h, "roughing what");
            if (line.empty()) line = HeaderLine(h, "first, roughing what");
            if (line.empty()) continue;
            // HeaderLine gives the line with its start still on, so the 7 characters of "first, "
            // come off here.
            if (StartsWith(line, "first, ")) line = line.substr(7);
            tools.Lines.push_back("T" + std::to_string(RoughingToolNumber(m)) + ": " + line);
            break;
        }
    }
    sheet.Sections.push_back(tools);

    // The programs in the order they are run, each streamed for its times.
    const std::shared_ptr<const MachineProfile>& machine = in.Document.Machine;
    const bool timed = machine != nullptr && machine->Moves();
    sheet.MachineHeading = timed ? "on the " + machine->Name : "on a machine";
    // The roughing's programs first (one tool change), each tool's in the layers' run order.
    const std::vector<int> order = LayerRunOrder(p, m);
    std::vector<size_t> programs;
    // Within each tool the layers' programs come before the job's. With layers run as 1, 0 and
    // separate roughing, the order is L2 rough, L1 rough, L2, L1.
    for (bool rough : {true, false}) {
        for (int layer : order)
            for (size_t k = 0; k < plan.Programs.size(); ++k)
                if (plan.Programs[k].Layer == layer && plan.Programs[k].Rough == rough) programs.push_back(k);
        for (size_t k = 0; k < plan.Programs.size(); ++k)
            if (plan.Programs[k].Layer == kAllLayers && plan.Programs[k].Rough == rough) programs.push_back(k);
    }
    // The moves are thrown away, as only the estimates are wanted. When streaming stops early the
    // sheet goes back with Complete still false, and WriteSetupFiles abandons its files.
    for (size_t k : programs)
        if (!plan.Stream(k, [](const Move*, size_t) { return true; })) return sheet; // (stopped: not Complete)
    // Read only now, after every listed program was streamed.
    const std::vector<ToolpathSummary>& estimates = plan.Estimates();
    double feeds = 0, onMachine = 0;
    for (size_t k : programs) {
        const int layer = plan.Programs[k].Layer;
        const bool job = layer == kAllLayers, rough = plan.Programs[k].Rough;
        // Layers count from 0 but are named from 1: stem Door, layer 0, roughing gives
        // "Door_L1_Rough" and the post's extension.
        const std::string file = FileName(stem) + (job ? "_Job" : "_L" + std::to_string(layer + 1)) +
                                 (rough ? "_Rough" : "") + post.Extension;
        double minutes = 0, machineMinutes = 0;
        std::string cuts;
        for (const ToolpathSummary& s : estimates) {
            // (A job program holds the roughing too where the post changes tools.)
            if (job ? (s.Roughing && !rough && plan.ProgramOf(kAllLayers, true) != nullptr) || (!s.Roughing && rough)
                    : s.Layer != layer || s.Roughing != rough)
                continue;
            minutes += s.Minutes, machineMinutes += s.MachineMinutes;
            if (!job) {
                cuts = (rough       ? "roughing, T" + std::to_string(RoughingToolNumber(m)) + ": " + std::to_string(s.Runs) + " runs"
                        : s.Carving ? std::to_string(s.Grooves) + " grooves"
                                    : std::to_string(s.Regions) + " regions") +
                       ", cutting " + Num(s.CutLength, 1) + " " + unit;
            }
        }
        // The layers are named in their run order, so an order of 1, 0 reads "L2, L1".
        if (job) cuts = std::string(rough ? "roughing every layer: " : "every layer: ") + [&] {
            std::string names;
            for (int l : order) names += (names.empty() ? "L" : ", L") + std::to_string(l + 1);
            return names;
        }();
        feeds += minutes, onMachine += machineMinutes;
        sheet.Programs.push_back(
            {file, cuts, DurationText(minutes), timed ? DurationText(machineMinutes) : std::string("-")});
    }
    // A row of totals, not a program; the writers print it as the table's last row like any other.
    sheet.Programs.push_back({"together", "", DurationText(feeds), timed ? DurationText(onMachine) : "-"});
    if (!timed)
        sheet.After.push_back({"Times", {"at the feeds (length over feed); a machine profile (--machine) gives the time "
                                         "its planner takes with the axes' accelerations"}});
    if (!plan.Warnings.empty()) sheet.After.push_back({"Warnings", plan.Warnings});
    SetupSheet::Section again{"To make it again", {"seed " + std::to_string(in.Document.Seed)}};
    // Of the description only the lines that tell how the design was made are repeated.
    for (const std::string& line : in.Document.Description)
        if (StartsWith(line, "Made with: ")) again.Lines.push_back(line);
    sheet.After.push_back(again);

    if (in.Relief != nullptr) {
        // An upright panel is turned into the panel's frame; otherwise the copy stays empty and
        // map refers to the relief itself.
        const HeightMap turned = m.Upright ? TurnQuarter(*in.Relief) : HeightMap();
        const HeightMap& map = m.Upright ? turned : *in.Relief;
        // Rounded up so that the longer side fits: 900 pixels give 1, 901 give 2, and 2000 give 3,
        // about 667 pixels. At least 1, as a very small map would otherwise give 0.
        const int factor = std::max(1, (std::max(map.Width, map.Height) + kPicturePixels - 1) / kPicturePixels);
        // Shaded and drawn on at full size, and shrunk only afterwards.
        RgbImage shaded = ShadedRelief(map, ReliefMaterial::Wood, DeepestCut(map));
        ShowDoor(shaded, p, m, map);
        sheet.Picture = Shrink(shaded, factor);
        // Fewer pixels for the same panel, so the resolution drops by the same factor and the PNG
        // still tells the true size.
        sheet.PicturePixelsPerUnit = ReliefPixelsPerUnit(p) / factor;
    }
    sheet.Complete = true;
    return sheet;
}

// Builds the page as one string that refers to no other file: the style is in the head, the
// picture a data URI and the drawing inline SVG. Texts from the sheet pass through Escaped, so a
// name with & or < does not break the markup.
std::string SetupSheetHtml(const SetupSheet& sheet)
{
    std::string h = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                    Escaped(sheet.Title) +
                    "</title>\n<style>\nbody { font-family: sans-serif; margin: 2em; max-width: 60em; }\n"
                    "h2 { font-size: 1.1em; margin: 1.2em 0 0.3em; }\n"
                    "table { border-collapse: collapse; }\n"
                    "td, th { border: 1px solid #999; padding: 0.2em 0.6em; text-align: left; }\n"
                    ".pictures { display: flex; gap: 2em; align-items: flex-start; }\n"
                    ".pictures img, .pictures svg { max-width: 45%; height: auto; }\n"
                    "</style>\n</head>\n<body>\n<h1>" +
                    Escaped(sheet.Title) + "</h1>\n<div class=\"pictures\">\n";
    if (sheet.Picture.Width > 0) {
        std::string png;
        // The encoder hands over its bytes in pieces; true asks for the next, and Base64 needs
        // them all together.
        EncodeShadedPng(sheet.Picture, sheet.PicturePixelsPerUnit, sheet.Units, [&png](const void* d, size_t n) {
            png.append(static_cast<const char*>(d), n);
            return true;
        });
        h += "<img alt=\"The carved panel\" width=\"" + std::to_string(sheet.Picture.Width) + "\" height=\"" +
             std::to_string(sheet.Picture.Height) + "\" src=\"data:image/png;base64," + Base64(png) + "\">\n";
    }
    // The drawing, y up: the keep-out box dashed, the panel, the origin.
    const double x0 = std::min(sheet.KeepOut[0], std::min(sheet.Panel[0], 0.0));
    const double y0 = std::min(sheet.KeepOut[1], std::min(sheet.Panel[1], 0.0));
    const double x1 = std::max(sheet.KeepOut[2], std::max(sheet.Panel[2], 0.0));
    const double y1 = std::max(sheet.KeepOut[3], std::max(sheet.Panel[3], 0.0));
    const double margin = 0.08 * std::max(x1 - x0, y1 - y0);
    auto rect = [&](const double (&b)[4], const char* style) {
        // SVG's y runs down, so heights are negated and a rectangle starts at its upper edge: a
        // panel from Y 0 to 30 has y -30 and height 30.
        return "<rect x=\"" + Num(b[0], 4) + "\" y=\"" + Num(-b[3], 4) + "\" width=\"" + Num(b[2] - b[0], 4) +
               "\" height=\"" + Num(b[3] - b[1], 4) + "\" " + style + "/>\n";
    };
    // Line widths are in the design's unit, as the view box is, so they follow the drawing's size:
    // 24 wide gives 0.08.
    const double stroke = (x1 - x0) / 300;
    h += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"420\" viewBox=\"" + Num(x0 - margin, 4) + " " +
         Num(-y1 - margin, 4) + " " + Num(x1 - x0 + 2 * margin, 4) + " " + Num(y1 - y0 + 2 * margin, 4) +
         "\" role=\"img\" aria-label=\"The panel, the area to keep clamps out of and the origin\">\n";
    // The joined string lives until the call ends, which is long enough for rect to copy the
    // pointer's text.
    h += rect(sheet.Panel, ("class=\"panel\" fill=\"#e8d9bf\" stroke=\"black\" stroke-width=\"" + Num(stroke, 4) + "\"").c_str());
    h += rect(sheet.KeepOut, ("class=\"keep-out\" fill=\"none\" stroke=\"#c00\" stroke-dasharray=\"" +
                              Num(4 * stroke, 4) + "\" stroke-width=\"" + Num(stroke, 4) + "\"")
                                 .c_str());
    // Shorter than the margin, so the cross is not cut off when the origin lies on the drawing's
    // edge.
    const double arm = margin * 0.6;
    h += "<path class=\"origin\" d=\"M " + Num(-arm, 4) + " 0 H " + Num(arm, 4) + " M 0 " + Num(-arm, 4) + " V " +
         Num(arm, 4) + "\" stroke=\"#00c\" stroke-width=\"" + Num(2 * stroke, 4) + "\"/>\n";
    h += "<text x=\"" + Num(arm * 0.3, 4) + "\" y=\"" + Num(-arm * 0.3, 4) + "\" font-size=\"" + Num(margin * 0.5, 4) +
         "\" fill=\"#00c\">X0 Y0</text>\n</svg>\n</div>\n";
    auto sections = [&](const std::vector<SetupSheet::Section>& list) {
        for (const SetupSheet::Section& s : list) {
            h += "<h2>" + Escaped(s.Heading) + "</h2>\n<ul>\n";
            for (const std::string& line : s.Lines)
                if (!line.empty()) h += "<li>" + Escaped(line) + "</li>\n";
            h += "</ul>\n";
        }
    };
    sections(sheet.Sections);
    h += "<h2>Run order</h2>\n<table>\n<tr><th>program</th><th>cuts</th><th>at the feeds</th><th>" +
         Escaped(sheet.MachineHeading) + "</th></tr>\n";
    for (const SetupSheet::Program& row : sheet.Programs)
        h += "<tr><td>" + Escaped(row.File) + "</td><td>" + Escaped(row.Cuts) + "</td><td>" + Escaped(row.AtFeeds) +
             "</td><td>" + Escaped(row.OnMachine) + "</td></tr>\n";
    h += "</table>\n";
    sections(sheet.After);
    h += "</body>\n</html>\n";
    return h;
}

// Returns how many files were written, counted from the first. A job that cannot be written has
// its targets refused with the reason; a stopped plan or a failed write abandons them without one.
size_t WriteSetupFiles(const WriterInput& in, const FileOfSet* files, SafeFileWriter* const* targets, size_t n)
{
    Status usable = ToolPathRefusal(in.Document.Machining, in.Drawn.Grooves.Units, ToolPathUse::Programs);
    // Asked only when the settings passed, so their own reason is the one reported first.
    if (usable && (in.Plan == nullptr || in.Relief == nullptr)) usable.Fail("the programs were not planned");
    if (!usable) {
        for (size_t k = 0; k < n; ++k) targets[k]->Refuse("Not written: " + usable.Error());
        return 0;
    }
    // Takes the first file's suffix off its path: Door_Setup.html less _Setup.html leaves Door.
    // The path must end in that suffix, and n must be at least 1.
    std::string stem = targets[0]->Path();
    stem = stem.substr(0, stem.size() - std::string(files[0].Suffix).size());
    // Made once for all the files, so the programs are streamed once and the HTML and the PDF show
    // the same figures.
    const SetupSheet sheet = MakeSetupSheet(in, stem);
    if (!sheet.Complete) { // (the save was stopped)
        for (size_t k = 0; k < n; ++k) targets[k]->Abandon();
        return 0;
    }
    for (size_t i = 0; i < n; ++i) {
        // Stays false for a suffix that no branch writes, as for the PDF in a build without cairo,
        // and the file is then abandoned.
        bool ok = false;
        if (files[i].Suffix == "_Setup.html") {
            const std::string html = SetupSheetHtml(sheet);
            ok = targets[i]->Write(html.data(), html.size());
        }
#ifdef GROVANTA_HAVE_CAIRO
        else {
            ok = WriteSetupSheetPdf(sheet, *targets[i]);
        }
#endif
        if (!ok) {
            // The files before this one are complete and stay; this one and the rest are given up.
            for (size_t k = i; k < n; ++k) targets[k]->Abandon();
            return i;
        }
    }
    return n;
}

} // namespace grovanta
