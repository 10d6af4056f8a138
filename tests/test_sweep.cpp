// Random parameter sets across the full ranges of every control: each draw
// must finish, repeat byte for byte, and give well-formed documents and
// rasters of the stated size (or previews reported as skipped).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/Draw.h"
#include "tests/DrawTestUtil.h"
#include "model/Entries.h"
#include "model/Translate.h"
#include "engine/Tracer.h"

using namespace grovanta;

namespace {

// Folds the text into 64 bits by xoring in one byte and multiplying, with wraparound, so both the
// bytes and their order count. DrawAndCheck compares these values instead of the texts, which
// keeps a failure message to two numbers rather than two whole documents.
uint64_t Hash(const std::string& text)
{
    uint64_t h = 1469598103934665603ULL;
    // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended and
    // flip the upper 56 bits too.
    for (char c : text) h = (h ^ uint8_t(c)) * 1099511628211ULL;
    return h;
}

// Paths, line lengths and numbers of one document.
void CheckDocument(const std::vector<std::string>& lines, const std::string& what)
{
    ASSERT_GE(lines.size(), 14u) << what;
    bool open = false;
    for (size_t i = 14; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l == "newpath") {
            ASSERT_FALSE(open) << what << " line " << i;
            open = true;
            continue;
        }
        // The path stays open here, since a stroke must still follow before the next newpath or
        // comment.
        if (l == "closepath") {
            ASSERT_TRUE(open) << what << " line " << i;
            continue;
        }
        if (l == "stroke") {
            ASSERT_TRUE(open) << what << " line " << i;
            open = false;
            continue;
        }
        if (!l.empty() && l[0] == '%') {
            ASSERT_FALSE(open) << what << " comment inside a path, line " << i;
            continue;
        }
        ASSERT_TRUE(open) << what << " drawing outside a path, line " << i << ": " << l;
        // Operands come before their operator, so numbers counts the operands waiting for one and
        // operators counts those already served.
        int numbers = 0, operators = 0;
        for (size_t at = 0; at < l.size();) {
            if (l[at] == ' ') {
                ++at;
                continue;
            }
            const size_t stop = l.find(' ', at);
            const std::string w = l.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
            at = stop == std::string::npos ? l.size() : stop;
            // The operand count of a known operator, or -1 for a word that must be a number. In
            // "1.000 2.000 M 3.000 4.000 L" the count reaches 2 twice and is reset twice. An
            // unknown operator falls through to strtod and fails there as a bad number.
            const int need = w == "arc" ? 5 : (w == "M" || w == "L" || w == "RL") ? 2 : -1;
            if (need >= 0) {
                ASSERT_EQ(numbers, need) << what << " line " << i << ": " << l;
                numbers = 0;
                ++operators;
                continue;
            }
            char* end = nullptr;
            const double v = std::strtod(w.c_str(), &end);
            // strtod accepts "inf" and "nan" and stops quietly at trailing junk, so the end
            // pointer and isfinite are both needed.
            ASSERT_TRUE(end != w.c_str() && *end == 0 && std::isfinite(v)) << what << " bad number " << w;
            const size_t dot = w.find('.');
            // "12.345" has its dot at 2 and a size of 6, which gives 4: the dot and three digits.
            // Whole numbers without a dot pass as well.
            ASSERT_TRUE(dot == std::string::npos || w.size() - dot == 4) << what << " " << w; // three decimals
            ++numbers;
        }
        // Operands left over here would mean that an operator was parted from them by a line
        // break.
        ASSERT_EQ(numbers, 0) << what << " line " << i;
        // A line may pass 80 characters only when it holds a single operator and so could not be
        // split between operators.
        ASSERT_TRUE(l.size() <= 80 || operators == 1) << what << " line " << i << " is " << l.size() << " long";
    }
    ASSERT_FALSE(open) << what << " ends inside a path";
}

