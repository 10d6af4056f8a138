// Controllers' posts: a user's own post file, the hostile ones, and the
// OpenSBP programs read by a reader of the language's published commands.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/Rs274.h"
#include "tests/TestUtil.h"
#include "writers/GcodeDialects.h"
#include "writers/Post.h"

using namespace grovanta;
namespace fs = std::filesystem;
using testutil::Interpret;

TEST(Posts, EveryControllersPostIsReadAsAUsersWouldBe)
{
    // The language may stand after the blocks: they are read in it.
    const Result<Post> late = ParsePost("name: s\nstart: SA\nstart: IF %(25)={other-units} THEN GOTO UNIT_ERROR\n"
                                        "end: END\nlanguage: opensbp\n");
    ASSERT_TRUE(late.Ok()) << late.Error();
    EXPECT_TRUE(late.Value().CrLf);
    EXPECT_EQ(late.Value().Extension, ".sbp");
    for (const GcodeDialectRow& d : GcodeDialects()) {
        const Result<Post> p = ParsePost(d.PostText);
        ASSERT_TRUE(p.Ok()) << d.Key << ": " << p.Error();
        EXPECT_FALSE(p.Value().End.empty()) << d.Key;
    }
}

TEST(Posts, HostilePostFilesAreRefusedByTheirLineAndNothingIsWritten)
{
    const std::string ok = "name: x\nstart: {units}\nend: M30\n";
    std::string many = "name: x\n";
    for (int k = 0; k < 101; ++k) many += "start: G17\n";
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "the post has no \"name:\" line"},
        {"name: x\nstart: {units}\n", "the post has no \"end:\" line"},
        {"name: x\nend: M30\n", "does not set the unit: a start line with {units}"},
        {ok + "start: G0 X1\n", "line 4: \"G0\" moves the machine"},
        {ok + "start: G53 Z0\n", "line 4: \"Z0\" moves the machine"},
        {ok + "start: S1000 M3\n", "\"M3\" starts the spindle"},
        {ok + "start: G21 (mm)\n", "holds no comment"},
        {ok + "start: G64 P{tol}\n", "\"{tol}\" is no placeholder"},
        {ok + "language: basic\n", "line 4: the language is \"gcode\" or \"opensbp\""},
        {ok + "colour: red\n", "\"colour\" is no setting of a post"},
        {ok + "extension: nc\n", "the extension is one that programs have (.nc, .ngc, .tap, .gcode, .cnc, .sbp)"},
        {ok + "extension: /../x\n", "the extension is one that programs have"},
        {ok + "extension: .txt\n", "not \".txt\""},
        {ok + "retract: G53 G0 Z5\n", "the retract is a move to the machine's top"},
        {ok + "arcs: maybe\n", "arcs is \"yes\" or \"no\""},
        {ok + "just words\n", "line 4: not \"setting: value\""},
        {ok + "note: \x01\n", "not printable ASCII"},
        {ok + "note: " + std::string(300, 'a') + "\n", "longer than 200 characters"},
        {std::string(70 * 1024, '#'), "is too large (71,680 bytes; at most 65,536 bytes)"},
        {many + "end: M30\n", "more than 100 start lines"},
        {"name: s\nlanguage: opensbp\nstart: J3,1,1,1\nend: END\n", "\"J3\" moves the machine or runs the spindle"},
        {"name: s\nstart: JZ,1\nend: END\nlanguage: opensbp\n", "line 2: \"JZ\" moves the machine"},
    };
    testutil::TempDir dir("grovanta_posts");
    for (const auto& c : cases) {
        testutil::WriteFile(dir.path / "p.post", c.text);
        fs::remove_all(dir.path / "out");
        const testutil::ProcessResult r = testutil::RunCli("--post p.post --formats gcode --out out", dir.path);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << "\n" << r.err;
        EXPECT_TRUE(!fs::exists(dir.path / "out") || fs::is_empty(dir.path / "out")) << c.says << ": written";
    }
    // Not a file at all.
    fs::create_directories(dir.path / "folder.post");
    const testutil::ProcessResult folder = testutil::RunCli("--post folder.post --formats gcode", dir.path);
    EXPECT_EQ(folder.code, 2);
    EXPECT_NE(folder.err.find("the post \"folder.post\""), std::string::npos) << folder.err;
}

