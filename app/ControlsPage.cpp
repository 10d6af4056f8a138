#include "ControlsPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "Draw.h"
#include "FieldControls.h"
#include "NumberField.h"
#include "Raster.h"
#include "RasterImages.h"
#include "WindowStyle.h"

namespace grovanta {

namespace {

enum class Group { Page, Panel, Ranges, Wobble, Shape, Files };

struct GroupPlace {
    Group Id;
    const char* Title;
    QRect Place;
};

// Page "Controls": the group boxes, in the order they are made.
const GroupPlace kGroups[] = {
    {Group::Ranges, "Groove Parameter Ranges ", {215, 32, 185, 152}},
    {Group::Panel, " Panel Properties", {3, 32, 206, 245}},
    {Group::Shape, " Groove Shape Control ", {406, 32, 185, 245}},
    {Group::Files, " Files ", {3, 276, 588, 78}},
    {Group::Wobble, " Wobble Controls ", {216, 190, 185, 87}},
};

enum class Tint { None, AlongX, AlongY };

// Where each field sits: its control, its caption (x -1: none) and a unit
// caption after it ("%").
struct FieldPlace {
    const char* Key;
    Group In;
    QRect Place;
    Tint Colour;
    bool Regular;   // in the regular font rather than the group's bold one
    int LabelX, LabelY;
    const char* Unit;
    int UnitX;
    bool KeepWidth;
};

const FieldPlace kPlaces[] = {
    {"mm", Group::Page, {16, 9, 164, 17}, Tint::None, false, -1, 0, nullptr, 0, false},
    {"panel-width", Group::Panel, {115, 24, 81, 22}, Tint::AlongX, false, 8, 28, nullptr, 0, false},
    {"panel-height", Group::Panel, {115, 52, 81, 22}, Tint::AlongY, false, 8, 56, nullptr, 0, false},
    {"border-x", Group::Panel, {115, 80, 81, 22}, Tint::AlongX, false, 8, 84, nullptr, 0, false},
    {"border-y", Group::Panel, {115, 108, 81, 22}, Tint::AlongY, false, 8, 112, nullptr, 0, false},
    {"groove-sets", Group::Panel, {115, 136, 81, 22}, Tint::AlongY, false, 8, 140, nullptr, 0, false},
    {"three-layers", Group::Panel, {7, 185, 196, 17}, Tint::None, true, -1, 0, nullptr, 0, false},
    {"min-cycle-width", Group::Ranges, {115, 22, 57, 22}, Tint::AlongX, false, 8, 26, nullptr, 0, false},
    {"max-cycle-width", Group::Ranges, {115, 50, 57, 22}, Tint::AlongX, false, 8, 54, nullptr, 0, false},
    {"min-height", Group::Ranges, {115, 87, 57, 22}, Tint::AlongY, false, 8, 91, nullptr, 0, false},
    {"max-height", Group::Ranges, {115, 115, 57, 22}, Tint::AlongY, false, 8, 119, nullptr, 0, false},
    {"wobbles-per-line", Group::Wobble, {112, 12, 57, 22}, Tint::AlongX, false, 6, 16, nullptr, 0, false},
    {"wobble-amplitude", Group::Wobble, {112, 40, 57, 22}, Tint::AlongY, false, 6, 44, "%", 172, false},
    {"progressive-wobble-shift", Group::Wobble, {17, 63, 152, 17}, Tint::AlongX, true, -1, 0, nullptr, 0, false},
    {"symmetric-left-right", Group::Shape, {3, 25, 179, 17}, Tint::AlongX, false, -1, 0, nullptr, 0, false},
    {"variable-heights", Group::Shape, {3, 48, 179, 17}, Tint::AlongY, false, -1, 0, nullptr, 0, false},
    {"symmetric-top-bottom", Group::Shape, {3, 71, 179, 17}, Tint::AlongY, false, -1, 0, nullptr, 0, false},
    {"evolutionary", Group::Shape, {3, 94, 137, 17}, Tint::None, false, -1, 0, nullptr, 0, false},
    {"cycle-width", Group::Shape, {104, 114, 57, 22}, Tint::AlongX, false, 6, 118, "%", 167, false},
    {"cycle-height", Group::Shape, {104, 140, 57, 22}, Tint::AlongY, false, 6, 144, "%", 167, false},
    {"groove-x-offset", Group::Shape, {104, 165, 57, 22}, Tint::AlongX, false, 6, 169, "%", 167, false},
    {"basename", Group::Files, {144, 47, 177, 21}, Tint::None, false, -1, 0, nullptr, 0, false},
    {"trim", Group::Files, {440, 47, 90, 21}, Tint::None, true, -1, 0, nullptr, 0, false},
    {"overcut", Group::Files, {533, 47, 50, 22}, Tint::None, false, -1, 0, nullptr, 0, true},
};

// The Files group's format boxes, one after another from here.
constexpr QRect kFirstFormatBox(340, 49, 48, 17);
constexpr int kFormatBoxStep = 50;

// The notes' place; their height follows the page.
constexpr int kNotesTop = 360;

} // namespace

ControlsPage::ControlsPage(FieldControls& fields, QWidget* parent) : QWidget(parent), FFields(fields)
{
    setMinimumSize(596, 470);
    QWidget* groups[6] = {this};
    for (const GroupPlace& g : kGroups) {
        auto* box = new FramedGroupBox(g.Title, this);
        box->setGeometry(g.Place);
        box->setFont(WindowFont(true));
        groups[int(g.Id)] = box;
    }
    auto* alongX = new QLabel("YELLOW fields are along X", this);
    alongX->setGeometry(207, 10, 168, 16);
    auto* alongY = new QLabel("GREEN fields are along Y", this);
    alongY->setGeometry(406, 10, 155, 16);
    alongX->setObjectName("legend-x");
    alongY->setObjectName("legend-y");
    for (QLabel* l : {alongX, alongY}) {
        l->setFont(WindowFont(true, 13));
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    SetBackground(alongX, kAlongX, QPalette::Window);
    SetBackground(alongY, kAlongY, QPalette::Window);

    FNotes = new QPlainTextEdit(this);
    FNotes->setObjectName("notes");
    FNotes->setReadOnly(true); // it shows the report, which each draw writes anew
    FNotes->setGeometry(3, kNotesTop, 588, 305);
    // A plain memo: Tab moves the focus on, long lines wrap, only the
    // vertical scroll bar, a 13-pixel font.
    FNotes->setFont(WindowFont(false, 13));
    FNotes->setTabChangesFocus(true);
    FNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    // The decorative picture, right of the groups: a small pattern of our own engine.
    auto* picture = new QLabel(this);
    picture->setGeometry(608, 40, 399, 377);
    picture->setScaledContents(true);
    {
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
    }

    for (const FieldPlace& p : kPlaces) {
        QWidget* parentOf = groups[int(p.In)];
        const QColor* colour = p.Colour == Tint::AlongX ? &kAlongX : p.Colour == Tint::AlongY ? &kAlongY : nullptr;
        QWidget* w = fields.Make(p.Key, parentOf, p.Place, colour, p.Regular, p.KeepWidth);
        if (p.Key == std::string_view("mm")) w->setFont(WindowFont(true));
        if (p.LabelX >= 0) MakeLabel(parentOf, QString::fromLatin1(FindField(p.Key)->Label), p.LabelX, p.LabelY);
        if (p.Unit != nullptr) MakeLabel(parentOf, p.Unit, p.UnitX, p.LabelY);
    }
    FSpacing = MakeLabel(groups[int(Group::Panel)], "Groove Spacing :", 15, 165);
    FSpacing->setObjectName("spacing");

    QWidget* files = groups[int(Group::Files)];
    auto* savePath = new QPushButton("Select Save Path ...", files);
    savePath->setObjectName("select-save-path");
    savePath->setGeometry(7, 16, 131, 25);
    FSavePath = MakeLabel(files, "", 144, 18);
    FSavePath->setObjectName("save-path");
    FSavePath->setFont(WindowFont(true, 13));
    auto* saveAll = new QPushButton("Save All Files", files);
    saveAll->setObjectName("save-all");
    saveAll->setGeometry(7, 47, 131, 25);
    QRect box = kFirstFormatBox;
    for (const OutputFormat& f : OutputFormats())
        if (f.Box == FormatBox::FilesGroup) {
            MakeFormatBox(f, files, box);
            box.translate(kFormatBoxStep, 0);
        }
    connect(savePath, &QPushButton::clicked, this, &ControlsPage::SelectSavePath);
    connect(saveAll, &QPushButton::clicked, this, &ControlsPage::SaveAll);
    installEventFilter(this); // keeps the notes anchored to the bottom
}

QCheckBox* ControlsPage::MakeFormatBox(const OutputFormat& f, QWidget* parent, QRect place)
{
    auto* c = new QCheckBox(QString::fromLatin1(f.BoxCaption), parent);
    c->setObjectName(QString::fromLatin1(f.Key));
    c->setGeometry(place);
    c->setFont(WindowFont(false));
    c->setToolTip(QString::fromLatin1(f.Help));
    c->setChecked(f.OnByDefault);
    FFormatBoxes.push_back({&f, c});
    return c;
}

QWidget* ControlsPage::MakeMachiningPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    // The estimates and warnings first, where they are seen without scrolling.
    FEstimates = new QLabel(page);
    FEstimates->setObjectName("estimates");
    FEstimates->setFont(WindowFont(false));
    FEstimates->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FEstimates->setWordWrap(true);
    FEstimates->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FEstimates->setText("The estimates of the tool paths appear here once the pattern is drawn.");
    column->addWidget(FEstimates);
    auto* group = new FramedGroupBox(" Tool Paths (G-code) ", page);
    group->setFont(WindowFont(true));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 20, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Only the fields that apply to the strategy and the tool shape are shown
    // (ShowApplying); each row is its caption, its control and its unit.
    for (const Field& field : kFields) {
        if (!field.Machining) continue;
        MachiningRow r;
        r.Setting = &field;
        r.Caption = new QLabel(QString::fromLatin1(field.Label), group);
        r.Caption->setFont(WindowFont(false));
        // Choices get room for their longest caption.
        r.Control = FFields.Make(field.Key, group, {0, 0, field.Kind == FieldKind::Choice ? 190 : 81, 22}, nullptr, false);
        r.Control->setMinimumWidth(r.Control->width());
        r.Caption->setBuddy(r.Control);
        grid->addWidget(r.Caption, row, 0);
        grid->addWidget(r.Control, row, 1, Qt::AlignLeft);
        // Beside every number its unit, lengths in the unit of the switch.
        if (field.Kind == FieldKind::Number) {
            r.Unit = new QLabel(group);
            r.Unit->setFont(WindowFont(false));
            r.Unit->setObjectName(QString("unit-") + field.Key);
            grid->addWidget(r.Unit, row, 2);
            FUnits.push_back({&field, r.Unit});
        }
        FMachiningRows.push_back(r);
        ++row;
    }
    for (const OutputFormat& f : OutputFormats())
        if (f.Box == FormatBox::MachiningPage) grid->addWidget(MakeFormatBox(f, group, {0, 0, 330, 17}), row++, 0, 1, 3);
    grid->setColumnStretch(3, 1);
    column->addWidget(group);
    column->addStretch(1);
    ShowUnits(false);
    return page;
}

void ControlsPage::ShowApplying(const Entries& e)
{
    for (const MachiningRow& r : FMachiningRows) {
        const bool applies = r.Setting->Applies == nullptr || r.Setting->Applies(e);
        r.Caption->setVisible(applies);
        r.Control->setVisible(applies);
        if (r.Unit != nullptr) r.Unit->setVisible(applies);
    }
}

void ControlsPage::ShowUnits(bool millimetres)
{
    for (const auto& [field, label] : FUnits) {
        label->setText(QString::fromStdString(ShortFieldUnit(*field, millimetres)));
        label->adjustSize();
    }
}

void ControlsPage::ShowEstimates(const QString& text)
{
    if (FEstimates != nullptr) FEstimates->setText(text);
}

void ControlsPage::ShowNotes(const QStringList& lines) { FNotes->setPlainText(lines.join('\n')); }

void ControlsPage::ShowSpacing(const QString& caption)
{
    FSpacing->setText(caption);
    FSpacing->adjustSize();
}

void ControlsPage::ShowSavePath(const QString& folder)
{
    FSavePath->setText(folder);
    FSavePath->adjustSize();
}

FormatSet ControlsPage::Formats() const
{
    FormatSet s; // those without a box: as by default
    for (const auto& [f, box] : FFormatBoxes) s.Set(f->Key, box->isChecked());
    return s;
}

void ControlsPage::ShowFormats(const FormatSet& formats)
{
    for (const auto& [f, box] : FFormatBoxes) box->setChecked(formats.Has(*f));
}

bool ControlsPage::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == this && e->type() == QEvent::Resize)
        FNotes->setGeometry(3, kNotesTop, 588, std::max(40, height() - kNotesTop - 12));
    return QWidget::eventFilter(watched, e);
}

} // namespace grovanta
