// The bytes of the saved file set, pinned. The digests were taken from a
// build whose documents and reports had been checked line by line; any
// change to the engine or the writers must keep them. The
// BMP digests changed once, on purpose: their resolution fields now say
// 3937 pixels per metre (100 per inch, as drawn) instead of 3780.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/wait.h>

#include <sstream>
#include <thread>

#include "cli/CliRun.h"
#include "base/ExtMath.h"
#include "tests/Sha256.h"
#include "tests/TestUtil.h"

using namespace grovanta;

namespace fs = std::filesystem;

namespace {

// One case: the name labels the generated test and its failure messages, args is the option text
// handed to the program, and the keys of digests are the complete list of files the run may leave.
// A missing file and an extra one both fail the test, so a set without previews or without a third
// layer leaves those names out.
struct PinnedSet {
    const char* name;
    const char* args;
    std::map<std::string, std::string> digests; // file -> SHA-256
};
// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// PinnedSet. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const PinnedSet& s, std::ostream* os) { *os << s.name; }

// Positions matter: the 53-bit test picks entries 0 and 5 by index, so inserting or reordering
// sets changes what it covers. Names must stay unique once '-' has become '_'. That test also
// splits args at whitespace with no regard for quotes, so an option value must not contain spaces.
const PinnedSet kSets[] = {
    {"inch-defaults",
     "",
     {
      {"D.txt", "b3b7ded963d80c1d39df97d406b86dec029d85d15b9a5ceffbfc03f68677799b"},
      {"D_All.EPS", "9d365166dc761f0b3f041e12089253d1a31779bf2c5277782d269857005f44ed"},
      {"D_L1.BMP", "280f0ef9a1772bdade677f2133b4ab5e2e012e9857a09d28bf187aefedfae027"},
      {"D_L1.EPS", "8cf722f44867a24b90c27bd91ec88f12dd71c6f5eec6136814088b5e00898015"},
      {"D_L2.BMP", "d3a278d0e8de935866cf59737b14d172972ae46abffe7c442b8b912216d2ae70"},
      {"D_L2.EPS", "182cec4979c27db0e126860612e184f357c9a7a288f77974e40f6d4092332aba"},
      {"D_L3.BMP", "84ac2977733317c19fc78f9534d73fb953d2b93d2a9f1e467ac394ba0ff57518"},
      {"D_L3.EPS", "e83b63fa6c124f40248aec60ac7dfd99c9621a12b0aac167378b57e3d8d0273d"},
     }},
    {"mm-defaults",
     "--mm",
     {
      {"D.txt", "01c11de86a541b61cc4d32fdf6b03a04be187d0a5cdf757dfae2b4a677f1e695"},
      {"D_All.EPS", "92e48853594a3fbf70a7f46292faee62d58c4d2bce59e09b0d7236fcefcd5472"},
      {"D_L1.BMP", "95f29dddd79a83c21f7741c271a7b0a4210cd9f2e3385fe3a531e5f96508dff1"},
      {"D_L1.EPS", "1b26c2d1765d848bb6fe50fe154abc3b28e6cf228d6b6c2396319f3dc3474827"},
      {"D_L2.BMP", "2d8f70e63c191b51bca4a333bb0b6073c50ff2dbbf82acfe1d478cf137e52956"},
      {"D_L2.EPS", "a84096aecba2e629bac27a0bf58d313e89630c851ff9ea338e7d76edcad2844d"},
      {"D_L3.BMP", "b28e1bff2fb5d28ea9c6ab8b83b80c4ad472f7d3f2ffa11172a3f377512544b9"},
      {"D_L3.EPS", "e67a3e03a3be5b794406b130c7517dd1cbbd16af5bd0ebfe5cb9ef33e59ffef2"},
     }},
    {"inch-2layers-evolution-off",
     "--three-layers no --evolutionary no --seed 4711",
     {
      {"D.txt", "7b6d79ad8c0277b074ca5ee1cbd7787e507c1088f0434a33360780ce1d83c7e4"},
      {"D_All.EPS", "ee8db562295376a3605de27e401f9c90557de09537d7324d78503d0466bd8f4a"},
      {"D_L1.BMP", "f51ceaa016cb98f8eb008a4071e33299155d3f1a7fcadedb4f3e852c4524db82"},
      {"D_L1.EPS", "2d04d131fcfe7c608d7de2aeca49c528b548eafe93e928883b998ace26b7a9f6"},
      {"D_L2.BMP", "f89d86af1df863e74039bb2986dbe40b7310be64d670b7b7a99c89bf605f06e8"},
      {"D_L2.EPS", "690c27788686bd732516904f67324c1c063652c82b06d198bc43c4cbcd4f7fef"},
     }},
    {"inch-wobble-plus",
     "--wobbles-per-line 3 --wobble-amplitude 40 --seed 1234",
     {
      {"D.txt", "375599d7ffe0b622fae6bfc33d648439341c186070cba3938f24a5e8c46f8d33"},
      {"D_All.EPS", "3e2846861ff7fcaa3e9dc7b37dd9a7015ab396184a1ebbecb12f360a00a6c722"},
      {"D_L1.BMP", "52eb5d83cf9ec467d030ce5965fa69e1964c1274bdd5a5f0865120ca340f8634"},
      {"D_L1.EPS", "e2a5facbd703ad940b0d977f79d4171e917ab45573da6582eec93aad400f2f3e"},
      {"D_L2.BMP", "e90efc11b79eb31d76b9e6ce98c28605345ca739950735893c2d23890958591a"},
      {"D_L2.EPS", "59ca2262a9ab78210ac5617be67351fdcad786f5b74907b53a475bc613f2144d"},
      {"D_L3.BMP", "2427916397dac02b8fdc5083d92a4de9507f886dd59fc9c46679dca918a8723a"},
      {"D_L3.EPS", "e55534aa78899ad1d2545094e12c1fc505b13abc59f856a065675ef492362d5e"},
     }},
    {"inch-wobble-minus-progressive",
     "--wobbles-per-line -2 --wobble-amplitude 60 --progressive-wobble-shift yes --seed 999",
     {
      {"D.txt", "f711980eca7849a5c05f65a6939f6175f197fefccf3e310f0a0398dc237c4d62"},
      {"D_All.EPS", "149d49550952f9a52b1f3a4d75ab1b8f4f67e5f6fcbe90fd56d89ac4d79d2b85"},
      {"D_L1.BMP", "9c0a61e99a6c14ca4a3cb8013fc91bfdbaf9ba1514eecbab099fbde015b06923"},
      {"D_L1.EPS", "13b92ec958bd7c68b70784c2657ff2a32798939a8633a2897226b7aa704f166e"},
      {"D_L2.BMP", "29f4463f9c74fb044b5d168af063d97462a649b4952194412c553708410e919f"},
      {"D_L2.EPS", "02f4099648069fbb38dfc0f8c09516e03e5cabcc47638fdafb124afbd1c0de91"},
      {"D_L3.BMP", "be757c2ab6002cb574cecd2075ef7d5c319f80606310b2fc9d62a1827479dd8a"},
      {"D_L3.EPS", "69f790bb98c5c244a26a7481d0840f6569def3776b67ca7c840f0ac3d474258e"},
     }},
    {"inch-asymmetric-variable",
     "--symmetric-left-right no --symmetric-top-bottom no --variable-heights yes --cycle-height 45 --seed 321",
     {
      {"D.txt", "0688a435a56fd54c3eed6bd717e99b661ad61ea7727de7887740dc3bba3bc420"},
      {"D_All.EPS", "5bfd12bef16d4b7fb53273fdb37999b0aefc1700c48c9eaa13dbd4c6389ab2df"},
      {"D_L1.BMP", "3cebcc70b5ef55d58e3efd9d1b225f25197e3742f4406d9c058b3bfa7b812d3d"},
      {"D_L1.EPS", "e74f3526be07b9e5a6a1ea095bf07812c0006d4656d1f3ac03e4614823359de4"},
      {"D_L2.BMP", "46b5be3d018b822fba89294380b7c7a57481bf05d555657f9518ba76552bed12"},
      {"D_L2.EPS", "266844bc5a220f3804b4fad29d30836c7c45ff2ff1d96ef2bfa2f9b636dc36e8"},
      {"D_L3.BMP", "864453e9afb1f6d9c03671e0880d130e42fd6a05423004b732ffd223659df58b"},
      {"D_L3.EPS", "2ebd4d9bc755aa72a7ecffd66819424af69d04ad6764545eb20a80d362e3170b"},
     }},
    {"mm-2layers-asymmetric",
     "--mm --three-layers no --symmetric-left-right no --variable-heights yes --groove-x-offset 70 --seed 10000",
     {
      {"D.txt", "55daceef9e82c9f8e8a2a0f5251b143817e367ae2a4232cca3daf93370ebe648"},
      {"D_All.EPS", "652e7ed3c394103bf86c52542440601468cdebad0ccfc2987091a411da56c55b"},
      {"D_L1.BMP", "dd247efdc97624a08025c0a3e4112bb995ff906d3dc22610e9e1db12a3abee2c"},
      {"D_L1.EPS", "c5090c38f2a0ae95f743cf713acf3b4997fbb49510f83dd85b68516d93dfdb69"},
      {"D_L2.BMP", "e348bdffaf97b5d6853ade2859273bddb4b7480d834490de0dfe66264a0b061c"},
      {"D_L2.EPS", "502c0f8f09fb65521f2455cc4b5b6b526f9d8e2810dc09f90d3c08f6f8ba4f0e"},
     }},
    {"mm-tall-wobble",
     "--mm --min-height 30 --max-height 60 --wobbles-per-line -5 --wobble-amplitude 100 --progressive-wobble-shift yes --seed 100",
     {
      {"D.txt", "2177a6874eb69cf3ab66e0052772c92ede3bd9d670bbeb3af5cd61d17f5b5049"},
      {"D_All.EPS", "0d09340519f77395cc148c80e9b1883a94ce12e74fe431f229a20630627ebd32"},
      {"D_L1.BMP", "0687d80e832edae7d3b4cda066917a75f2bd241284398394a02553e7ca8178dd"},
      {"D_L1.EPS", "ebb444d888939b1f76b75dff2f831d66f0d96426479bc78b46a1958b3132dc60"},
      {"D_L2.BMP", "4483dfd53eb61bdb0492ed0214087381167f9b414f1f3264da68a5aa1dfe9ac5"},
      {"D_L2.EPS", "c006d3c2816e8ed50ebfd56d6dfcce8656e2001e3aaae490ee504f7aaadef537"},
      {"D_L3.BMP", "0be741d7ff1f7ed560f2865dffc8174439d71f65545571d3df889d1970f34df7"},
      {"D_L3.EPS", "138b735de31795ee5d2cb9a72d1ac0e5886ebbdb7a1ebd18f60dc3153fe67528"},
     }},
    {"inch-previews-skipped",
     "--panel-width 3000 --panel-height 3000 --border-x 1000 --border-y 1000 --groove-sets 1 --min-cycle-width 3000 --max-cycle-width 3000",
     {
      {"D.txt", "8918dbcd47aaf6c9950e140e7f2bff922b25e1c97e91d675f312619bbeb57e28"},
      {"D_All.EPS", "5efcc391eeb4bb0d8e5b1efa1e021874e2a2f9a4fcddfa4de7354b0eb27a3b96"},
      {"D_L1.EPS", "bbf79a58762d63099568b1c362b698ede22c51c788bfda97cdd1a5d94caeed5f"},
      {"D_L2.EPS", "af266ecf8c6b51039f3d91b94f77167c48eb0789528af05808ca8506feb44ec1"},
      {"D_L3.EPS", "38ef4240d6a66f32be7f0038fc84eb5c4b682de64affef29e74fdaaf2a5de0ab"},
     }},
    {"inch-tiny-one-set",
     "--panel-width 1 --panel-height 1 --border-x 0.5 --border-y 0.5 --groove-sets 1 --min-cycle-width 3 --max-cycle-width 3",
     {
      {"D.txt", "6dbbec483a232755c24ac5b45eda74d4dd4d97755a6a9564becfa46f14adbb23"},
      {"D_All.EPS", "282c003d8db41082e7d3a700ca32f220e3ed3872c6107283d8f0f357ab0f3f0c"},
      {"D_L1.BMP", "5106f5b28c444b6374d33dd38656726e5f1130d3097727a9beda2e5f10a946a0"},
      {"D_L1.EPS", "6c00fc637d899e35f71ea61f2c3286f1adab585790fc7849e90952c79b6d7907"},
      {"D_L2.BMP", "9c87919ea9ca4af6a2b903923a35fd0bb0bdbf79ad920c642d36969eb01c2547"},
      {"D_L2.EPS", "346da63b1e74700577af057593c736df9b40ac86093f198f80ec21162fcfe674"},
      {"D_L3.BMP", "c6c3d47e2f962dc277d3a6819176a233cfd0707cfbc07efb6e4977b29d25e491"},
      {"D_L3.EPS", "7f24c5ebc2ed77c4b60af303120d8e271b94eb1e7e2b361e86e19fa3a794fdc1"},
     }},
    {"mm-evolution-off-odd",
     "--mm --evolutionary no --cycle-width 0 --cycle-height 100 --groove-sets 7 --panel-width 123.456 --seed 2024",
     {
      {"D.txt", "80c7e097716dd4882b9875dfd1e7ae02fdc9d7e38b5dcba6e3e7f25f9257aab8"},
      {"D_All.EPS", "c5fc1f89d9263a0d344a219e9c762f2ade1388517f80bf3cdfcdb4ff621a04d9"},
      {"D_L1.BMP", "df1ab13779fe0f6953f2728ae5e7a87fb1139ff929f605c9cb6fb109a478c223"},
      {"D_L1.EPS", "bddcb80ae53560420836e112e7223ec8ff4c1f7f0dc6142106c943e2152849bb"},
      {"D_L2.BMP", "d69f7c0f9e7bb538cafe95769fc8e54bd5d66571a053723cabb3372783aaac42"},
      {"D_L2.EPS", "57ad60b0195fb314a358963ee3b1c868c6d70df98e4f910ff757b30eb1010ee7"},
      {"D_L3.BMP", "d05013548901193d657e6d69444315fb28547b578611d4c4f6039dbcc8065f35"},
      {"D_L3.EPS", "195a42b244b7026e274aaf629f42e53f665ce9dd16166b5c3baaaead2b426511"},
     }},
};

// Runs the command-line program in a fresh folder; returns the folder's files.
std::map<std::string, std::string> SaveSet(const testutil::TempDir& dir, const std::string& args)
{
    // (Its output goes outside the folder, which then holds only the set.)
    // GROVANTA_CLI_COMMAND: another program to check, such as the Windows
    // one under Wine ("wine64 .../grovanta-cli.exe").
    const char* other = std::getenv("GROVANTA_CLI_COMMAND");
    // The override is used unquoted so that it can hold a launcher followed by a program. The
    // built-in path is joined with single quotes at compile time, which keeps a path with spaces
    // one word.
    const std::string program = other != nullptr ? std::string(other) : "'" GROVANTA_CLI_PATH "'";
    // The fixed base name is why the digest tables of all sets share names such as D.txt and
    // D_L1.EPS.
    const testutil::ProcessResult r = testutil::RunCommand(program + " " + args + " --basename D", dir.path);
    // EXPECT, because ASSERT returns without a value and does not compile in a function that
    // returns a map. After a failed run the files found are therefore still collected and
    // returned.
    EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
    // The order of a directory listing is unspecified; the map sorts by file name, so callers can
    // compare its keys with those of the digest tables directly.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path))
        files[e.path().filename().string()] = testutil::ReadFile(e.path());
    return files;
}

} // namespace