// A shop's own post: its blocks around the moves, its extension, read by
// rs274 with the work offset and tool the post sets; a later save with a
// controller's post removes the files of the earlier one.
TEST(Posts, AUsersPostWritesItsBlocksAndItsExtension)
{
    testutil::TempDir dir("grovanta_own_post");
    testutil::WriteFile(dir.path / "shop.post",
                        "# the shop's router\nname: Shop router\nextension: .tap\ndwell: milliseconds\n"
                        "start: {units}\nstart: G90 G94 G17 G55\nstart: T1 M6 G43 H1\nend: M5\nend: M30\n");
    const testutil::ProcessResult r =
        testutil::RunCli("--post shop.post --groove-sets 3 --formats gcode --basename Door", dir.path);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(fs::exists(dir.path / "Door_L1.tap"));
    EXPECT_FALSE(fs::exists(dir.path / "Door_L1.nc"));
    const std::string text = testutil::ReadFile(dir.path / "Door_L1.tap");
    EXPECT_NE(text.find("(for Shop router: sets G20 G90 G94 G17 G55 T1 M6 G43 H1)\nG20\nG90 G94 G17 G55\nT1 M6 G43 H1\n"),
              std::string::npos)
        << text.substr(0, 1200);
    EXPECT_NE(text.find("\nG4 P2000\n"), std::string::npos) << "the dwell in milliseconds";
    // How to hold the panel, after where clamps may not be.
    EXPECT_NE(text.find(": the cutter sweeps that area)\n(hold-down: where that area covers the panel's edges, hold it "
                        "from below"),
              std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 7), "M5\nM30\n");
    std::string failure;
    fs::create_directories(dir.path / "read");
    testutil::WriteFile(dir.path / "read" / "Door_L1.ngc", text);
    EXPECT_FALSE(Interpret(dir.path / "read" / "Door_L1.ngc", 1, false, &failure).empty()) << failure;
    EXPECT_TRUE(failure.empty()) << failure;
    // The same set with the controller's post: the .tap files are another design's.
    const testutil::ProcessResult again = testutil::RunCli("--groove-sets 3 --formats gcode --basename Door", dir.path);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_TRUE(fs::exists(dir.path / "Door_L1.nc"));
    EXPECT_FALSE(fs::exists(dir.path / "Door_L1.tap"));
    EXPECT_NE(again.err.find("removed from an earlier save of this set: "), std::string::npos) << again.err;
}

namespace {

// A reader of OpenSBP as ShopBot's command reference gives it: each line a
// comment ('), a label (NAME:), or a two-letter command (or PAUSE, END, IF)
// with its comma-separated arguments in their fixed order. Positions are
// absolute after SA; MS sets the speeds in units per second.
struct SbpPoint {
    bool cut;
    double x, y, z;
    double perMinute; // a cut's speed
};
struct SbpProgram {
    std::vector<SbpPoint> points; // every move's end
    int arcs = 0;
    std::vector<std::string> faults;
    bool unitCheck = false, spindleOn = false, spindleOff = false, ended = false;
};

SbpProgram ReadSbp(const std::string& text, bool mm)
{
    SbpProgram p;
    std::map<std::string, int> arity = {{"M2", 2}, {"J2", 2}, {"M3", 3}, {"J3", 3}, {"MZ", 1}, {"JZ", 1}, {"MX", 1},
                                        {"MY", 1}, {"JX", 1},  {"JY", 1}, {"MS", 2}, {"JS", 2}, {"TR", 1},  {"CG", 7},
                                        {"C6", 0}, {"C7", 0},  {"SA", 0}, {"SR", 0}, {"MH", 0}, {"JH", 0},  {"CN", 1}};
    double x = 0, y = 0, z = 0, speed = 0;
    bool absolute = false, known = false;
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        auto fault = [&](const std::string& why) { p.faults.push_back("line " + std::to_string(n) + ": " + why + ": " + line); };
        if (line.empty() || line.back() != '\r') fault("not ended by CR LF");
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '\'') continue;
        if (line.back() == ':') continue; // a label
        if (line.rfind("IF %(25)=", 0) == 0) {
            p.unitCheck = line == (mm ? "IF %(25)=0 THEN GOTO UNIT_ERROR" : "IF %(25)=1 THEN GOTO UNIT_ERROR");
            continue;
        }
        if (line == "END") {
            p.ended = true;
            break; // (what follows is the unit's error branch)
        }
        if (line.rfind("PAUSE", 0) == 0) continue;
        const std::string command = line.substr(0, 2);
        const auto a = arity.find(command);
        if (a == arity.end() || (line.size() > 2 && line[2] != ',' && line[2] != ' ')) {
            fault("no command of the language");
            continue;
        }
        std::vector<std::string> args;
        std::istringstream fields(line.size() > 3 ? line.substr(3) : std::string());
        for (std::string f; std::getline(fields, f, ',');) args.push_back(f);
        if (int(args.size()) != a->second) {
            fault("takes " + std::to_string(a->second) + " arguments");
            continue;
        }
        auto number = [&](size_t k) { return std::strtod(args[k].c_str(), nullptr); };
        if (command == "SA") absolute = true;
        else if (command == "SR") absolute = false;
        else if (command == "MS") speed = number(0) * 60, known = true;
        else if (command == "C6") p.spindleOn = true;
        else if (command == "C7") p.spindleOff = true;
        else if (command[0] == 'M' || command[0] == 'J') {
            if (!absolute) fault("a move before SA");
            const bool cut = command[0] == 'M';
            if (cut && !known) fault("a cut before its speed");
            if (command[1] == '2' || command[1] == '3') x = number(0), y = number(1);
            if (command[1] == '3') z = number(2);
            if (command[1] == 'Z') z = number(0);
            p.points.push_back({cut, x, y, z, cut ? speed : 0});
        } else if (command == "CG") {
            // Dia empty, the end, the centre from the start, T(rue), the turn.
            if (!args[0].empty() || args[5] != "T" || (args[6] != "1" && args[6] != "-1")) fault("not a plain arc");
            const double ex = number(1), ey = number(2), cx = x + number(3), cy = y + number(4);
            const double r0 = std::hypot(x - cx, y - cy), r1 = std::hypot(ex - cx, ey - cy);
            if (std::fabs(r0 - r1) > (mm ? 0.01 : 0.0004)) fault("the end is not on the arc's circle");
            x = ex, y = ey;
            ++p.arcs;
            p.points.push_back({true, x, y, z, speed});
        }
    }
    return p;
}

} // namespace

