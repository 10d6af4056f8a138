#include "app/ControlsPage.h"

#include "model/ToolLibrary.h"
#include "cam/MachineProfile.h"
#include "cam/PanelOutline.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "engine/Draw.h"
#include "app/FieldControls.h"
#include "NumberField/NumberField.h"
#include "engine/Raster.h"
#include "app/RasterImages.h"
#include "app/WindowStyle.h"
#include "model/Translate.h"

namespace grovanta {

namespace {

// The values index the constructor's groups, grids and rows arrays, each of six elements, so a new
// group needs those arrays enlarged. Page is 0 and stands for the page widget itself, not a box.
enum class Group { Page, Panel, Ranges, Wobble, Shape, Files };

// The constructor turns AlongX and AlongY into a pointer to kAlongX or kAlongY, and None into a
// null pointer.
enum class Tint { None, AlongX, AlongY };

// The fields of the Controls page in reading order, group by group: the
// order they are laid out in is the order the Tab key visits them in.
struct FieldPlace {
    const char* Key;
    Group In;
    int Width;      // of the control (a number field grows until its range fits)
    Tint Colour;
    bool Regular;   // in the regular font rather than the group's bold one
    bool Caption;   // a caption to its left
    const char* Unit;
    // A size of the panel itself, in its own axes whatever way the grooves
    // run; the other tinted fields are along or across the grooves, and
    // their tints turn with them.
    bool PanelAxes = false;
};

const FieldPlace kPlaces[] = {
    {"mm", Group::Page, 0, Tint::None, false, false, nullptr},
    {"panel-width", Group::Panel, 81, Tint::AlongX, false, true, nullptr, true},
    {"panel-height", Group::Panel, 81, Tint::AlongY, false, true, nullptr, true},
    {"border-x", Group::Panel, 81, Tint::AlongX, false, true, nullptr, true},
    {"border-y", Group::Panel, 81, Tint::AlongY, false, true, nullptr, true},
    {"groove-sets", Group::Panel, 81, Tint::AlongY, false, true, nullptr},
    {"three-layers", Group::Panel, 0, Tint::None, true, false, nullptr},
    {"orientation", Group::Panel, 0, Tint::None, true, true, nullptr},
    {"min-cycle-width", Group::Ranges, 57, Tint::AlongX, false, true, nullptr},
    {"max-cycle-width", Group::Ranges, 57, Tint::AlongX, false, true, nullptr},
    {"min-height", Group::Ranges, 57, Tint::AlongY, false, true, nullptr},
    {"max-height", Group::Ranges, 57, Tint::AlongY, false, true, nullptr},
    {"wobbles-per-line", Group::Wobble, 57, Tint::AlongX, false, true, nullptr},
    {"wobble-amplitude", Group::Wobble, 57, Tint::AlongY, false, true, "%"},
    {"progressive-wobble-shift", Group::Wobble, 0, Tint::AlongX, true, false, nullptr},
    {"symmetric-left-right", Group::Shape, 0, Tint::AlongX, false, false, nullptr},
    {"variable-heights", Group::Shape, 0, Tint::AlongY, false, false, nullptr},
    {"symmetric-top-bottom", Group::Shape, 0, Tint::AlongY, false, false, nullptr},
    {"evolutionary", Group::Shape, 0, Tint::None, false, false, nullptr},
    {"cycle-width", Group::Shape, 57, Tint::AlongX, false, true, "%"},
    {"cycle-height", Group::Shape, 57, Tint::AlongY, false, true, "%"},
    {"groove-x-offset", Group::Shape, 57, Tint::AlongX, false, true, "%"},
};

// A group box whose contents sit in a grid below its title: caption,
// control, unit.
QGridLayout* GroupGrid(QGroupBox* box)
{
    // Constructing the grid with the box installs it as the box's layout, and the box then owns
    // it.
    auto* grid = new QGridLayout(box);
    // The title's height comes from the box's font, so callers set that font before calling. A
    // font 16 pixels high gives a top margin of 20.
    const int title = QFontMetrics(box->font()).height();
    grid->setContentsMargins(4, title + 4, 4, 5);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(6);
    return grid;
}

// The Machining page's groups: the tool, how it cuts, the roughing, the program. A
// machining field in none of them joins the program's.
struct MachiningGroup {
    // Also the source of the box's object name: trimmed and lowercased, " Tool " becomes
    // "machining-tool".
    const char* Title;
    // Decides membership only. The rows follow the order of kFields, not the order of this list.
    std::vector<std::string_view> Keys;
};
const MachiningGroup kMachiningGroups[] = {
    {" Tool ", {"strategy", "tool-shape", "tool-diameter", "vbit-angle", "vbit-tip", "flutes"}},
    {" Cutting ",
     {"stepover", "depth", "depth-l1", "depth-l2", "depth-l3", "max-depth", "stock-thickness", "min-thickness", "step-down", "feed",
      "plunge", "ramp-angle", "cut-direction", "finish-allowance", "spindle", "spindle-dwell"}},
    {" Roughing ", {"roughing-diameter", "roughing-allowance", "roughing-step-down", "roughing-feed"}},
    {" Door ", {"outline", "corner-radius", "arch-rise", "arch-inset", "cathedral-shoulder", "frame-width", "run-out"}},
    {" Program ", {}},
};

} // namespace

ControlsPage::ControlsPage(FieldControls& fields, QWidget* parent) : QWidget(parent), FFields(fields)
{
    // Rows: the unit switch and the legends, the groups (and the
    // illustration), the Files group, the notes.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(2, 6, 2, 6);
    page->setSpacing(6);
    // Three columns: the unit switch over the panel, each legend over the
    // groups it speaks of most.
    QVBoxLayout* columns[3];
    for (QVBoxLayout*& c : columns) {
        c = new QVBoxLayout;
        c->setSpacing(4);
    }
    auto* groupRow = new QHBoxLayout;
    groupRow->setSpacing(4);
    QWidget* groups[6] = {this};
    const std::pair<Group, const char*> titles[] = {{Group::Panel, " Panel Properties"},
                                                    {Group::Ranges, "Groove Parameter Ranges "},
                                                    {Group::Wobble, " Wobble Controls "},
                                                    {Group::Shape, " Groove Shape Control "},
                                                    {Group::Files, " Files "}};
    QGridLayout* grids[6] = {nullptr};
    int rows[6] = {0};
    for (const auto& [id, title] : titles) {
        auto* box = new FramedGroupBox(title, this);
        box->setFont(WindowFont(true));
        groups[int(id)] = box;
        if (id != Group::Files) grids[int(id)] = GroupGrid(box);
    }
    auto* alongX = new QLabel("YELLOW fields are along X", this);
    auto* alongY = new QLabel("GREEN fields are along Y", this);
    alongX->setObjectName("legend-x");
    alongY->setObjectName("legend-y");
    for (QLabel* l : {alongX, alongY}) {
        l->setFont(WindowFont(true, 13));
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    SetBackground(alongX, kAlongX, QPalette::Window);
    SetBackground(alongY, kAlongY, QPalette::Window);

    for (const FieldPlace& p : kPlaces) {
        QWidget* parentOf = groups[int(p.In)];
        const QColor* colour = p.Colour == Tint::AlongX ? &kAlongX : p.Colour == Tint::AlongY ? &kAlongY : nullptr;
        QWidget* w = fields.Make(p.Key, parentOf, p.Width, colour, p.Regular);
        if (colour != nullptr && !p.PanelAxes) FTurning.push_back({w, p.Colour == Tint::AlongX});
        if (p.In == Group::Page) {
            w->setFont(WindowFont(true));
            columns[0]->addWidget(w);
            continue;
        }
        QGridLayout* grid = grids[int(p.In)];
        int& row = rows[int(p.In)];
        if (!p.Caption) {
            grid->addWidget(w, row++, 0, 1, 3);
            continue;
        }
        auto* caption = new QLabel(QString::fromLatin1(FindField(p.Key)->Label), parentOf);
        caption->setBuddy(w);
        grid->addWidget(caption, row, 0);
        grid->addWidget(w, row, 1, Qt::AlignLeft);
        if (p.Unit != nullptr) grid->addWidget(new QLabel(p.Unit, parentOf), row, 2);
        ++row;
        // The spacing the fields give, under the groove sets.
        if (p.Key == std::string_view("groove-sets")) {
            FSpacing = new QLabel("Groove Spacing :", parentOf);
            FSpacing->setObjectName("spacing");
            grid->addWidget(FSpacing, row++, 0, 1, 3);
        }
    }
    for (QGridLayout* grid : grids)
        if (grid != nullptr) {
            grid->setColumnStretch(3, 1);
            grid->setRowStretch(grid->rowCount(), 1);
        }

    // The Files group: where and under what name, then what is saved.
    QWidget* files = groups[int(Group::Files)];
    auto* filesGrid = GroupGrid(static_cast<QGroupBox*>(files));
    auto* savePath = new QPushButton("Select Save Path ...", files);
    savePath->setObjectName("select-save-path");
    FSavePath = new ElidedLabel(Qt::ElideLeft, files); // a long path keeps its end, which names the set
    FSavePath->setObjectName("save-path");
    FSavePath->setFont(WindowFont(true, 13));
    filesGrid->addWidget(savePath, 0, 0);
    filesGrid->addWidget(FSavePath, 0, 1, 1, 2);
    auto* saveAll = new QPushButton("Save All Files", files);
    saveAll->setObjectName("save-all");
    filesGrid->addWidget(saveAll, 1, 0);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto* nameCaption = new QLabel(QString::fromLatin1(FindField("basename")->Label), files);
    nameCaption->setFont(WindowFont(false));
    QWidget* basename = fields.Make("basename", files, 177, nullptr, false);
    nameCaption->setBuddy(basename);
    nameRow->addWidget(nameCaption);
    nameRow->addWidget(basename, 1);
    // Whether the vector documents and the pockets merge overlapping grooves.
    nameRow->addWidget(fields.Make("merge", files, 0, nullptr, true));
    filesGrid->addLayout(nameRow, 1, 1, 1, 2);
    auto* alsoRow = new QHBoxLayout;
    alsoRow->setSpacing(8);
    auto* also = new QLabel("Also save", files);
    also->setFont(WindowFont(false));
    alsoRow->addWidget(also);
    for (const OutputFormat& f : OutputFormats())
        if (f.Box == FormatBox::FilesGroup) alsoRow->addWidget(MakeFormatBox(f, files));
    alsoRow->addSpacing(12);
    auto* trimCaption = new QLabel(QString::fromLatin1(FindField("trim")->Label), files);
    trimCaption->setFont(WindowFont(false));
    QWidget* trim = fields.Make("trim", files, 0, nullptr, true);
    trimCaption->setBuddy(trim);
    auto* overcutCaption = new QLabel(QString::fromLatin1(FindField("overcut")->Label), files);
    overcutCaption->setFont(WindowFont(false));
    QWidget* overcut = fields.Make("overcut", files, 57, nullptr, false);
    overcutCaption->setBuddy(overcut);
    for (QWidget* w : {static_cast<QWidget*>(trimCaption), trim, static_cast<QWidget*>(overcutCaption), overcut})
        alsoRow->addWidget(w);
    alsoRow->addStretch(1);
    filesGrid->addLayout(alsoRow, 2, 0, 1, 3);
    filesGrid->setColumnStretch(2, 1);

    FNotes = new QPlainTextEdit(this);
    FNotes->setObjectName("notes");
    FNotes->setReadOnly(true); // it shows the report, which each draw writes anew
    // A plain memo: Tab moves the focus on, long lines wrap, only the
    // vertical scroll bar, a 13-pixel font.
    FNotes->setFont(WindowFont(false, 13));
    FNotes->setTabChangesFocus(true);
    FNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FNotes->setMinimumHeight(120);

    // An illustration beside the groups when the page has room for it: a
    // small pattern of our own engine, said to be one.
    FIllustration = new QWidget(this);
    FIllustration->setObjectName("illustration");
    {
        auto* column = new QVBoxLayout(FIllustration);
        column->setContentsMargins(0, 0, 0, 0);
        auto* picture = new QLabel(FIllustration);
        picture->setScaledContents(true);
        picture->setFixedSize(320, 302);
        Entries e = InitialEntries('.');
        e.PanelWidth.SetValue(3.46f);
        e.PanelHeight.SetValue(2.44f);
        e.BorderX.SetValue(0.5f);
        e.BorderY.SetValue(0.5f);
        e.GrooveSets.SetValue(4);
        e.MinCycleWidth.SetValue(1);
        e.MaxCycleWidth.SetValue(2);
        e.MinHeight.SetValue(0.12f);
        e.MaxHeight.SetValue(0.3f);
        e.WobblesPerLine.SetValue(2);
        e.WobbleAmplitude.SetValue(40);
        const auto drawn = std::make_unique<Drawing>();
        DrawLayers(*drawn, ReadParameters(e));
        picture->setPixmap(QPixmap::fromImage(GreyImage(drawn->Image[0])));
        auto* caption = new QLabel("An example of a groove pattern, for illustration.\nYour design is on the "
                                   "Layer pages.",
                                   FIllustration);
        caption->setObjectName("illustration-caption");
        caption->setFont(WindowFont(false));
        column->addWidget(picture);
        column->addWidget(caption);
        column->addStretch(1);
    }

    columns[0]->addWidget(groups[int(Group::Panel)], 1);
    columns[1]->addWidget(alongX);
    columns[1]->addWidget(groups[int(Group::Ranges)], 1);
    columns[1]->addWidget(groups[int(Group::Wobble)], 1);
    columns[2]->addWidget(alongY);
    columns[2]->addWidget(groups[int(Group::Shape)], 1);
    for (QVBoxLayout* c : columns) groupRow->addLayout(c);
    groupRow->addSpacing(4);
    groupRow->addWidget(FIllustration, 0, Qt::AlignTop);
    groupRow->addStretch(1);
    page->addLayout(groupRow);
    page->addWidget(groups[int(Group::Files)]);
    page->addWidget(FNotes, 1);
    FShapeGroup = groups[int(Group::Shape)];
    FSavePathButton = savePath;
    FSaveAllButton = saveAll;
}

void ControlsPage::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The illustration only where it fits beside the groups.
    // (Measured against the room the page is given, not its own width, which
    // the illustration itself widens.)
    const int given = parentWidget() != nullptr ? parentWidget()->width() : width();
    // The groups' right edge, a gap of 8 and the page's right margin of 2. With the edge at 799
    // that is 809, so an illustration with a size hint of 320 would show from a given width of
    // 1129 on.
    const int groups = FShapeGroup->geometry().right() + 8 + layout()->contentsMargins().right();
    // The size hint comes from the illustration's layout and is available while it is hidden, when
    // its actual width would say nothing useful.
    const bool room = given >= groups + FIllustration->sizeHint().width();
    // isVisibleTo gives the illustration's own state even while the page is not on show. Acting
    // only on a change avoids a new layout, and further resize events, at every call.
    if (FIllustration->isVisibleTo(this) != room) FIllustration->setVisible(room);
}

QCheckBox* ControlsPage::MakeFormatBox(const OutputFormat& f, QWidget* parent)
{
    auto* c = new QCheckBox(QString::fromLatin1(f.BoxCaption), parent);
    c->setObjectName(QString::fromLatin1(f.Key));
    c->setFont(WindowFont(false));
    c->setToolTip(QString::fromLatin1(f.Help));
    // Set before the connection is made, so that the default state does not set off
    // FormatsChanged.
    c->setChecked(f.OnByDefault);
    connect(c, &QCheckBox::toggled, this, &ControlsPage::FormatsChanged);
    // Keeps the address of the format, so the entries of OutputFormats() must outlive the page.
    // Formats and ShowFormats see only the boxes listed here.
    FFormatBoxes.push_back({&f, c});
    return c;
}

namespace {

// The Machining page: the estimates on top, then its groups in one column,
// or in two side by side where the page is wide enough for them.
class MachiningPage : public QWidget {
public:
    // The grid is not yet part of the page. The caller first adds what belongs on top to the
    // page's layout, and Finish then puts the grid below it.
    MachiningPage() : FColumns(new QGridLayout)
    {
        auto* column = new QVBoxLayout(this);
        FTop = column;
        FColumns->setHorizontalSpacing(8);
        FColumns->setVerticalSpacing(8);
    }
    // Expects the three boxes in the order of kMachiningGroups, and must run before the first
    // resize event, which reads all three.
    void Finish(std::vector<QGroupBox*> groups)
    {
        FGroups = std::move(groups);
        FTop->addLayout(FColumns);
        FTop->addStretch(1);
        Place(false);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        // Two columns: the tool, the roughing and the program on the left, the cutting on the right.
        int need = FTop->contentsMargins().left() + FTop->contentsMargins().right() + FColumns->horizontalSpacing();
        int left = 0;
        for (size_t k = 0; k < FGroups.size(); ++k)
            if (k != kCutting) left = std::max(left, FGroups[k]->minimumSizeHint().width());
        need += left + FGroups[kCutting]->minimumSizeHint().width();
        Place(width() >= need);
    }

private:
    static constexpr size_t kCutting = 1; // (the groups in kMachiningGroups' order)
    void Place(bool two)
    {
        if (!FGroups.empty() && FTwo == two && FColumns->count() > 0) return;
        FTwo = two;
        for (QGroupBox* g : FGroups) FColumns->removeWidget(g);
        const int others = int(FGroups.size()) - 1;
        if (two) {
            int row = 0;
            for (size_t k = 0; k < FGroups.size(); ++k)
                if (k != kCutting) FColumns->addWidget(FGroups[k], row++, 0);
            FColumns->addWidget(FGroups[kCutting], 0, 1, others, 1);
            FColumns->setRowStretch(others - 1, 1);
        } else {
            for (int k = 0; k <= others; ++k) FColumns->addWidget(FGroups[size_t(k)], k, 0, 1, 2);
            FColumns->setRowStretch(others - 1, 0);
        }
    }
    QVBoxLayout* FTop;
    QGridLayout* FColumns;
    std::vector<QGroupBox*> FGroups;
    bool FTwo = false;
};

} // namespace

QWidget* ControlsPage::MakeMachiningPage()
{
    auto* page = new MachiningPage;
    // The estimates and warnings first, where they are seen without scrolling.
    FEstimates = new QLabel(page);
    FEstimates->setObjectName("estimates");
    FEstimates->setFont(WindowFont(false));
    FEstimates->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FEstimates->setWordWrap(true);
    FEstimates->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FEstimates->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    FEstimates->setText("The estimates of the tool paths appear here once the pattern is drawn.");
    static_cast<QVBoxLayout*>(page->layout())->addWidget(FEstimates);
    // A design's own post writes its programs, whatever the controller says.
    FOwnPostRow = new QWidget(page);
    {
        auto* row = new QHBoxLayout(FOwnPostRow);
        row->setContentsMargins(0, 0, 0, 0);
        FOwnPost = new QLabel(FOwnPostRow);
        FOwnPost->setObjectName("own-post");
        FOwnPost->setWordWrap(true);
        auto* back = new QPushButton("Use the Controller's", FOwnPostRow);
        back->setObjectName("use-controller-post");
        back->setToolTip("Write the programs with the post of the Controller chosen below instead.");
        connect(back, &QPushButton::clicked, this, &ControlsPage::ControllersPostAsked);
        row->addWidget(FOwnPost, 1);
        row->addWidget(back);
    }
    FOwnPostRow->hide();
    static_cast<QVBoxLayout*>(page->layout())->addWidget(FOwnPostRow);
    std::vector<QGroupBox*> boxes;
    std::vector<QGridLayout*> grids;
    std::vector<int> rows;
    for (const MachiningGroup& g : kMachiningGroups) {
        auto* box = new FramedGroupBox(g.Title, page);
        box->setFont(WindowFont(true));
        box->setObjectName(QString("machining-") + QString(g.Title).trimmed().toLower());
        boxes.push_back(box);
        grids.push_back(GroupGrid(box));
        rows.push_back(0);
    }
    // A tool of the starter library, first in the Tool group: taken, it
    // fills the tool's fields and its feeds for the material.
    {
        QWidget* group = boxes.front();
        auto* caption = new QLabel("Library Tool", group);
        caption->setFont(WindowFont(false));
        auto* cell = new QHBoxLayout;
        cell->setSpacing(4);
        auto* tools = new QComboBox(group);
        tools->setObjectName("library-tool");
        tools->setToolTip("A tool of the starter library of common router bits, with the feeds its maker publishes.");
        for (const LibraryTool& t : StarterLibrary().Tools) tools->addItem(QString::fromStdString(t.Name));
        // (As narrow as the other fields: the long names show in the list.)
        tools->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        tools->setMinimumContentsLength(12);
        auto* material = new QComboBox(group);
        material->setObjectName("library-material");
        material->setToolTip("The material whose feeds the tool brings.");
        for (const char* m : MaterialKeys()) material->addItem(QString::fromLatin1(m));
        auto* take = new QPushButton("Take", group);
        take->setObjectName("take-library-tool");
        take->setToolTip("Fill the tool's fields, the feeds, the plunge and the spindle speed from the library tool.");
        connect(take, &QPushButton::clicked, this, [this, tools, material] {
            emit LibraryToolTaken(tools->currentText(), material->currentIndex());
        });
        caption->setBuddy(tools);
        grids.front()->addWidget(caption, rows.front(), 0);
        grids.front()->addWidget(tools, rows.front(), 1, 1, 2);
        ++rows.front();
        // (Beneath it, so that the group stays as narrow as its fields.)
        auto* materialCaption = new QLabel("Material", group);
        materialCaption->setFont(WindowFont(false));
        materialCaption->setBuddy(material);
        cell->addWidget(material);
        cell->addWidget(take);
        cell->addStretch(1);
        grids.front()->addWidget(materialCaption, rows.front(), 0);
        grids.front()->addLayout(cell, rows.front(), 1, 1, 2);
        ++rows.front();
    }
    // Only the fields that apply to the strategy and the tool shape are shown
    // (ShowApplying); each row is its caption, its control and its unit.
    for (const Field& field : kFields) {
        if (!field.Machining) continue;
        size_t in = std::size(kMachiningGroups) - 1;
        for (size_t k = 0; k < std::size(kMachiningGroups); ++k)
            if (std::find(kMachiningGroups[k].Keys.begin(), kMachiningGroups[k].Keys.end(), field.Key) !=
                kMachiningGroups[k].Keys.end())
                in = k;
        QGroupBox* group = boxes[in];
        QGridLayout* grid = grids[in];
        const int row = rows[in]++;
        MachiningRow r;
        r.Setting = &field;
        r.Caption = new QLabel(QString::fromLatin1(field.Label), group);
        r.Caption->setFont(WindowFont(false));
        r.Control = FFields.Make(field.Key, group, field.Kind == FieldKind::Number ? 81 : 0, nullptr, false);
        r.Caption->setBuddy(r.Control);
        grid->addWidget(r.Caption, row, 0);
        // Right beside every number its unit, lengths in the unit of the switch.
        auto* cell = new QHBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(r.Control);
        if (field.Kind == FieldKind::Number) {
            r.Unit = new QLabel(group);
            r.Unit->setFont(WindowFont(false));
            r.Unit->setObjectName(QString("unit-") + field.Key);
            cell->addWidget(r.Unit);
            FUnits.push_back({&field, r.Unit});
        }
        cell->addStretch(1);
        grid->addLayout(cell, row, 1);
        FMachiningRows.push_back(r);
    }
    // The door: an outline drawn in a CAD program read from its file, and a
    // picture of the outline the fields give, beside them.
    {
        const size_t door = std::size(kMachiningGroups) - 2;
        QWidget* group = boxes[door];
        auto* open = new QPushButton("Outline File ...", group);
        open->setObjectName("open-outline");
        open->setToolTip("Read a door's outline from a DXF or SVG file: its largest closed outline is the door, "
                         "closed outlines inside it are areas left uncarved.");
        connect(open, &QPushButton::clicked, this, &ControlsPage::OutlineFileAsked);
        grids[door]->addWidget(open, rows[door]++, 1);
        FDoorPicture = new QLabel(group);
        FDoorPicture->setObjectName("door-picture");
        FDoorPicture->setToolTip("The door's outline (dark) and where the texture stops (light), as the fields give them.");
        grids[door]->addWidget(FDoorPicture, 0, 2, rows[door], 1, Qt::AlignTop);
    }
    // The shop's machine (kept by the window for the next start, as it is the
    // shop's and not the design's): its travel and its planner's times.
    {
        QWidget* group = boxes.back();
        auto* caption = new QLabel("Machine", group);
        caption->setFont(WindowFont(false));
        FMachine = new QComboBox(group);
        FMachine->setObjectName("machine");
        FMachine->setToolTip("The machine the programs are for: a job beyond its travel is refused, and the "
                             "estimates give the time its planner takes with its accelerations beside the "
                             "time at the feeds.");
        FMachine->addItem("None (times at the feeds)");
        for (const MachineProfileRow& row : MachineProfiles())
            FMachine->addItem(QString::fromStdString(ParseMachineProfile(row.Text).Value().Name));
        caption->setBuddy(FMachine);
        const int row = rows.back()++;
        grids.back()->addWidget(caption, row, 0);
        grids.back()->addWidget(FMachine, row, 1);
        connect(FMachine, &QComboBox::activated, this, [this](int index) { emit MachineChosen(index); });
    }
    for (const OutputFormat& f : OutputFormats())
        if (f.Box == FormatBox::MachiningPage) grids.back()->addWidget(MakeFormatBox(f, boxes.back()), rows.back()++, 0, 1, 3);
    for (QGridLayout* grid : grids) {
        grid->setColumnStretch(3, 1);
        grid->setRowStretch(grid->rowCount(), 1);
    }
    page->Finish(boxes);
    ShowUnits(false);
    return page;
}

void ControlsPage::ShowDoor(const Entries& e)
{
    if (FDoorPicture == nullptr) return;
    const MachiningSettings m = MachiningOf(e);
    const double w = e.PanelWidth.Value(), h = e.PanelHeight.Value();
    // (Drawn again only when what it shows changed.)
    DoorPicture shows{m.Outline, w, h, e.Millimetres};
    if (FDoorShows == shows) return;
    FDoorShows = std::move(shows);
    const int side = 96;
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    if (w > 0 && h > 0 && CheckOutline(m.Outline, w, h, FactsOf(UnitOf(e.Millimetres)))) {
        QPainter paint(&picture);
        paint.setRenderHint(QPainter::Antialiasing);
        // The panel's box fitted, y up.
        const double scale = (side - 4) / std::max(w, h);
        const double x0 = (side - w * scale) / 2, y0 = (side + h * scale) / 2;
        auto path = [&](const Outline& ring) {
            QPainterPath p;
            for (size_t k = 0; k < ring.size(); ++k) {
                const QPointF q(x0 + ring[k].x * scale, y0 - ring[k].y * scale);
                if (k == 0) p.moveTo(q);
                else p.lineTo(q);
            }
            p.closeSubpath();
            return p;
        };
        const DoorOutlines d = OutlinesOf(m.Outline, w, h, std::max(w, h) / 500);
        paint.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
        paint.setBrush(palette().color(QPalette::Mid));
        paint.drawPath(path(d.Door));
        Pattern page;
        page.Units = UnitOf(e.Millimetres);
        page.PanelWidth = w, page.PanelHeight = h;
        page.BorderX = page.BorderY = 0;
        paint.setPen(Qt::NoPen);
        paint.setBrush(palette().color(QPalette::Light));
        for (const Region& r : TextureRegions(page, m.Outline, MachineFrame{})) {
            QPainterPath p = path(r.Outer);
            for (const Outline& hole : r.Holes) p.addPath(path(hole));
            p.setFillRule(Qt::OddEvenFill);
            paint.drawPath(p);
        }
        paint.setPen(QPen(palette().color(QPalette::WindowText), 1));
        paint.setBrush(Qt::NoBrush);
        for (const Outline& u : d.Uncarved) paint.drawPath(path(u));
    }
    FDoorPicture->setPixmap(picture);
}

void ControlsPage::ShowApplying(const Entries& e)
{
    ShowDoor(e);
    // Grooves along Y: what runs along them is along Y, what stacks them along X.
    const bool upright = e.Orientation == GrooveDirection::AlongY;
    for (const TurningTint& t : FTurning) {
        const QColor& c = t.AlongGrooves != upright ? kAlongX : kAlongY;
        SetBackground(t.Control, c, qobject_cast<QCheckBox*>(t.Control) ? QPalette::Window : QPalette::Base);
    }
    for (const MachiningRow& r : FMachiningRows) {
        const bool applies = r.Setting->Applies == nullptr || r.Setting->Applies(e);
        r.Caption->setVisible(applies);
        r.Control->setVisible(applies);
        if (r.Unit != nullptr) r.Unit->setVisible(applies);
    }
}

int ControlsPage::Machine() const { return FMachine != nullptr ? FMachine->currentIndex() : 0; }

void ControlsPage::ShowMachine(int index)
{
    if (FMachine != nullptr && index >= 0 && index < FMachine->count()) FMachine->setCurrentIndex(index);
}

void ControlsPage::ShowOwnPost(const QString& name)
{
    if (FOwnPostRow == nullptr) return;
    FOwnPostRow->setVisible(!name.isEmpty());
    FOwnPost->setText("The programs are written with the design's own post, \"" + name +
                      "\"; the Controller below is not used.");
    if (QWidget* controller = FFields.Choice("dialect")) controller->setEnabled(name.isEmpty());
}

void ControlsPage::ShowUnits(bool millimetres)
{
    // Covers the machining fields alone. The "%" labels of the pattern fields are fixed text and
    // are not in this list.
    for (const auto& [field, label] : FUnits) {
        label->setText(QString::fromStdString(ShortFieldUnit(*field, millimetres)));
    }
}

void ControlsPage::ShowEstimates(const QString& text)
{
    // The label is created by MakeMachiningPage, not by the constructor, hence the test; a text
    // given while there is no label is dropped.
    if (FEstimates != nullptr) FEstimates->setText(text);
}

// Replaces the whole text, so an empty list clears the notes.
void ControlsPage::ShowNotes(const QStringList& lines) { FNotes->setPlainText(lines.join('\n')); }

// The label exists because kPlaces contains "groove-sets"; without that entry the constructor
// would not create it.
void ControlsPage::ShowSpacing(const QString& caption) { FSpacing->setText(caption); }

void ControlsPage::ShowSavePath(const QString& folder)
{
    FSavePath->SetText(folder);
}

FormatSet ControlsPage::Formats() const
{
    FormatSet s; // those without a box: as by default
    for (const auto& [f, box] : FFormatBoxes) s.Set(f->Key, box->isChecked());
    return s;
}

void ControlsPage::ShowFormats(const FormatSet& formats)
{
    // A box emits toggled only when its state really changes, so FormatsChanged is reached once
    // for each box that differs: two differing boxes, two calls. Formats without a box are passed
    // over.
    for (const auto& [f, box] : FFormatBoxes) box->setChecked(formats.Has(*f));
}

} // namespace grovanta
