/*
 * Keeps the table of panels and the layout the design takes in step. After an edit the rows are
 * read back into a Layout and tried on entries of its own; FTaken changes only when that succeeds,
 * otherwise FProblem says why and FTaken keeps the last good layout. Show and AddPanel write the
 * table through Fill, and the FFilling flag keeps the cells' own change signals from being taken
 * for typing. Changed goes out when the layout read from the table differs from FTaken, so Show
 * stores its layout there before it checks.
 */
#include "app/LayoutPage.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CarvedPage.h"
#include "model/Entries.h"
#include "model/Fields.h"
#include "model/FloatEntry.h"
#include "model/LayoutFile.h"
#include "base/NumberFormat.h"

namespace grovanta {

namespace {

// The order of the table's columns. kOutline has to follow the text columns directly, because Fill
// uses it as their count and puts a combo box, not an item, in that column.
enum Column { kName, kWidth, kHeight, kX, kY, kOutline, kColumns };

// The last text a cell took, to go back to when a typed one is no number.
constexpr int kTakenRole = Qt::UserRole + 1;

} // namespace

LayoutPage::LayoutPage(char sep, QWidget* parent) : QWidget(parent), FSeparator(sep)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    auto* intro = new QLabel(
        "Doors and drawer fronts that share the pattern: it is drawn once over their front, and \"Save All Files\" "
        "writes each panel's SVG, DXF, G-code and relief as NAME_<panel>_..., with NAME_Layout.png and the cut list "
        "NAME_Layout.txt. Positions are of each panel's lower-left corner. No panels: the design is one panel.",
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* buttons = new QHBoxLayout;
    FAdd = new QPushButton("Add panel", this);
    FAdd->setObjectName("layout-add");
    FAdd->setToolTip("A panel of the last one's size beside it (the first: the panel fields' size).");
    FRemove = new QPushButton("Remove panel", this);
    FRemove->setObjectName("layout-remove");
    FRemove->setToolTip("Removes the selected panel.");
    buttons->addWidget(FAdd);
    buttons->addWidget(FRemove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    auto* split = new QSplitter(Qt::Vertical, this);
    FTable = new QTableWidget(0, kColumns, split);
    FTable->setObjectName("layout-table");
    FTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    FTable->verticalHeader()->hide();
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FCarved = new CarvedPage(split);
    FCarved->setObjectName("layout-carved");
    // (Named apart from the Carved page's own.)
    for (QWidget* w : FCarved->findChildren<QWidget*>())
        if (w->objectName().startsWith("carved-") || w->objectName() == "view-carved")
            w->setObjectName("layout-" + w->objectName());
    split->addWidget(FTable);
    split->addWidget(FCarved);
    // Index 1 is the carved picture, added after the table, so it is favoured when there is height
    // to share out.
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    FState = new QLabel(this);
    FState->setObjectName("layout-state");
    FState->setWordWrap(true);
    FState->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(FState);
    // An empty layout still sets the headings, in the unit FMillimetres starts with.
    Fill({});

    connect(FTable, &QTableWidget::cellChanged, this, [this](int row, int column) { Edited(row, column); });
    connect(FAdd, &QPushButton::clicked, this, [this] {
        // Asked at the click and not here, since the owner sets PanelSize after construction; 24 x
        // 24 serves while it is unset.
        const std::pair<double, double> size = PanelSize ? PanelSize() : std::pair{24.0, 24.0};
        AddPanel(size.first, size.second);
    });
    connect(FRemove, &QPushButton::clicked, this, [this] {
        // Without a current row the last one goes. In an empty table that gives -1, which
        // RemovePanel ignores.
        const int row = FTable->currentRow();
        RemovePanel(row >= 0 ? row : FTable->rowCount() - 1);
    });
}

void LayoutPage::Show(const Layout& layout, bool mm)
{
    // Set first, because Fill's headings and Check's text both take the unit from it.
    FMillimetres = mm;
    Fill(layout);
    // Stored before Check, which compares the table with FTaken: the other way round, merely
    // showing a layout would be announced as a change of the design.
    FTaken = layout;
    Check();
}

// Rewrites the whole table while FFilling is set, so that neither cellChanged nor the combo boxes
// start a Check on a half-filled table. Show and AddPanel call Check once afterwards.
void LayoutPage::Fill(const Layout& layout)
{
    FFilling = true;
    const char* unit = FactsOf(UnitOf(FMillimetres)).Symbol;
    FTable->setHorizontalHeaderLabels({"Name", QString("Width (%1)").arg(unit), QString("Height (%1)").arg(unit),
                                       QString("X (%1)").arg(unit), QString("Y (%1)").arg(unit), "Outline"});
    FTable->setRowCount(int(layout.Panels.size()));
    const Field& outlines = *FindField("outline");
    for (int row = 0; row < int(layout.Panels.size()); ++row) {
        const LayoutPanel& panel = layout.Panels[size_t(row)];
        const PanelText t = PanelTextOf(panel, FSeparator);
        // Indexed by column, so the texts must stand in the order of the enum.
        const std::string* texts[kOutline] = {&t.Name, &t.Width, &t.Height, &t.X, &t.Y};
        for (int c = 0; c < kOutline; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(*texts[c]));
            item->setData(kTakenRole, item->text());
            if (c != kName) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item from here on, and deletes the one that was in the cell
            // before.
            FTable->setItem(row, c, item);
        }
        // The panel's own outline, or the design's (the Machining page's).
        auto* shape = new QComboBox;
        shape->setObjectName("layout-outline");
        shape->setToolTip("This panel's outline, sized by the Machining page's outline settings; \"As the "
                          "design\": the Machining page's Door Outline.");
        shape->addItem("As the design");
        for (int k = 0; k < outlines.ChoiceCount(); ++k) shape->addItem(outlines.ChoiceLabel(k));
        // Entry 0 is the design's outline, so outline k stands at k + 1: outline 2 is shown at
        // index 3, and PanelOf takes the 1 off again.
        shape->setCurrentIndex(panel.Outline ? int(*panel.Outline) + 1 : 0);
        // A combo box is no table item, so cellChanged does not tell of it. The row is not
        // captured, as it would be out of date once a row above is removed; Check reads all rows
        // anyway.
        connect(shape, &QComboBox::currentIndexChanged, this, [this] {
            if (!FFilling) Check();
        });
        FTable->setCellWidget(row, kOutline, shape);
    }
    FFilling = false;
}

// Reads one row back, the reverse of Fill. A missing cell reads as empty text, and text that
// converts to no number counts as 0, so this does not fail; whether the panel is acceptable is
// left to Check.
LayoutPanel LayoutPage::PanelOf(int row) const
{
    auto text = [&](int c) { return FTable->item(row, c) ? FTable->item(row, c)->text().toStdString() : std::string(); };
    LayoutPanel p;
    p.Name = text(kName);
    for (auto [c, v] : {std::pair{kWidth, &p.Width}, {kHeight, &p.Height}, {kX, &p.X}, {kY, &p.Y}}) {
        // Narrowed to float, the precision Edited hands to its number entry.
        const auto n = FloatEntry::Convert(text(c), FSeparator);
        *v = n ? double(float(*n)) : 0;
    }
    // With no combo box, or at index 0, Outline stays unset, which means the design's own.
    if (const auto* shape = qobject_cast<const QComboBox*>(FTable->cellWidget(row, kOutline)); shape && shape->currentIndex() > 0)
        p.Outline = OutlineShape(shape->currentIndex() - 1);
    return p;
}

void LayoutPage::Edited(int row, int column)
{
    if (FFilling) return;
    QTableWidgetItem* item = FTable->item(row, column);
    if (item == nullptr) return;
    // (Each change of an item is an edit again: none while the cell is set.)
    FFilling = true;
    if (column == kName) {
        item->setText(item->text().trimmed());
    } else {
        // As a number field takes it: within the range, three decimals.
        FloatEntry entry = PanelValueEntry(column == kX || column == kY, FSeparator);
        const std::string typed = item->text().toStdString();
        auto number = FloatEntry::Convert(typed, FSeparator);
        // Where the separator is a comma, a number typed with a point gets a second chance, but
        // only after the reading with the window's separator has failed.
        if (!number && FSeparator != '.') number = FloatEntry::Convert(typed, '.');
        if (number) {
            entry.SetValue(static_cast<float>(*number));
            item->setText(QString::fromStdString(entry.Text));
        } else {
            item->setText(item->data(kTakenRole).toString()); // no number: as it was
        }
    }
    // The tidied text is remembered, not the typed one, so a later entry that is no number goes
    // back to a value as the cell showed it.
    item->setData(kTakenRole, item->text());
    FFilling = false;
    Check();
}

void LayoutPage::Check()
{
    Layout layout;
    QString problem;
    for (int row = 0; row < FTable->rowCount(); ++row) layout.Panels.push_back(PanelOf(row));
    if (!layout.Empty()) {
        // A scratch set of entries takes the trial, so a layout that fails leaves the design as it
        // is.
        Entries scratch = InitialEntries(FSeparator);
        if (const Status s = ApplyLayout(scratch, layout); !s) problem = QString::fromStdString(s.Error());
    }
    FProblem = problem;
    if (problem.isEmpty()) {
        const LayoutFront front = FrontOf(layout);
        FState->setStyleSheet(QString());
        FState->setText(layout.Empty() ? "No panels: the design is one panel."
                                       : QString("%1 panels on a front of %2 x %3 %4 (the panel fields follow it).")
                                             .arg(layout.Panels.size())
                                             .arg(QString::fromStdString(FormatFixed(front.Width, 3, 0, FSeparator)))
                                             .arg(QString::fromStdString(FormatFixed(front.Height, 3, 0, FSeparator)))
                                             .arg(FactsOf(UnitOf(FMillimetres)).Symbol));
        // An edit that reads back as the same values, such as a number typed again, announces
        // nothing.
        if (!(layout == FTaken)) {
            FTaken = layout;
            emit Changed();
        }
    } else {
        FState->setStyleSheet("color: #b00000");
        FState->setText("Not a layout, so not taken: " + problem + ". Saving waits until it is one.");
    }
}

void LayoutPage::AddPanel(double width, double height)
{
    Layout layout;
    for (int row = 0; row < FTable->rowCount(); ++row) layout.Panels.push_back(PanelOf(row));
    LayoutPanel p;
    // Counting starts one past the number of panels and goes on while the name is taken: with
    // Panel1 and Panel3 there, n starts at 3, finds it used and gives Panel4.
    for (int n = int(layout.Panels.size()) + 1;; ++n) {
        p.Name = "Panel" + std::to_string(n);
        if (std::none_of(layout.Panels.begin(), layout.Panels.end(),
                         [&](const LayoutPanel& q) { return SamePanelName(q.Name, p.Name); }))
            break;
    }
    const double gap = FactsOf(UnitOf(FMillimetres)).LayoutGap;
    const double most = FindField("panel-width")->Max;
    if (layout.Empty()) {
        p.Width = width, p.Height = height;
    } else {
        const LayoutPanel& last = layout.Panels.back();
        const LayoutFront front = FrontOf(layout);
        p.Width = last.Width, p.Height = last.Height;
        // Beside the whole front, not just the last panel, so it overlaps none. For a front 60
        // wide from X 0, a gap of 1 and a panel 24 wide, the new front would reach 85; if that is
        // beyond the panel-width field's maximum, the panel goes above the front instead.
        p.X = front.X + front.Width + gap, p.Y = last.Y;
        // No room to the right: a row above.
        if (p.X + p.Width - front.X > most) p.X = front.X, p.Y = front.Y + front.Height + gap;
    }
    layout.Panels.push_back(p);
    Fill(layout);
    FTable->selectRow(FTable->rowCount() - 1);
    Check();
}

void LayoutPage::RemovePanel(int row)
{
    if (row < 0 || row >= FTable->rowCount()) return;
    // Taking out a row changes no cell's text, so no edit follows by itself and Check has to be
    // called.
    FTable->removeRow(row);
    Check();
}

} // namespace grovanta