// Checks the digest helper itself, since a fault there would make every pinned set fail. "abc"
// fits in one 64-byte block; the 1000 bytes fill 15 blocks (960 bytes) and leave 40, so both the
// chaining of blocks and the padding of a partly filled one are covered.
TEST(PinnedBytes, Sha256OfAKnownText)
{
    EXPECT_EQ(testutil::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(testutil::Sha256Hex(std::string(1000, 'a')),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

// Holds no state of its own; it only carries the parameter, and the instantiation below makes one
// test from each entry of kSets.
class PinnedSetTest : public testing::TestWithParam<PinnedSet> {};

TEST_P(PinnedSetTest, EveryFileKeepsItsBytes)
{
    const PinnedSet& s = GetParam();
    testutil::TempDir dir("grovanta_pinned");
    const auto files = SaveSet(dir, s.args);
    std::vector<std::string> names, expected;
    for (const auto& [name, bytes] : files) names.push_back(name);
    for (const auto& [name, digest] : s.digests) expected.push_back(name);
    // The names are compared before any digest, and fatally: the loop below looks up each file
    // with at(), which throws for a name that has no digest. Both lists come from sorted maps, so
    // equal sets of names give equal vectors.
    ASSERT_EQ(names, expected) << s.args;
    for (const auto& [name, bytes] : files) EXPECT_EQ(testutil::Sha256Hex(bytes), s.digests.at(name)) << name;
}

// A thread that starts with the x87 unit at 53-bit precision (as threads
// the system makes do on Windows) still draws and writes the same bytes:
// drawing and every writer set full precision for themselves. The file
// set's own threads inherit the 53 bits here.
TEST(PinnedBytes, AThreadAtDoublePrecisionWritesTheSameBytes)
{
#if defined(__x86_64__) || defined(__i386__)
    // The defaults, and the asymmetric set with variable heights. The braces copy both entries
    // into a temporary list that lives until the loop ends, so the reference s stays valid.
    for (const PinnedSet& s : {kSets[0], kSets[5]}) {
        testutil::TempDir dir("grovanta_53bit");
        int code = -1;
        bool reduced = false;
        // The control word belongs to a thread, so changing it in a short-lived one leaves the
        // precision of the test thread, and of the tests after this one, alone. The results are
        // captured by reference and read only after join().
        std::thread([&] {
            SetX87ControlWord(0x027F); // 53-bit significands, round to nearest
            // Near 1 a 64-bit significand has steps of 2^-63 and would keep the added 2^-60; with
            // 53 bits the steps are 2^-52 and the sum rounds back to 1. The volatile operands make
            // the addition happen at run time, where the control word applies, instead of being
            // folded by the compiler.
            volatile long double one = 1, tiny = 0x1p-60L;
            reduced = one + tiny == one; // the word took: extended sums round to double
            // The first element stands for the program name, as in argv.
            std::vector<std::string> args = {"grovanta-cli", "--out", dir.path.string(), "--basename", "D"};
            std::istringstream words(s.args);
            for (std::string w; words >> w;) args.push_back(w);
            // Called inside this process because a child process would not run on this thread with
            // its reduced precision.
            code = RunCli(args, '.');
        }).join();
        // Checked out here because a fatal assertion inside the lambda would leave only the
        // lambda, not the test. If the precision was not reduced, matching digests would prove
        // nothing.
        ASSERT_TRUE(reduced);
        ASSERT_EQ(code, 0) << s.name;
        // Goes by the pinned names, so a missing file is noticed but an extra one is not; the
        // comparison of name lists in EveryFileKeepsItsBytes covers that.
        for (const auto& [name, digest] : s.digests) {
            const fs::path file = dir.path / name;
            ASSERT_TRUE(fs::exists(file)) << file;
            EXPECT_EQ(testutil::Sha256Hex(testutil::ReadFile(file)), digest) << s.name << " " << name;
        }
    }
#else
    // Reports the test as skipped, so that other processors do not show a pass for something that
    // never ran.
    GTEST_SKIP() << "no x87 unit";
#endif
}

INSTANTIATE_TEST_SUITE_P(Sets, PinnedSetTest, testing::ValuesIn(kSets),
                         [](const testing::TestParamInfo<PinnedSet>& i) {
                             std::string n = i.param.name;
                             // GoogleTest accepts only letters, digits and underscores in the name
                             // of a parameterized test, so "inch-defaults" runs as
                             // Sets/PinnedSetTest.EveryFileKeepsItsBytes/inch_defaults.
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// The one small document to read when a digest fails: a 1 inch panel with
// half-inch borders, one groove set and cycles wider than the page.
TEST(PinnedBytes, TinyPageDocumentText)
{
    // These are the options of the set "inch-tiny-one-set", so the fixture text and that set's
    // digest for D_L1.EPS describe the same bytes and have to be changed together.
    testutil::TempDir dir("grovanta_pinned");
    const auto files = SaveSet(dir, "--panel-width 1 --panel-height 1 --border-x 0.5 --border-y 0.5 --groove-sets 1 "
                                    "--min-cycle-width 3 --max-cycle-width 3");
    // Fatal, because at() on the next line would throw if the file had not been written.
    ASSERT_EQ(files.count("D_L1.EPS"), 1u);
    EXPECT_EQ(files.at("D_L1.EPS"), testutil::ReadFile(fs::path(GROVANTA_FIXTURES) / "tiny_L1.EPS"));
}
