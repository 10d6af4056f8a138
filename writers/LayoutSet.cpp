#include "writers/LayoutSet.h"
#include "writers/Post.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cctype>
#include <cstring>
#include <sstream>
#include <new>

#include "base/ExtMath.h"
#include "cam/JobSize.h"
#include "cam/LayoutPicture.h"
#include "base/NumberFormat.h"
#include "base/Portable.h"
#include "cam/Relief.h"
#include "writers/ReliefWriter.h"
#include "base/SafeFile.h"
#include "base/Text.h"

namespace grovanta {

const char* const kLayoutPictureSuffix = "_Layout.png";
const char* const kCutListSuffix = "_Layout.txt";

namespace {

// The overview is a picture to look at, not to measure: at most this many
// pixels, however large the front.
constexpr double kOverviewPixels = 4e6;

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// As the panel fields show lengths: a cut list is read to the last digit.
std::string Length(double v) { return FormatFixed(v, 3); }

std::string Padded(std::string s, size_t width)
{
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// What a panel's programs and documents say of it.
std::string PanelNote(const LayoutPanel& panel, const Pattern& p)
{
    const char* unit = p.Facts().Symbol;
    return "panel " + panel.Name + " of a layout: " + Length(panel.Width) + " x " + Length(panel.Height) + " " +
           unit + ", its lower-left corner at " + Length(panel.X) + ", " + Length(panel.Y) + " in the front";
}

bool WriteText(const std::vector<std::string>& lines, SafeFileWriter& out)
{
    for (const std::string& l : lines)
        if (!out.Write(l.data(), l.size()) || !out.Write("\n", 1)) return false;
    return true;
}

// The front carved, faded outside the panels, each outlined and named.
// (`carve` false: the front uncut, when its tool paths are not to be planned.)
RgbImage Overview(const Pattern& front, const FileSetOptions& options, const Layout& layout, double* ppuOut,
                  bool carve)
{
    const double area = double(front.PageWidth()) * double(front.PageHeight());
    const double ppu = std::min(double(front.PreviewPixelsPerUnit), std::sqrt(kOverviewPixels / area));
    *ppuOut = ppu;
    HeightMap map = PageHeightMap(front, ppu);
    RgbImage picture;
    const bool carved = carve && CheckMachining(options.Machining);
    if (carved) CarvedPicture(map, front, FrontMachining(options.Machining), options.Geometry, ppu, options.Cancel.get());
    // The front as it hangs, its panels where the layout has them.
    if (options.Machining.Upright) map = TurnQuarter(map);
    picture = ShadedRelief(map, ReliefMaterial::Wood, carved ? DeepestCut(map) : 0); // uncut: no tool to cut it with
    std::vector<float>().swap(map.Z);
    const Pattern page = MachinePageOf(front, FrameOf(front, options.Machining));
    MarkLayout(picture, layout, map.PageHeight, double(page.BorderX), double(page.BorderY), ppu, 0, 0, true,
               &options.Machining.Outline);
    return picture;
}

// A save that ran out of memory (a later try with more may succeed).
LayoutSetResult OutOfMemory(const std::string& stem)
{
    LayoutSetResult r;
    r.Fail("Cannot save \"" + Shortened(stem) + "\": there is not enough memory");
    r.OutOfMemory = true;
    return r;
}

void Take(LayoutSetResult& into, const FileSetResult& from)
{
    into.Written.insert(into.Written.end(), from.Written.begin(), from.Written.end());
    into.Skipped.insert(into.Skipped.end(), from.Skipped.begin(), from.Skipped.end());
    into.Removed.insert(into.Removed.end(), from.Removed.begin(), from.Removed.end());
    into.OutOfMemory = into.OutOfMemory || from.OutOfMemory;
    into.Unconfirmed = into.Unconfirmed || from.Unconfirmed;
    into.Refused = into.Refused || from.Refused;
    into.Cancelled = into.Cancelled || from.Cancelled;
    if (!from.Ok()) into.Fail(from.Error());
}

LayoutSetResult SaveLayout(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                           const std::string& baseName, bool threeLayers, const FileSetOptions& options,
                           const Layout& layout)
{
    LayoutSetResult r;
    const std::string stem = savePath + baseName;
    const Pattern& front = d.Grooves;
    if (const Status s = CheckLayout(layout); !s) {
        r.Fail("Cannot save \"" + Shortened(stem) + "\": " + s.Error() + " (nothing was written)");
        return r;
    }
    // An upright texture's front is drawn turned a quarter: its panels are
    // cut from the pattern where they lie on the turned front (each panel's
    // files are turned back into its own axes by its writers).
    const MachineFrame frame = FrameOf(front, options.Machining);
    const Layout cut = frame.Turned ? TurnedLayout(layout) : layout;
    const LayoutFront box = FrontOf(cut);
    // The pattern must be the one drawn over this layout.
    if (!DrawnOver(front, layout, options.Machining)) {
        r.Fail("Cannot save \"" + Shortened(stem) + "\": the pattern was drawn on a panel of " +
               Length(front.PanelWidth) + " x " + Length(front.PanelHeight) + ", not on the layout's front of " +
               Length(box.Width) + " x " + Length(box.Height) + " (nothing was written)");
        return r;
    }

    // Every name checked before the first file is written; the cut list's
    // may be another set's report (of a set named NAME_Layout by an earlier
    // version), which is not replaced.
    if (const std::string list = stem + kCutListSuffix; KindOf(list, false).Exists && !IsCutList(list)) {
        r.Fail("Cannot save \"" + Shortened(stem) + "\": \"" + Shortened(list) +
               "\" is not a cut list of this layout (a report of a set of that name?); nothing was written");
        return r;
    }
    const auto [folder, leaf] = SplitStem(stem);
    const size_t nameMax = LongestFileName(folder);
    size_t longestSuffix = std::max(std::strlen(kLayoutPictureSuffix), std::strlen(kCutListSuffix));
    for (const FileOfSet& f : EveryFileOfSet(true, PostOf(options).Extension))
        longestSuffix = std::max(longestSuffix, f.Suffix.size());
    for (const LayoutPanel& p : layout.Panels)
        if (leaf.size() + 1 + p.Name.size() + longestSuffix > nameMax) {
            r.Fail("Cannot create the files of panel " + Quoted(p.Name) + " beside \"" + Shortened(stem) +
                   "\": " + std::strerror(ENAMETOOLONG) + " (nothing was written)");
            return r;
        }
    const ToolPathUse use = ToolPathsOf(options.Formats);
    if (Refuse(r, ToolPathRefusal(options.Machining, front.Units, use))) return r;
    std::vector<Pattern> panels = PanelPatterns(front, layout, options.Machining);
    // Nothing is planned that would run for weeks: the programs and the
    // reliefs are refused unless asked for, the cut list goes without times.
    std::string notPlanned;
    if (!options.AllowLongJob)
        for (size_t k = 0; k < panels.size(); ++k)
            if (const Status size = CheckJobSize(panels[k], PanelMachining(options.Machining, layout.Panels[k]), options.ForceOption,
                                                 use == ToolPathUse::None ? "the tool paths" : JobSizeSubject(use));
                !size) {
                const std::string& name = layout.Panels[k].Name;
                if (use == ToolPathUse::None) {
                    std::string hours;
                    AppendDecimal(hours, EstimatedJobMinutes(panels[k], PanelMachining(options.Machining, layout.Panels[k])) / 60, 0);
                    notPlanned = "the tool paths of panel " + Quoted(name) + " would cut for about " + hours +
                                 " hours, so none were planned" +
                                 (options.ForceOption != nullptr ? std::string(" (") + options.ForceOption + " plans them)"
                                                                 : std::string());
                    break;
                }
                r.Fail("panel " + Quoted(name) + ": " + size.Error());
                r.Unconfirmed = true;
                return r;
            }
    // Programs that cannot be run as they are, and solids cut through.
    for (size_t k = 0; k < panels.size(); ++k)
        if (const Status refused = JobRefusal(panels[k], PanelMachining(options.Machining, layout.Panels[k]), use); !refused) {
            Refuse(r, Status::Failure("panel " + Quoted(layout.Panels[k].Name) + ": " + refused.Error()));
            return r;
        }

    // Every panel's targets replaceable before the first file is written.
    for (const LayoutPanel& p : layout.Panels)
        if (const Status replaceable = ReplaceableTargets(
                PanelBaseName(stem, p.Name),
                FilesOfSet(options.Formats, threeLayers, true, ProgramFilesOf(options), PostOf(options).Extension));
            !replaceable) {
            r.Fail(replaceable.Error());
            return r;
        }
    // The files of the whole front.
    FileSetOptions once = options;
    once.Machining = FrontMachining(options.Machining);
    for (const OutputFormat& f : OutputFormats())
        if (f.PerPanel) once.Formats.Set(f.Key, false);
    Take(r, SaveFileSet(d, reportLines, savePath, baseName, threeLayers, once));
    if (!r.Ok()) return r;

    // Before the first panel's files: a cut list that names every panel of
    // this save and of the earlier one, so that a save stopped on the way
    // (killed, the machine down) leaves a record of whose files it may have
    // left, which the next save of the set removes as it removes those of
    // panels taken out of a layout. The finished cut list replaces it.
    {
        std::vector<std::string> names = CutListPanels(stem + kCutListSuffix);
        bool more = false;
        for (const LayoutPanel& p : layout.Panels)
            if (std::find(names.begin(), names.end(), p.Name) == names.end()) names.push_back(p.Name), more = true;
        if (more) {
            std::vector<std::string> lines = {"Cut list of " + baseName + ": being saved (a save that stopped on the "
                                              "way left this; the next save of the set removes what it does not hold)",
                                              "", "panel      width"};
            for (const std::string& n : names) lines.push_back(Padded(n, 11) + "0");
            SafeFileWriter out;
            out.Sync = options.Sync;
            if (!(out.Open(stem + kCutListSuffix, TemporaryTag(SplitStem(stem).Leaf)) && WriteText(lines, out) &&
                  out.Commit())) {
                r.Fail(out.Error());
                return r;
            }
        }
    }

    const Status machinable = CheckMachining(options.Machining);
    auto cancelled = [&options] { return options.Cancel && options.Cancel->load(); };
    for (size_t k = 0; k < layout.Panels.size(); ++k) {
        const LayoutPanel& panel = layout.Panels[k];
        PanelFiles done;
        done.Name = panel.Name;
        Drawing part;
        part.Grooves = std::move(panels[k]);
        FileSetOptions own = options;
        own.PanelSet = true;
        own.HoldsLock = false; // (each panel's set has its lock, within the front's)
        own.Machining = PanelMachining(options.Machining, panel);
        own.PanelNote = PanelNote(panel, front);
        own.Description.push_back(own.PanelNote);
        const FileSetResult saved =
            SaveFileSet(part, reportLines, savePath, PanelBaseName(baseName, panel.Name), threeLayers, own);
        Take(r, saved);
        if (!r.Ok()) return r;
        done.MachiningWarnings = saved.MachiningWarnings;
        for (const std::string& w : saved.MachiningWarnings) r.MachiningWarnings.push_back(panel.Name + ": " + w);
        if (use == ToolPathUse::Programs)
            done.Estimates = saved.Estimates;
        else if (machinable && notPlanned.empty())
            done.Estimates = EstimateJob(part.Grooves, own.Machining, options.Geometry, options.Cancel.get(),
                                         options.Threads);
        if (cancelled()) {
            r.Cancelled = true;
            r.Fail("The save of \"" + Shortened(stem) + "\" was cancelled: the files written before are whole, the "
                   "rest were not written");
            return r;
        }
        r.Panels.push_back(std::move(done));
    }

    // The overview.
    const std::string tag = TemporaryTag(leaf);
    double ppu = 0;
    const RgbImage picture = Overview(front, options, layout, &ppu, notPlanned.empty());
    if (cancelled()) {
        r.Cancelled = true;
        r.Fail("The save of \"" + Shortened(stem) + "\" was cancelled: the files written before are whole, the "
               "overview was not written");
        return r;
    }
    const std::vector<std::string> list =
        CutListLines(baseName, MachinePageOf(front, frame), layout, r.Panels, options.Seed,
                     !machinable ? machinable.Error() : notPlanned);
    for (const char* suffix : {kLayoutPictureSuffix, kCutListSuffix}) {
        const std::string name = stem + suffix;
        SafeFileWriter out;
        out.Sync = options.Sync;
        const bool isPicture = suffix == kLayoutPictureSuffix;
        bool ok = out.Open(name, tag) &&
                  (isPicture ? WriteShadedPng(picture, ppu, front.Units, out) : WriteText(list, out));
        if (!ok && out.Error().empty()) throw std::bad_alloc(); // libpng fails by itself only for memory
        ok = ok && out.Commit();
        if (!ok) {
            r.Fail(out.Error());
            return r;
        }
        r.Written.push_back(name);
    }
    if (options.Sync) SyncFolder(folder);
    return r;
}

} // namespace

std::string PanelBaseName(const std::string& baseName, const std::string& panel) { return baseName + "_" + panel; }

std::vector<std::string> CutListLines(const std::string& baseName, const Pattern& front, const Layout& layout,
                                      const std::vector<PanelFiles>& panels, int seed, const std::string& noToolPaths)
{
    const char* unit = front.Facts().Symbol;
    const int layers = front.LayerCount;
    std::vector<std::string> lines;
    lines.push_back("Cut list of " + baseName + ": " + std::to_string(layout.Panels.size()) +
                    (layout.Panels.size() == 1 ? " panel" : " panels") + " carrying one pattern (seed " + std::to_string(seed) + "), the front " +
                    Length(front.PanelWidth) + " x " + Length(front.PanelHeight) + " " + unit);
    lines.push_back("Sizes and positions (of each panel's lower-left corner in the front) in " + std::string(unit) +
                    "; machining times at the feeds given, rapids at " + FormatFixed(front.Facts().RapidRate, 0) +
                    " " + unit + "/min");
    lines.push_back("");
    size_t nameWidth = 10;
    for (const LayoutPanel& p : layout.Panels) nameWidth = std::max(nameWidth, p.Name.size() + 2);
    std::string head = Padded("panel", nameWidth) + Padded("width", 11) + Padded("height", 11) + Padded("x", 11) +
                       Padded("y", 11);
    for (int k = 0; k < layers; ++k) head += Padded("L" + std::to_string(k + 1), 14);
    lines.push_back(head + "total");
    double all[Pattern::kLayers + 1] = {};
    for (size_t i = 0; i < layout.Panels.size(); ++i) {
        const LayoutPanel& p = layout.Panels[i];
        std::string row = Padded(p.Name, nameWidth) + Padded(Length(p.Width), 11) +
                          Padded(Length(p.Height), 11) + Padded(Length(p.X), 11) +
                          Padded(Length(p.Y), 11);
        const std::vector<ToolpathSummary>* est = i < panels.size() ? &panels[i].Estimates : nullptr;
        if (est == nullptr || est->empty()) {
            lines.push_back(row + "-");
            continue;
        }
        const double total = PanelMinutes(*est);
        for (const ToolpathSummary& s : *est) {
            row += Padded(DurationText(s.Minutes), 14);
            if (s.Layer >= 0 && s.Layer < Pattern::kLayers) all[s.Layer] += s.Minutes;
        }
        all[Pattern::kLayers] += total;
        lines.push_back(row + DurationText(total));
    }
    if (!noToolPaths.empty()) {
        lines.push_back("No machining times: " + noToolPaths);
        return lines;
    }
    std::string totals = Padded("all panels", nameWidth + 44);
    for (int k = 0; k < layers; ++k) totals += Padded(DurationText(all[k]), 14);
    lines.push_back(totals + DurationText(all[Pattern::kLayers]));
    return lines;
}

LayoutSetResult SaveLayoutSets(const Drawing& d, const std::vector<std::string>& reportLines,
                               const std::string& savePath, const std::string& baseName, bool threeLayers,
                               const FileSetOptions& options, const Layout& layout)
{
    const ExtendedPrecision full;
    try {
        return SaveLayout(d, reportLines, savePath, baseName, threeLayers, options, layout);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(savePath + baseName);
    }
}

bool IsCutList(const std::string& path)
{
    if (!KindOf(path, false).Regular) return false;
    const Result<std::string> read = ReadSmallFile(path, size_t{1} << 20);
    return read && read.Value().rfind("Cut list of ", 0) == 0;
}

std::vector<std::string> CutListPanels(const std::string& path)
{
    std::vector<std::string> names;
    if (!KindOf(path).Regular) return names;
    const Result<std::string> read = ReadSmallFile(path, size_t{1} << 20);
    if (!read || read.Value().rfind("Cut list of ", 0) != 0) return names;
    const std::string& text = read.Value();
    std::istringstream in(text);
    bool rows = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string name, width;
        words >> name >> width;
        if (!rows) {
            rows = name == "panel" && width == "width";
            continue;
        }
        // A panel's row: its name, then its width (the totals' row says "all panels").
        if (width.empty() || !(std::isdigit(static_cast<unsigned char>(width[0])))) break;
        if (CheckPanelName(name)) names.push_back(name);
    }
    return names;
}

bool IsLayoutPanelSet(const std::string& folder, const std::string& leaf)
{
    for (size_t at = leaf.find('_'); at != std::string::npos; at = leaf.find('_', at + 1)) {
        const std::string owner = leaf.substr(0, at), panel = leaf.substr(at + 1);
        if (owner.empty() || panel.empty()) continue;
        for (const std::string& name : CutListPanels(folder + "/" + owner + kCutListSuffix))
            if (name == panel) return true;
    }
    return false;
}

namespace {

LayoutSetResult SaveDesign(const Drawing& d, const std::vector<std::string>& reportLines, const std::string& savePath,
                           const std::string& baseName, bool threeLayers, const FileSetOptions& options,
                           const Layout& layout)
{
    const std::string stem = savePath + baseName;
    const auto [folder, leaf] = SplitStem(stem);
    LayoutSetResult r;
    // One lock for the whole save: the front's files, every panel's and the
    // overview (a second save of the set waits for all of it).
    const SetLock lock(folder, TemporaryTag(leaf), options.LockWaitSeconds, options.OnWait);
    if (!lock.Error().empty()) {
        r.Fail("Cannot save \"" + Shortened(stem) + "\": " + lock.Error());
        return r;
    }
    const std::vector<std::string> before = CutListPanels(stem + kCutListSuffix);
    FileSetOptions locked = options;
    locked.HoldsLock = true;
    if (!layout.Empty())
        r = SaveLayoutSets(d, reportLines, savePath, baseName, threeLayers, locked, layout);
    else
        static_cast<FileSetResult&>(r) = SaveFileSet(d, reportLines, savePath, baseName, threeLayers, locked);
    if (!r.Ok()) return r;
    // What the earlier layout left that this design does not hold.
    auto remove = [&](const std::string& name) {
        if (KindOf(name, false).Regular && RemoveFile(name)) r.Removed.push_back(name);
    };
    for (const std::string& name : before) {
        const LayoutPanel* kept = nullptr;
        for (const LayoutPanel& p : layout.Panels)
            if (SamePanelName(p.Name, name)) kept = &p;
        if (kept != nullptr && kept->Name == name) continue;
        const std::string panelLeaf = PanelBaseName(leaf, name), panelTag = TemporaryTag(panelLeaf);
        for (const FileOfSet& f : EveryFileOfSet(true, PostOf(options).Extension)) {
            // A panel renamed only in case: its files under the old name go,
            // unless the folder takes both names for one file.
            const std::string old = PanelBaseName(stem, name) + f.Suffix;
            if (kept != nullptr && SameFile(old, PanelBaseName(stem, kept->Name) + f.Suffix)) continue;
            remove(old);
        }
        RemoveLeftTemporaries(folder, panelLeaf, panelTag);
        RemoveStaleLock(folder, panelTag);
    }
    // (Only a cut list and its overview: a file of that name that is none is
    // another set's.)
    if (layout.Empty() && IsCutList(stem + kCutListSuffix))
        for (const char* suffix : {kLayoutPictureSuffix, kCutListSuffix}) remove(stem + suffix);
    return r;
}

} // namespace

LayoutSetResult SaveDesignFiles(const Drawing& d, const std::vector<std::string>& reportLines,
                                const std::string& savePath, const std::string& baseName, bool threeLayers,
                                const FileSetOptions& options, const Layout& layout)
{
    try {
        return SaveDesign(d, reportLines, savePath, baseName, threeLayers, options, layout);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(savePath + baseName);
    }
}

} // namespace grovanta