// The OpenSBP programs of a carving and of a pocketing: the reader finds
// only the language's commands, the unit check, the spindle on and off and
// the end; every move ends where the G-code for GRBL, read by rs274, ends,
// at the same speed.
TEST(OpenSbp, TheProgramsMoveAsTheGcodeDoesInTheLanguagesCommands)
{
    testutil::TempDir dir("grovanta_opensbp");
    for (const std::string design :
         {"--groove-sets 3 --arc-tolerance 0", "--mm --strategy pocket --tool-shape flat --tool-diameter 6 --groove-sets 4"}) {
        SCOPED_TRACE(design);
        const bool mm = design.rfind("--mm", 0) == 0;
        for (const char* d : {"grbl", "opensbp"}) {
            const testutil::ProcessResult r =
                testutil::RunCli(design + " --formats gcode --dialect " + d + " --basename " + d, dir.path);
            ASSERT_EQ(r.code, 0) << r.err;
        }
        const SbpProgram sbp = ReadSbp(testutil::ReadFile(dir.path / "opensbp_L1.sbp"), mm);
        for (const std::string& f : sbp.faults) ADD_FAILURE() << f;
        EXPECT_TRUE(sbp.unitCheck && sbp.spindleOn && sbp.spindleOff && sbp.ended);
        const std::string gcode = testutil::ReadFile(dir.path / "grbl_L1.nc");
        int gcodeArcs = 0;
        for (size_t at = gcode.find("\nG2 "); at != std::string::npos; at = gcode.find("\nG2 ", at + 1)) ++gcodeArcs;
        for (size_t at = gcode.find("\nG3 "); at != std::string::npos; at = gcode.find("\nG3 ", at + 1)) ++gcodeArcs;
        EXPECT_EQ(sbp.arcs, gcodeArcs);
        if (gcodeArcs > 0) continue; // (rs274 reads arcs as chords: compared move by move without them)
        std::string failure;
        const std::vector<testutil::InterpretedMove> read = Interpret(dir.path / "grbl_L1.nc", 1, mm, &failure);
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_EQ(sbp.points.size(), read.size());
        // (rs274 prints four decimals.)
        const double unit = mm ? 1e-3 : 1e-4;
        for (size_t k = 0; k < read.size(); ++k) {
            const SbpPoint& s = sbp.points[k];
            const testutil::InterpretedMove& g = read[k];
            ASSERT_EQ(s.cut, g.feed) << "move " << k;
            EXPECT_NEAR(s.x, g.x, unit) << "move " << k;
            EXPECT_NEAR(s.y, g.y, unit) << "move " << k;
            EXPECT_NEAR(s.z, g.z, unit) << "move " << k;
            if (s.cut) {
                EXPECT_NEAR(s.perMinute, g.rate, 0.01) << "move " << k;
            }
        }
    }
}

