// Draws are reentrant: four seeds drawn at once on four threads give the
// same documents and previews as the same draws one after another.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/Draw.h"
#include "model/Entries.h"
#include "model/Translate.h"
#include "writers/EpsWriter.h"

using namespace grovanta;

namespace {

struct SeedFiles {
    std::string documents; // all four documents, one after another
    std::string pixels;    // the three rasters, row by row
};

SeedFiles DrawSeed(int seed)
{
    Entries e = InitialEntries();
    e.Seed.SetValue(float(seed));
    e.WobblesPerLine.SetValue(2);
    e.WobbleAmplitude.SetValue(30);
    e.VariableHeights = true;
    const auto d = std::make_unique<Drawing>();
    DrawLayers(*d, ReadParameters(e));
    SeedFiles r;
    for (int which : {kAllLayers, 0, 1, 2}) r.documents += EpsDocumentText(d->Grooves, which);
    for (const Raster& image : d->Image)
        for (int y = 0; y < image.Height(); ++y)
            r.pixels.append(reinterpret_cast<const char*>(image.Row(y)), image.StrideBytes());
    return r;
}

} // namespace

TEST(Reentrancy, FourSeedsOnFourThreadsEqualTheSameDrawsInTurn)
{
    const int seeds[4] = {200, 201, 4711, 9999};
    SeedFiles inTurn[4], together[4];
    for (int i = 0; i < 4; ++i) inTurn[i] = DrawSeed(seeds[i]);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { together[i] = DrawSeed(seeds[i]); });
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(inTurn[i].documents.empty());
        EXPECT_EQ(inTurn[i].documents, together[i].documents) << "seed " << seeds[i];
        EXPECT_EQ(inTurn[i].pixels, together[i].pixels) << "seed " << seeds[i];
    }
    EXPECT_NE(inTurn[0].documents, inTurn[1].documents);
}
