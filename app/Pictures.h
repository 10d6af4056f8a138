#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CarvedPage.h"
#include "app/ReliefRenderer.h"
#include "base/Status.h"
#include "model/Entries.h"

namespace grovanta {

// Pictures of a design made without its window: for "Save Picture",
// `grovanta --render` and the proof sheet.

// The design's pattern drawn with `seed` (the pattern alone, no previews),
// ready to be carved with its tool. Null when `stop` was set.
std::shared_ptr<const DrawResult> DrawnForPictures(const Entries& e, int seed, const std::atomic<bool>* stop = nullptr);
CarvedDesign CarvedDesignOf(const Entries& e, std::shared_ptr<const DrawResult> drawn);

// The Carved page's picture of the whole page as the panel hangs, as large
// as fits in `size` (a layout's panels named). Null when stopped.
QImage CarvedPictureIn(const CarvedDesign& d, QSize size, ReliefMaterial material,
                       const std::atomic<bool>* stop = nullptr);

// The largest side of a saved picture.
inline constexpr int kLargestPicture = 4096;

// The design's settings as a proof sheet's cover lists them: each field
// that applies, its caption and its value with its unit.
std::vector<std::pair<std::string, std::string>> SettingsOf(const Entries& e);

// The most seeds a proof sheet holds (a hundred pages and more).
inline constexpr size_t kMostProofSeeds = 400;

// The seeds a proof sheet is asked for, as typed: kFavouriteSeeds (the
// design's favourites) or a list of seeds ("200-215", "200,207"). Fault
// says why they make no sheet (None: Seeds are its seeds).
inline constexpr const char* kFavouriteSeeds = "favourites";
struct ProofSeeds {
    enum class Fault { None, NoFavourites, NotSeeds, TooMany };
    Fault Why = Fault::None;
    std::string Error;      // NotSeeds: what is wrong with the list
    std::vector<int> Seeds; // TooMany: all that were asked for
};
ProofSeeds ProofSeedsOf(const std::string& asked, const Entries& e);

// A proof sheet: a cover page (the design's name and settings), then the
// seeds carved, four to a page, each with its seed, the panel's size and the
// tool. `progress` is told of each seed done and may stop the sheet by
// returning false (nothing is written then). Letter paper for an inch
// design, A4 for a metric one.
Status WriteProofSheet(const std::string& path, const Entries& e, const std::string& title,
                       const std::vector<int>& seeds, const std::function<bool(int done)>& progress = {});

} // namespace grovanta
