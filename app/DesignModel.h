#pragma once
#include <QObject>

#include "model/Entries.h"
#include "model/Fields.h"

namespace grovanta {

// The design the window edits, owned in one place: every field's entry and
// the layout. The fields' controls and the Layout page write their changes
// into it; the window's reactions follow its signals, and read it instead
// of the widgets.
class DesignModel : public QObject {
    Q_OBJECT
public:
    explicit DesignModel(const Entries& start, QObject* parent = nullptr) : QObject(parent), FEntries(start) {}

    const Entries& Current() const { return FEntries; }

    // One field changed: `write` sets its entry (and nothing else).
    template <class Write> void Edit(const Field& f, Write&& write)
    {
        write(FEntries);
        emit Changed(&f);
    }
    // The Layout page took a layout (the window follows the page's own signal).
    void SetLayout(const Layout& layout) { FEntries.PanelLayout = layout; }
    // A drawn door outline read from its file (the Door Outline field says
    // whether it is used).
    void SetDrawnOutline(std::vector<Outline> outlines) { FEntries.DrawnOutline = std::move(outlines); }
    void SetFavourites(std::vector<int> seeds) { FEntries.Favourites = std::move(seeds); }
    // The entries as a whole, said by no signal: a caller that shows them
    // (an opened design) raises the fields' own changes as it shows them.
    void Reset(const Entries& e) { FEntries = e; }

signals:
    void Changed(const Field* field);

private:
    Entries FEntries;
};

} // namespace grovanta
