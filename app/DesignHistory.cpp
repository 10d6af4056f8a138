#include "app/DesignHistory.h"

namespace grovanta {

namespace {
// Enough for a session's edits; the oldest go first.
constexpr size_t kMostSteps = 500;
} // namespace

void DesignHistory::Reset(const Design& d)
{
    FSteps.clear();
    FSteps.push_back({d, DesignFileText(d)});
    FAt = 0;
    FOpen = nullptr;
}

void DesignHistory::Record(const Design& d, const void* source)
{
    std::string text = DesignFileText(d);
    if (FSteps.empty()) return Reset(d);
    if (text == FSteps[FAt].Text) return; // (a control shown the value it had)
    if (source != nullptr && source == FOpen && FAt > 0) {
        // The same edit goes on; typed back to where it began, it is no step.
        if (text == FSteps[FAt - 1].Text) {
            FSteps.erase(FSteps.begin() + std::ptrdiff_t(FAt), FSteps.end());
            --FAt;
            FOpen = nullptr;
            return;
        }
        FSteps[FAt] = {d, std::move(text)};
        FSteps.resize(FAt + 1); // (nothing to redo after an edit)
        return;
    }
    FSteps.resize(FAt + 1);
    FSteps.push_back({d, std::move(text)});
    if (FSteps.size() > kMostSteps) FSteps.erase(FSteps.begin());
    FAt = FSteps.size() - 1;
    FOpen = source;
}

const Design& DesignHistory::Undo()
{
    FOpen = nullptr;
    if (FAt > 0) --FAt;
    return FSteps[FAt].State;
}

const Design& DesignHistory::Redo()
{
    FOpen = nullptr;
    if (FAt + 1 < FSteps.size()) ++FAt;
    return FSteps[FAt].State;
}

} // namespace grovanta
