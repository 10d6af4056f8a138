#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

#include "cam/Layout.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace grovanta {

class CarvedPage;

// The "Layout" page: the doors and drawer fronts that share the pattern, as
// a table (name, width, height, x, y; added, removed and typed into), and the
// front carved with their outlines. A typed number is taken as a field takes
// it (limited to the range, shown with three decimals); a layout that is no
// layout (two panels overlapping, one name twice, a front beyond the largest
// page) is said in red and not taken: the design keeps the last one that was.
class LayoutPage : public QWidget {
    Q_OBJECT
public:
    LayoutPage(char decimalSeparator, QWidget* parent = nullptr);

    // Shows a layout (of a design opened, or converted to another unit).
    void Show(const Layout& layout, bool millimetres);
    // The layout the design takes: the table's, or the last good one while
    // the table's is no layout.
    const Layout& Taken() const { return FTaken; }
    // Empty while the table holds a layout; else why it is none.
    const QString& Problem() const { return FProblem; }
    QTableWidget* Table() const { return FTable; }
    CarvedPage* Carved() const { return FCarved; }
    // Adds a panel as the "Add panel" button does: of the given size for the
    // first, of the last one's size beside it for the next.
    void AddPanel(double width, double height);
    // The panel fields' size, for the first panel added.
    std::function<std::pair<double, double>()> PanelSize;
    void RemovePanel(int row);

signals:
    // The layout the design takes changed (an empty one: no layout).
    void Changed();

private:
    void Edited(int row, int column);
    void Check();
    void Fill(const Layout& layout);
    LayoutPanel PanelOf(int row) const;

    char FSeparator;
    bool FMillimetres = false;
    QTableWidget* FTable;
    QPushButton *FAdd, *FRemove;
    QLabel* FState;
    CarvedPage* FCarved;
    Layout FTaken;
    QString FProblem;
    bool FFilling = false;
};

} // namespace grovanta