// The fixed seed makes the cases repeat from run to run with the same standard library. Each call
// advances the one generator, so adding, dropping or reordering a call changes all the cases after
// it.
struct Sweep {
    std::mt19937 rng{20261217};
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    bool Coin(double p = 0.5) { return std::bernoulli_distribution(p)(rng); }
    // The list must not be empty, as its size is the divisor.
    float Pick(std::initializer_list<float> v) { return v.begin()[rng() % v.size()]; }
};

// Draws the same parameters twice and compares the results, then checks the first drawing by
// itself. Both drawings are static, so each draw starts on objects that still hold the previous
// case.
void DrawAndCheck(const Entries& e, const std::string& what)
{
    static Drawing a, b;
    const DesignParameters p = ReadParameters(e);
    DrawLayers(a, p);
    DrawLayers(b, p);
    for (int which : {kAllLayers, 0, 1, 2}) {
        ASSERT_EQ(Hash(EpsDocumentText(a.Grooves, which)), Hash(EpsDocumentText(b.Grooves, which)))
            << what << " document " << which << " differs between two draws";
        CheckDocument(DocLines(a, which), what + " document " + std::to_string(which));
    }
    // The page is the panel with a border on both sides: a panel of 10 with borders of 1 gives 12.
    // The sum is made in long double and rounded once, on the way into ToPixelX.
    const long double pageW = p.BorderX * 2 + static_cast<long double>(p.PanelWidth);
    const long double pageH = p.BorderY * 2 + static_cast<long double>(p.PanelHeight);
    // The height goes through ToPixelX too, so one scale is expected on both axes.
    const int W = ToPixelX(p, double(pageW)), H = ToPixelX(p, double(pageH));
    for (int i = 0; i < 3; ++i) {
        if (a.PreviewsSkipped()) {
            ASSERT_EQ(a.Image[i].Width(), 0) << what;
            ASSERT_FALSE(a.PreviewError.empty());
        } else {
            ASSERT_EQ(a.Image[i].Width(), W) << what;
            ASSERT_EQ(a.Image[i].Height(), H) << what;
            // Only the middle row of the first two rasters is compared between the draws.
            if (i < 2 && a.Image[i].Width() > 0) {
                ASSERT_EQ(0, std::memcmp(a.Image[i].Row(H / 2), b.Image[i].Row(H / 2), a.Image[i].StrideBytes()));
            }
        }
    }
    // With two layers the third raster still has the full size, but must stay blank.
    if (!p.ThreeLayers && !a.PreviewsSkipped()) {
        ASSERT_EQ(a.Image[2].CountBlack(), 0u) << what;
    }
}

// The switches, the cycle width and height and the groove offset are not in this text. For those,
// go by the case number, which the fixed seed ties to one set of values.
std::string Describe(const Entries& e)
{
    std::string s = e.Millimetres ? "mm" : "inch";
    for (const FloatEntry* f : {&e.PanelWidth, &e.PanelHeight, &e.BorderX, &e.BorderY, &e.GrooveSets,
                                &e.MinCycleWidth, &e.MaxCycleWidth, &e.MinHeight,
                                &e.MaxHeight, &e.WobblesPerLine, &e.WobbleAmplitude, &e.Seed})
        s += " " + f->Text;
    return s;
}

} // namespace

