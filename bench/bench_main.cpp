// Timings of the draw and of the draw plus saving, for the defaults and for
// the largest page in millimetres. Peak memory is reported as a counter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

#include "cli/CliOptions.h"
#include "engine/Draw.h"
#include "model/Entries.h"
#include "model/Translate.h"
#include "writers/FileSet.h"
#include "writers/LayoutSet.h"
#include "cam/Relief.h"
#include "cam/ReliefPicture.h"

using namespace grovanta;

namespace fs = std::filesystem;

namespace {

Entries LargeEntries()
{
    const CliParse p = ParseCli({"grovanta-bench", "--mm", "--panel-width", "3000", "--panel-height", "3000",
                                 "--border-x", "1000", "--border-y", "1000", "--groove-sets", "200"},
                                '.');
    return p.request.entries;
}

std::string ScratchDir()
{
    const fs::path d = fs::temp_directory_path() / ("grovanta_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d.string() + "/";
}

double PeakRssMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

Drawing& SharedDrawing()
{
    static Drawing d;
    return d;
}

void BM_DefaultDraw(benchmark::State& state)
{
    const Entries e = InitialEntries();
    Drawing& d = SharedDrawing();
    for (auto _ : state) {
        DrawDesign(d, e, '.');
        benchmark::DoNotOptimize(d.Grooves.GrooveCount());
    }
}
BENCHMARK(BM_DefaultDraw)->Unit(benchmark::kMillisecond);

void BM_DefaultDrawAndSave(benchmark::State& state)
{
    const Entries e = InitialEntries();
    const std::string dir = ScratchDir();
    Drawing& d = SharedDrawing();
    for (auto _ : state) {
        const DesignParameters p = DrawDesign(d, e, '.');
        const FileSetResult r = SaveFileSet(d, d.Report, dir, "Bench", p.ThreeLayers);
        if (!r.Ok()) state.SkipWithError(r.Error().c_str());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_DefaultDrawAndSave)->Unit(benchmark::kMillisecond);

void BM_LargeDrawAndSave(benchmark::State& state)
{
    const Entries e = LargeEntries();
    const std::string dir = ScratchDir();
    Drawing& d = SharedDrawing();
    uint64_t model = 0;
    for (auto _ : state) {
        const DesignParameters p = DrawDesign(d, e, '.');
        const FileSetResult r = SaveFileSet(d, d.Report, dir, "Large", p.ThreeLayers);
        if (!r.Ok()) state.SkipWithError(r.Error().c_str());
        model = 0;
        for (const PatternLayer& l : d.Grooves.Layers) model += l.Points.Size() * sizeof(PatternPoint);
    }
    uint64_t rasters = 0;
    for (const Raster& r : d.Image) rasters += r.StrideBytes() * r.Height();
    state.counters["model_MB"] = model / 1e6;
    state.counters["rasters_MB"] = rasters / 1e6;
    state.counters["peak_rss_MB"] = PeakRssMB() * 1.048576;
    state.counters["budget_MB"] = 1.1 * (model + rasters) / 1e6;
    fs::remove_all(dir);
}
BENCHMARK(BM_LargeDrawAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with SVG and DXF beside the default set (merged, trimmed to the
// page). Run alone (--benchmark_filter) for its own peak memory.
void DrawAndSaveVectors(benchmark::State& state, const Entries& e, const char* base)
{
    const std::string dir = ScratchDir();
    Drawing& d = SharedDrawing();
    FileSetOptions files;
    files.Formats.Set("svg", true);
    files.Formats.Set("dxf", true);
    for (auto _ : state) {
        const DesignParameters p = DrawDesign(d, e, '.');
        const FileSetResult r = SaveFileSet(d, d.Report, dir, base, p.ThreeLayers, files);
        if (!r.Ok()) state.SkipWithError(r.Error().c_str());
    }
    state.counters["peak_rss_MB"] = PeakRssMB() * 1.048576;
    fs::remove_all(dir);
}

void BM_DefaultDrawAndSaveVectors(benchmark::State& state) { DrawAndSaveVectors(state, InitialEntries(), "Bench"); }
BENCHMARK(BM_DefaultDrawAndSaveVectors)->Unit(benchmark::kMillisecond);

void BM_LargeDrawAndSaveVectors(benchmark::State& state) { DrawAndSaveVectors(state, LargeEntries(), "Large"); }
BENCHMARK(BM_LargeDrawAndSaveVectors)->Unit(benchmark::kMillisecond)->Iterations(3);

// Tool paths: the G-code programs alone (the drawing done once, outside
// the timing), beside the draw and save of the default set above.
void Toolpaths(benchmark::State& state, const Entries& e, const char* base)
{
    const std::string dir = ScratchDir();
    Drawing& d = SharedDrawing();
    const DesignParameters p = DrawDesign(d, e, '.');
    FileSetOptions files;
    files.Formats = FormatSet::None();
    files.Formats.Set("gcode", true);
    files.Machining = MachiningOf(e);
    for (auto _ : state) {
        const FileSetResult r = SaveFileSet(d, d.Report, dir, base, p.ThreeLayers, files);
        if (!r.Ok()) state.SkipWithError(r.Error().c_str());
    }
    state.counters["peak_rss_MB"] = PeakRssMB() * 1.048576;
    fs::remove_all(dir);
}
// (The start settings carve the grooves with a ball-nose.)
void BM_DefaultToolpaths(benchmark::State& state) { Toolpaths(state, InitialEntries(), "Bench"); }
BENCHMARK(BM_DefaultToolpaths)->Unit(benchmark::kMillisecond);
// The start design roughed first with a 1/4 inch end mill: its programs
// beside the carving's alone (BM_DefaultToolpaths).
void BM_DefaultToolpathsRoughing(benchmark::State& state)
{
    Entries e = InitialEntries();
    e.RoughingDiameter.SetValue(0.25f);
    Toolpaths(state, e, "Bench");
}
BENCHMARK(BM_DefaultToolpathsRoughing)->Unit(benchmark::kMillisecond);
void BM_LargeToolpaths(benchmark::State& state) { Toolpaths(state, LargeEntries(), "Large"); }
BENCHMARK(BM_LargeToolpaths)->Unit(benchmark::kMillisecond)->Iterations(2);

// Pocketing the start design with a 1/4 inch end mill, as the tool paths
// were made before carving.
void BM_DefaultPocketToolpaths(benchmark::State& state)
{
    Entries e = InitialEntries();
    e.Strategy = CutStrategy::Pocket;
    e.ToolShape = ToolShape::Flat;
    e.ToolDiameter.SetValue(0.25f);
    Toolpaths(state, e, "Bench");
}
BENCHMARK(BM_DefaultPocketToolpaths)->Unit(benchmark::kMillisecond)->Iterations(2);

// The start design as a cathedral door with a 2 in frame, beside the
// rectangular door (BM_DefaultToolpaths, BM_DefaultRelief).
Entries CathedralDoor()
{
    Entries e = InitialEntries();
    e.Outline = OutlineShape::Cathedral;
    e.ArchInset.SetValue(2);
    e.FrameWidth.SetValue(2);
    return e;
}
void BM_CathedralToolpaths(benchmark::State& state) { Toolpaths(state, CathedralDoor(), "Bench"); }
BENCHMARK(BM_CathedralToolpaths)->Unit(benchmark::kMillisecond);

// The relief model of the carved panel (the drawing done once, outside
// the timing): the start design at the previews' 100 pixels per inch, and
// the large case at 1 pixel per millimetre.
void Relief(benchmark::State& state, const Entries& e, double pixelsPerUnit)
{
    Drawing& d = SharedDrawing();
    DrawDesign(d, e, '.');
    const MachiningSettings m = MachiningOf(e);
    for (auto _ : state) {
        const HeightMap map = CarvedRelief(d.Grooves, m, GeometryOf(e), pixelsPerUnit);
        benchmark::DoNotOptimize(map.Z.data());
    }
    state.counters["peak_rss_MB"] = PeakRssMB() * 1.048576;
}
void BM_DefaultRelief(benchmark::State& state) { Relief(state, InitialEntries(), 100); }
BENCHMARK(BM_DefaultRelief)->Unit(benchmark::kMillisecond);
void BM_CathedralRelief(benchmark::State& state) { Relief(state, CathedralDoor(), 100); }
BENCHMARK(BM_CathedralRelief)->Unit(benchmark::kMillisecond);
// At a window's fitted view (about 600 pixels across the page) and a
// gallery thumbnail's (about 300).
// The window's picture of it at a fitted view (about 600 pixels across the
// page) and a gallery thumbnail's (about 180), with its shading.
void Picture(benchmark::State& state, double pixelsPerUnit)
{
    const Entries e = InitialEntries();
    Drawing& d = SharedDrawing();
    DrawDesign(d, e, '.');
    const MachiningSettings m = MachiningOf(e);
    HeightMap map;
    for (auto _ : state) {
        CarvedPicture(map, d.Grooves, m, GeometryOf(e), pixelsPerUnit);
        const RgbImage shaded = ShadedRelief(map, ReliefMaterial::Wood, 0.125);
        benchmark::DoNotOptimize(shaded.Rgb.data());
    }
}
void BM_DefaultPictureFitted(benchmark::State& state) { Picture(state, 20); }
BENCHMARK(BM_DefaultPictureFitted)->Unit(benchmark::kMillisecond);
void BM_DefaultPictureThumbnail(benchmark::State& state) { Picture(state, 6); }
BENCHMARK(BM_DefaultPictureThumbnail)->Unit(benchmark::kMillisecond);
// The pattern alone, without previews: what a carved thumbnail draws.
void BM_DefaultPatternOnly(benchmark::State& state)
{
    const DesignParameters p = ReadParameters(InitialEntries());
    Drawing d;
    for (auto _ : state) {
        DrawLayers(d, p, false);
        benchmark::DoNotOptimize(d.Grooves.GrooveCount());
    }
}
BENCHMARK(BM_DefaultPatternOnly)->Unit(benchmark::kMillisecond);
void BM_LargeRelief(benchmark::State& state) { Relief(state, LargeEntries(), 1); }
BENCHMARK(BM_LargeRelief)->Unit(benchmark::kMillisecond)->Iterations(2);

// The cost of making the files durable: the same saves without syncing
// each file to the disk and the folder at the end.
void SaveUnsynced(benchmark::State& state, const Entries& e, const char* base)
{
    const std::string dir = ScratchDir();
    Drawing& d = SharedDrawing();
    FileSetOptions files;
    files.Sync = false;
    for (auto _ : state) {
        const DesignParameters p = DrawDesign(d, e, '.');
        const FileSetResult r = SaveFileSet(d, d.Report, dir, base, p.ThreeLayers, files);
        if (!r.Ok()) state.SkipWithError(r.Error().c_str());
    }
    fs::remove_all(dir);
}
void BM_DefaultDrawAndSaveUnsynced(benchmark::State& state) { SaveUnsynced(state, InitialEntries(), "Bench"); }
BENCHMARK(BM_DefaultDrawAndSaveUnsynced)->Unit(benchmark::kMillisecond);
void BM_LargeDrawAndSaveUnsynced(benchmark::State& state) { SaveUnsynced(state, LargeEntries(), "Large"); }
BENCHMARK(BM_LargeDrawAndSaveUnsynced)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// A sideboard's front, 2400 x 900 mm: four doors and a drawer front above
// them as a layout, against the same front as one design, every format.
const char* const kSideboard = "name,width,height,x,y\n"
                               "Door1,597.75,700,0,0\nDoor2,597.75,700,600.75,0\nDoor3,597.75,700,1201.5,0\n"
                               "Door4,597.75,700,1802.25,0\nDrawer,2400,197,0,703\n";

void DrawAndSaveFront(benchmark::State& state, bool layout)
{
    const std::string dir = ScratchDir();
    const std::string csv = dir + "sideboard.csv";
    FILE* f = std::fopen(csv.c_str(), "wb");
    std::fputs(kSideboard, f);
    std::fclose(f);
    std::vector<std::string> args = {"grovanta-bench", "--mm", "--formats", "eps,bmp,svg,dxf,gcode,relief"};
    if (layout)
        args.insert(args.end(), {"--layout", csv});
    else
        args.insert(args.end(), {"--panel-width", "2400", "--panel-height", "900"});
    const CliParse parse = ParseCli(args, '.');
    if (!parse.Ok()) state.SkipWithError(parse.Error().c_str());
    const Entries& e = parse.request.entries;
    Drawing& d = SharedDrawing();
    for (auto _ : state) {
        const DesignParameters p = DrawDesign(d, e, '.');
        const FileSetResult r = SaveDesignFiles(d, d.Report, dir, "Side", p.ThreeLayers,
                                                SaveOptionsOf(e, parse.request.formats), e.PanelLayout);
        if (!r.Ok()) state.SkipWithError(r.Error().c_str());
        state.counters["files"] = double(r.Written.size());
    }
    state.counters["peak_rss_MB"] = PeakRssMB() * 1.048576;
    fs::remove_all(dir);
}
void BM_SideboardOneDesign(benchmark::State& state) { DrawAndSaveFront(state, false); }
void BM_SideboardLayout(benchmark::State& state) { DrawAndSaveFront(state, true); }
BENCHMARK(BM_SideboardOneDesign)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SideboardLayout)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
