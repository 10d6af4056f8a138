#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "model/Design.h"

namespace grovanta {

// The window's undo and redo: the design after each edit. An edit is one
// step however many keystrokes it takes: the changes of one source (a
// field, the layout table, the output choices) go into the step they
// began until another source changes or the edit is ended (the focus moves
// on, an undo or a redo).
class DesignHistory {
public:
    // A new or opened design: the only state, nothing to undo.
    void Reset(const Design& d);
    // The design after a change by `source`.
    void Record(const Design& d, const void* source);
    void EndEdit() { FOpen = nullptr; }

    bool CanUndo() const { return FAt > 0; }
    bool CanRedo() const { return FAt + 1 < FSteps.size(); }
    // The design before the current step (after the next one); only when
    // there is one.
    const Design& Undo();
    const Design& Redo();

private:
    struct Step {
        Design State;
        std::string Text; // as a design file writes it: equal texts, equal designs
    };
    std::vector<Step> FSteps;
    size_t FAt = 0;
    const void* FOpen = nullptr; // the source whose edit the current step is, while it goes on
};

} // namespace grovanta