TEST(Sweep, RandomSmallPages)
{
    Sweep r;
    for (int n = 0; n < 300; ++n) {
        Entries e = InitialEntries();
        e.Millimetres = r.Coin();
        const float scale = e.Millimetres ? 25 : 1;
        // A uniform draw hardly ever lands on its end value, so now and then the limit itself is
        // chosen.
        e.PanelWidth.SetValue(r.Coin(0.1) ? 1 : r.Uniform(1, 12 * scale));
        e.PanelHeight.SetValue(r.Coin(0.1) ? 1 : r.Uniform(1, 12 * scale));
        e.BorderX.SetValue(r.Coin(0.2) ? 0.5f : r.Uniform(0.5f, 2 * scale));
        e.BorderY.SetValue(r.Coin(0.2) ? 0.5f : r.Uniform(0.5f, 2 * scale));
        e.GrooveSets.SetValue(r.Coin(0.1) ? r.Pick({1, 200}) : r.Uniform(1, 40));
        // Minimum and maximum are drawn independently, here and for the heights, so the minimum
        // may well be the larger one and the draw has to cope.
        e.MinCycleWidth.SetValue(r.Coin(0.1) ? r.Pick({1, 3000}) : r.Uniform(1, 10 * scale));
        e.MaxCycleWidth.SetValue(r.Coin(0.1) ? r.Pick({1, 3000}) : r.Uniform(1, 10 * scale));
        e.MinHeight.SetValue(r.Coin(0.1) ? r.Pick({0.1f, 100}) : r.Uniform(0.1f, 2 * scale));
        e.MaxHeight.SetValue(r.Coin(0.1) ? r.Pick({0.1f, 100}) : r.Uniform(0.1f, 2 * scale));
        e.WobblesPerLine.SetValue(r.Coin(0.3) ? 0 : r.Uniform(-20, 20));
        e.WobbleAmplitude.SetValue(r.Coin(0.1) ? r.Pick({0, 100}) : r.Uniform(0, 100));
        e.CycleWidth.SetValue(r.Uniform(0, 100));
        e.CycleHeight.SetValue(r.Uniform(0, 100));
        e.GrooveXOffset.SetValue(r.Uniform(0, 100));
        e.Seed.SetValue(r.Uniform(100, 10000));
        e.ThreeLayers = r.Coin();
        e.ProgressiveWobbleShift = r.Coin();
        e.SymmetricLeftRight = r.Coin();
        e.VariableHeights = r.Coin();
        e.SymmetricTopBottom = r.Coin();
        e.Evolutionary = r.Coin();
        DrawAndCheck(e, "case " + std::to_string(n) + ": " + Describe(e));
        // Stops at the first bad case, since an ASSERT inside the helper does not end this test.
        if (HasFatalFailure()) return;
    }
}

TEST(Sweep, Extremes)
{
    struct Case {
        const char* name;
        bool mm;
        float panelX, panelY, borderX, borderY, sets, minW, maxW, minH, maxH, wobbles, amp;
    } cases[] = {
        {"largest metric page", true, 3000, 3000, 1000, 1000, 200, 100, 200, 10, 20, 0, 0},
        {"largest inch page, previews skipped", false, 3000, 3000, 1000, 1000, 1, 3000, 3000, 100, 100, 20, 100},
        {"smallest page, most sets", false, 1, 1, 0.5f, 0.5f, 200, 1, 1, 100, 100, -20, 100},
        {"wide strip, 200 cycles", true, 3000, 1, 0.5f, 0.5f, 12, 1, 1, 0.1f, 100, 20, 50},
        {"tall strip", false, 1, 3000, 0.5f, 0.5f, 200, 3000, 1, 0.1f, 0.1f, -7, 100},
    };
    for (const Case& c : cases) {
        Entries e = InitialEntries();
        e.Millimetres = c.mm;
        e.PanelWidth.SetValue(c.panelX);
        e.PanelHeight.SetValue(c.panelY);
        e.BorderX.SetValue(c.borderX);
        e.BorderY.SetValue(c.borderY);
        e.GrooveSets.SetValue(c.sets);
        e.MinCycleWidth.SetValue(c.minW);
        e.MaxCycleWidth.SetValue(c.maxW);
        e.MinHeight.SetValue(c.minH);
        e.MaxHeight.SetValue(c.maxH);
        e.WobblesPerLine.SetValue(c.wobbles);
        e.WobbleAmplitude.SetValue(c.amp);
        e.VariableHeights = true;
        // Switched on for the two cases with negative wobbles, -20 and -7.
        e.ProgressiveWobbleShift = c.wobbles < 0;
        const auto t0 = std::chrono::steady_clock::now();
        DrawAndCheck(e, c.name);
        // The time covers both draws and all the checks. It is printed only; no limit is tested.
        std::printf("%s: %.0f ms\n", c.name, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
}