// A design saved with a post keeps it whole: the design writes its programs
// with it when the post file is gone; a design whose post is broken is
// refused, naming the post's fault.
TEST(Posts, ADesignKeepsItsOwnPost)
{
    testutil::TempDir dir("grovanta_design_post");
    testutil::WriteFile(dir.path / "shop.post",
                        "name: Shop router\nextension: .tap\nstart: {units}\nstart: G90 G94 G17 G55\nend: M30\n");
    ASSERT_EQ(testutil::RunCli("--post shop.post --groove-sets 3 --formats gcode --save-design d.grovanta --basename A",
                               dir.path)
                  .code,
              0);
    fs::remove(dir.path / "shop.post");
    const testutil::ProcessResult again = testutil::RunCli("--design d.grovanta --basename B", dir.path);
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(testutil::ReadFile(dir.path / "B_L1.tap"), testutil::ReadFile(dir.path / "A_L1.tap"));
    // A controller given after the design is the design's no more.
    const testutil::ProcessResult other = testutil::RunCli("--design d.grovanta --dialect linuxcnc --basename L", dir.path);
    ASSERT_EQ(other.code, 0) << other.err;
    EXPECT_TRUE(fs::exists(dir.path / "L_L1.nc"));
    EXPECT_EQ(other.err.find("is not used"), std::string::npos) << other.err;
    // Saved again from the design, it keeps the post.
    ASSERT_EQ(testutil::RunCli("--design d.grovanta --save-design e.grovanta --basename C", dir.path).code, 0);
    EXPECT_NE(testutil::ReadFile(dir.path / "e.grovanta").find("Shop router"), std::string::npos);

    std::string text = testutil::ReadFile(dir.path / "d.grovanta");
    const size_t at = text.find("start: G90 G94 G17 G55");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, std::string("start: G90 G94 G17 G55").size(), "start: G0 X1");
    testutil::WriteFile(dir.path / "broken.grovanta", text);
    const testutil::ProcessResult broken = testutil::RunCli("--design broken.grovanta --basename D", dir.path);
    EXPECT_EQ(broken.code, 2);
    EXPECT_NE(broken.err.find("\"output\".\"post\": line 4: \"G0\" moves the machine"), std::string::npos) << broken.err;
    EXPECT_FALSE(fs::exists(dir.path / "D.txt"));
}

// A machine profile: its controller's programs (a --dialect after it wins),
// and hostile profiles refused by their line.
TEST(Machines, AProfileNamesItsControllerAndHostileOnesAreRefused)
{
    testutil::TempDir dir("grovanta_machines");
    ASSERT_EQ(testutil::RunCli("--machine linuxcnc-router --groove-sets 3 --formats gcode --basename L", dir.path).code, 0);
    EXPECT_NE(testutil::ReadFile(dir.path / "L_L1.nc").find("(for LinuxCNC: "), std::string::npos);
    ASSERT_EQ(testutil::RunCli("--machine linuxcnc-router --dialect grbl --groove-sets 3 --formats gcode --basename G",
                               dir.path)
                  .code,
              0);
    EXPECT_NE(testutil::ReadFile(dir.path / "G_L1.nc").find("(for GRBL 1.1: "), std::string::npos);
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"travel: 800 800 100\n", "no \"name:\" line"},
        {"name: m\n", "no \"travel:\" line"},
        {"name: m\ntravel: 800 800\n", "line 2: travel is three positive numbers, X Y Z"},
        {"name: m\ntravel: 800 800 -1\n", "line 2: travel is three positive numbers"},
        {"name: m\ntravel: 800 800 100 5\n", "line 2: travel is three numbers"},
        {"name: m\ntravel: 1 1 1\nspeed: 3\n", "line 3: \"speed\" is no setting of a machine"},
        {"name: m\ncontroller: fanuc\ntravel: 1 1 1\n", "the profile's controller \"fanuc\" is not one of the controllers"},
        {"name: m\ntravel: 1 1 1\nrate: 100 100 100\n", "a \"rate:\" line but no \"acceleration:\" line"},
        {"name: m\ntravel: 1 1 1\nacceleration: 0 5 5\nrate: 1 1 1\n", "line 3: acceleration is three positive numbers"},
        {"name: m\ntravel: 1 1 1\ncorners: round\n", "line 3: corners is \"junction-deviation MM\" or \"blend\""},
        {"name: m\ntravel: 1 1 1\ncorners: junction-deviation -2\n", "line 3: corners is a positive number"},
        {"name: m\ntravel: 1 1 1\narc-chords: 1e400\n", "line 3: arc-chords is a positive number of at most 10 mm"},
    };
    for (const auto& c : cases) {
        testutil::WriteFile(dir.path / "m.txt", c.text);
        fs::remove_all(dir.path / "out");
        const testutil::ProcessResult r = testutil::RunCli("--machine m.txt --formats gcode --out out", dir.path);
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.says << "\n" << r.err;
        EXPECT_TRUE(!fs::exists(dir.path / "out") || fs::is_empty(dir.path / "out")) << c.says;
    }
}

// Roughing's programs per controller: a job program for LinuxCNC changes
// tools within it (the post's T1 M6 G43 H1 after the machine-top retract,
// every position written again after it); GRBL has no changer, so its job
// is two programs; per layer, each layer's roughing is a program of its
// own, which a later save without roughing removes. The estimates name
// each tool's part.
TEST(Posts, RoughingChangesToolsWhereThePostCanAndElseWritesAProgramPerTool)
{
    testutil::TempDir dir("grovanta_rough_posts");
    const std::string design = "--groove-sets 4 --panel-width 10 --panel-height 8 --roughing-diameter 0.25 --formats gcode ";
    const testutil::ProcessResult lc =
        testutil::RunCli(design + "--dialect linuxcnc --program job --basename C --out lc", dir.path);
    ASSERT_EQ(lc.code, 0) << lc.err;
    EXPECT_EQ(testutil::FolderNames(dir.path / "lc"), (std::vector<std::string>{"C.txt", "C_Job.nc"}));
    const std::string job = testutil::ReadFile(dir.path / "lc" / "C_Job.nc");
    EXPECT_NE(job.find("(first, roughing what the carving takes"), std::string::npos);
    EXPECT_NE(job.find("(then, after the tool change, T1: carving each groove"), std::string::npos);
    const size_t block =
        job.find("(tool change: T1, 1.0000 in ball-nose; set its length before it cuts)\nG53 G0 Z0\nT1 M6\nG43 H1\n");
    ASSERT_NE(block, std::string::npos) << job.substr(0, 3000);
    EXPECT_LT(job.find("\nM5\n"), block);
    EXPECT_EQ(job.find("M6"), job.rfind("M6"));
    // After the change the first move states Z as well.
    const size_t move = job.find("\nG0", block);
    ASSERT_NE(move, std::string::npos);
    const std::string after = job.substr(move + 1, job.find('\n', move + 1) - move - 1);
    EXPECT_NE(after.find('Z'), std::string::npos) << after;
    std::string failure;
    EXPECT_FALSE(testutil::Interpret(dir.path / "lc" / "C_Job.nc", 1, false, &failure).empty()) << failure;

    const testutil::ProcessResult grbl = testutil::RunCli(design + "--program job --basename G --out grbl", dir.path);
    ASSERT_EQ(grbl.code, 0) << grbl.err;
    EXPECT_EQ(testutil::FolderNames(dir.path / "grbl"),
              (std::vector<std::string>{"G.txt", "G_Job.nc", "G_Job_Rough.nc"}));
    const std::string first = testutil::ReadFile(dir.path / "grbl" / "G_Job_Rough.nc");
    const std::string second = testutil::ReadFile(dir.path / "grbl" / "G_Job.nc");
    EXPECT_EQ(first.find("M6"), std::string::npos);
    EXPECT_EQ(second.find("M6"), std::string::npos);
    EXPECT_NE(first.find("(RUN BEFORE THE CARVING: then change to the carving tool  T1  and set its length)"),
              std::string::npos);
    EXPECT_NE(second.find("(RUN AFTER THE ROUGHING: the carving starts from the floor"), std::string::npos);
    EXPECT_EQ(second.find("roughing what the carving takes"), std::string::npos);

    const testutil::ProcessResult layers = testutil::RunCli(design + "--basename L --out layers", dir.path);
    ASSERT_EQ(layers.code, 0) << layers.err;
    EXPECT_EQ(testutil::FolderNames(dir.path / "layers"),
              (std::vector<std::string>{"L.txt", "L_L1.nc", "L_L1_Rough.nc", "L_L2.nc", "L_L2_Rough.nc", "L_L3.nc",
                                        "L_L3_Rough.nc"}));
    for (const char* line : {"G-code L L1: ", "G-code L L1 roughing: ", "G-code L L3 roughing: ", "G-code L job: "})
        EXPECT_NE(layers.out.find(line), std::string::npos) << line << "\n" << layers.out;
    ASSERT_EQ(testutil::RunCli("--groove-sets 4 --panel-width 10 --panel-height 8 --formats gcode --basename L --out layers",
                               dir.path)
                  .code,
              0);
    EXPECT_EQ(testutil::FolderNames(dir.path / "layers"),
              (std::vector<std::string>{"L.txt", "L_L1.nc", "L_L2.nc", "L_L3.nc"}));
}
