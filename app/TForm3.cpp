/*
 * Builds the main window and runs its three kinds of background work: draws, saves and seed
 * thumbnails. The widgets hold the design; CurrentEntries gathers them and ReadParameters turns
 * them into FParams. A click on Draw takes that snapshot into a DrawJob, StartDraw hands it to a
 * worker, and DrawEnded, back on the window's thread, swaps the result into FDrawing and shows it
 * or passes it on to SaveNow. FRunning, FWaiting and FSaving keep draws and saves one after
 * another, because a save reads the same FDrawing that the next draw replaces. Workers touch no
 * widgets: they get copies or pointers to data the window holds still, and report back through
 * future watchers and the event loop.
 */
#include "TForm3.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QStyleOptionFrame>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <new>

#include "ExtMath.h"
#include "NumberFormat.h"
#include "Fields.h"
#include "FileSet.h"
#include "Report.h"
#include "TKyFloatSpinEdit.h"
#include "TLayerView.h"
#include "TSystem.h"
#include "Pattern.h"
#include "Tracer.h"

namespace {

// The status line's height under the pages.
constexpr int kStatusLine = 26;

// Paints a plain background colour under a widget before the widget paints.
class BackgroundPainter : public QObject {
public:
    // The parent owns the filter, so passing the watched widget itself as parent makes both end
    // together.
    BackgroundPainter(const QColor& c, QObject* parent) : QObject(parent), FColour(c) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            // The cast is unchecked, so the filter may be installed on widgets only.
            auto* w = static_cast<QWidget*>(watched);
            // The painter is a temporary that ends with this statement; it has to be finished
            // before the widget opens its own painter on the same surface.
            QPainter(w).fillRect(w->rect(), FColour);
        }
        // Returning false lets the paint event go on to the widget, which then draws its box and
        // text over the fill.
        return false;
    }

private:
    QColor FColour;
};

// A group box drawn with its title on the frame line, so that the places of
// its contents (measured from the box's top) leave the title free.
class TGroupBox : public QGroupBox {
public:
    TGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

protected:
    // Replaces the style's own drawing completely. The frame starts half a text height down, so
    // with a 14-pixel font the outer line runs from y = 7 to the last row, and the title, drawn
    // from y = 0, is centred on it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm(font());
        const int top = fm.height() / 2;
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(QRect(0, top, width() - 1, height() - top - 1));
        p.setPen(palette().color(QPalette::Light));
        // The lighter rectangle lies one pixel inside the darker one on all four sides, which
        // gives the frame its etched look.
        p.drawRect(QRect(1, top + 1, width() - 3, height() - top - 3));
        const QRect text(8, 0, fm.horizontalAdvance(title()) + 2, fm.height());
        // Wipes the piece of frame behind the title, so it must come after both rectangles and
        // before the text.
        p.fillRect(text, palette().window());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title());
    }
};

const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 255, 0);

QFont WindowFont(bool bold, int pixels = 11)
{
    QFont f;
    f.setFamilies({"Tahoma", "Liberation Sans", "Arial", "DejaVu Sans"});
    // The size is in pixels because the controls are placed by fixed pixel coordinates; a point
    // size would grow with the screen's resolution and overrun them.
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Colours a widget through the given palette role: Base for the inside of an edit, Window for a
// label. Check boxes ignore the role and get a painter underneath instead.
void SetBackground(QWidget* w, const QColor& c, QPalette::ColorRole role)
{
    if (qobject_cast<QCheckBox*>(w) != nullptr) { // the style colours only the box from the palette
        w->installEventFilter(new BackgroundPainter(c, w));
        return;
    }
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Without `regular` the label takes over its parent's font, so the parent's font must be set
// before the call: the label is sized here, once, for the font it has now.
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, bool regular = false)
{
    auto* l = new QLabel(text, parent);
    if (regular) l->setFont(WindowFont(false));
    l->adjustSize();
    l->move(x, y);
    return l;
}

// A spin edit set up as the engine's start state has it: format, limits,
// increment and initial text.
TKyFloatSpinEdit* MakeSpin(QWidget* parent, int x, int y, int w, const FloatEntry& start, const QColor* colour)
{
    auto* s = new TKyFloatSpinEdit(parent);
    s->SetFormatStr(QString::fromStdString(start.FormatStr()));
    s->SetMinValue(start.MinValue);
    s->SetMaxValue(start.MaxValue);
    s->SetIncrement(start.Increment);
    // The start text goes in as text, not as a number, so the field shows exactly what the start
    // state holds.
    s->setText(QString::fromStdString(start.Text));
    s->setGeometry(x, y, w, 22);
    if (colour != nullptr) SetBackground(s, *colour, QPalette::Base);
    return s;
}

QCheckBox* MakeCheck(QWidget* parent, const Field& field, int x, int y, int w, bool regular, const QColor* colour)
{
    // A switch keeps its start state in the same numeric member as the number fields; anything but
    // 0 means checked.
    const bool checked = field.StartInch != 0;
    auto* c = new QCheckBox(QString::fromLatin1(field.Label), parent);
    c->setGeometry(x, y, w, 17);
    c->setChecked(checked);
    if (regular) c->setFont(WindowFont(false));
    if (colour != nullptr) SetBackground(c, *colour, QPalette::Window);
    return c;
}

// The result of the lookup is used without a test, so the key must be one that FindField knows; a
// mistyped key here is a null dereference, not an empty field.
const Field& F(const char* key) { return *FindField(key); }
QString LabelOf(const char* key) { return QString::fromLatin1(F(key).Label); }

} // namespace

// The callables are filled in before the controls exist, so that a handler set off while
// FormCreate changes values already finds them in place.
TForm3::TForm3(const QStringList& args, QWidget* parent) : QWidget(parent)
{
    ChooseFile = [this](const QString& initial) {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::AnyFile); // the chosen name need not exist
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite); // the set is replaced whole anyway
        dialog.setWindowTitle("Select Save Path");
        dialog.selectFile(initial);
        dialog.setDirectory(QFileInfo(initial).absolutePath());
        // An empty string stands for "cancelled" in all three choosers, and their callers then
        // return without changing anything.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    };
    ChooseDesignToOpen = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, "Open Design", folder,
                                            "Designs and reports (*.grovanta *.txt);;Designs (*.grovanta);;"
                                            "Reports of saved sets (*.txt);;All files (*)");
    };
    ChooseDesignToSave = [this](const QString& initial) {
        QString name = QFileDialog::getSaveFileName(this, "Save Design", initial, "Designs (*.grovanta)");
        // The ending is added only when the name has no suffix at all: "plate" becomes
        // "plate.grovanta", while "plate.v2" stays as it is because "v2" counts as a suffix.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += ".grovanta";
        return name;
    };
    Draw = [](Drawing& d, const DesignParameters& p, DrawControl* control) { DrawLayers(d, p, true, control); };
    ReportError = [this](const QString& m) { QMessageBox::critical(this, QApplication::applicationName(), m); };
    ConfirmQuitAfterSave = [this] {
        return QMessageBox::question(this, QApplication::applicationName(),
                                     "Files are being saved. Quit when the save has finished?") == QMessageBox::Yes;
    };
    ReportNotice = [this](const QString& m) { QMessageBox::warning(this, QApplication::applicationName(), m); };
    BuildControls();
    FormCreate(args);
}

// One draw on the worker: its parameters, its report, what came of it.
struct TForm3::DrawJob {
    // Parameters and report are copied when the draw is asked for, so edits made while it runs or
    // waits don't reach it.
    DesignParameters Params;
    std::vector<std::string> Report;
    // The one part both threads use while the draw runs: the window sets Cancel and reads
    // SetsDone. The other results are read by the window after the watcher has reported the end.
    DrawControl Control;
    std::unique_ptr<Drawing> Result;
    TLayerView::Overview Overviews[3];
    // How the draw failed, if it did. With both false and a Result present, it succeeded.
    bool OutOfMemory = false, Cancelled = false;
    QFutureWatcher<void> Watcher;
};

TForm3::~TForm3()
{
    // Nothing of a draw or a save may outlive the window: stop and wait.
    if (FSaving) FSaving->waitForFinished();
    // Dropped before the running draw is stopped, so that nothing is left that could be started
    // after it.
    FWaiting.reset();
    if (FRunning) {
        FRunning->Control.Cancel = true;
        // The worker holds a plain pointer to the job, so the job must not be freed before the
        // worker has returned.
        FRunning->Watcher.waitForFinished();
    }
    // Every thumbnail is told to stop before the wait begins, so those still queued end quickly
    // too instead of being drawn in full one after another.
    for (const auto& c : FGalleryControls) c->Cancel = true;
    FGalleryPool->waitForDone();
}

char TForm3::Separator() const { return SeedCtl->DecimalSeparator(); }

// Creates the widgets with their start values first and connects the field signals at the end, so
// filling in the start values sets off no draw and no re-reading. A control added here needs its
// value before its connection for the same reason.
void TForm3::BuildControls()
{
    setFont(WindowFont(false));
    // The pages as they always were, and a status line under them.
    resize(624, 745 + kStatusLine);
    // Qt holds back the resize event of a hidden window until it is shown; by then the tabs and
    // the status line, which resizeEvent moves, exist.
    setMinimumSize(420, 320);
    const Entries start = InitialEntries(LocaleDecimalSeparator());
    // Taken from the locale directly, because Separator() asks SeedCtl, which is not made yet.
    const char sep = LocaleDecimalSeparator();
    // Each control from its field: start state, tooltip, binding.
    auto Spin = [&](QWidget* parent, int x, int y, int w, const char* key, const QColor* colour) {
        const Field& f = F(key);
        // `f.Entry` is a pointer to a member of Entries, so this one expression picks the matching
        // start entry for whichever field the key names.
        TKyFloatSpinEdit* s = MakeSpin(parent, x, y, w, start.*(f.Entry), colour);
        s->setToolTip(QString::fromStdString(FieldTooltip(f, false, sep)));
        // Wide enough for every value of its range ("100.000" in a
        // 57-pixel field showed as "00.000"): grown to the right.
        int need = 0;
        // Both limits are measured, since the lower one can be the longer text, for instance
        // through a minus sign.
        for (float v : {s->MinValue(), s->MaxValue()})
            need = std::max(need, s->fontMetrics().horizontalAdvance(
                                      QString::fromStdString((start.*(f.Entry)).FormatValue(v))));
        if (const int room = TextRoom(s); room < need) {
            // If the longest limit needs 45 pixels and a 57-pixel field leaves 41 for text, the
            // field becomes 57 + 45 - 41 = 61 wide; its left edge stays where it was.
            s->resize(s->width() + need - room, s->height());
        }
        // This list is what ties a field to its widget. CurrentEntries, SpinOf and ApplyDesign go
        // through it, so a spin edit made without this lambda is in none of them and needs
        // handling of its own, as OvercutCtl does.
        FSpins.push_back({&f, s});
        return s;
    };
    auto Check = [&](QWidget* parent, const char* key, int x, int y, int w, bool regular, const QColor* colour) {
        const Field& f = F(key);
        QCheckBox* c = MakeCheck(parent, f, x, y, w, regular, colour);
        c->setToolTip(QString::fromStdString(FieldTooltip(f, false, sep)));
        // The same tie for check boxes; SvgCtl, DxfCtl and GcodeCtl are made by hand and so are
        // not fields of the design's Entries.
        FChecks.push_back({&f, c});
        return c;
    };


    WaveGenCtl = new QPushButton("Draw", this);
    WaveGenCtl->setGeometry(8, 1, 75, 25);
    Label8 = MakeLabel(this, LabelOf("seed"), 89, 8);
    SeedCtl = Spin(this, 119, 4, 73, "seed", nullptr);
    ShowMaterialCtl = new QPushButton("Show Material", this);
    ShowMaterialCtl->setGeometry(219, 1, 96, 25);
    // Designs that can be kept, beside the top row's buttons.
    OpenDesignCtl = new QPushButton("Open Design ...", this);
    OpenDesignCtl->setGeometry(325, 1, 100, 25);
    OpenDesignCtl->setToolTip("Open a design file (.grovanta) or the report (.txt) of an earlier save (Ctrl+O).");
    SaveDesignCtl = new QPushButton("Save Design ...", this);
    SaveDesignCtl->setGeometry(431, 1, 100, 25);
    SaveDesignCtl->setToolTip("Keep every field, the unit system, the seed and the output choices in a design "
                              "file (Ctrl+S).");
    // A draw's progress, shown when it takes longer than a moment, and the
    // way out of it; below them, what the last save did.
    // (A line of their own under the pages; resizeEvent places them.)
    DrawProgress = new QProgressBar(this);
    DrawProgress->setTextVisible(false);
    DrawProgress->hide();
    CancelDrawCtl = new QPushButton("Cancel", this);
    CancelDrawCtl->setToolTip("Stop the draw; the pattern drawn before stays (Esc).");
    CancelDrawCtl->hide();
    StatusLbl = new QLabel(this);
    StatusLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Controls = new QTabWidget(this);
    Controls->setGeometry(8, 32, 608, 705);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    TabSheet4 = new QWidget;
    // The controls page keeps its layout and scrolls when the window is
    // smaller than it.
    TabSheet1->setMinimumSize(596, 470);
    ControlsScroll = new QScrollArea;
    ControlsScroll->setWidget(TabSheet1);
    // The page grows with the view but not below its minimum of 596 by 470; under that the scroll
    // bars appear.
    ControlsScroll->setWidgetResizable(true);
    ControlsScroll->setFrameShape(QFrame::NoFrame);
    // The tab holds the scroll area, not TabSheet1, so code that compares the tab widget's current
    // page has to use ControlsScroll for this one.
    Controls->addTab(ControlsScroll, "Controls");
    Controls->addTab(TabSheet2, "Layer 1");
    Controls->addTab(TabSheet3, "Layer 2");
    Controls->addTab(TabSheet4, "Layer 3");
    AllLayersPage = new QWidget;
    Controls->addTab(AllLayersPage, "All Layers");
    SeedsPage = new QWidget;
    Controls->addTab(SeedsPage, "Seeds");
    MachiningPage = new QWidget;
    Controls->addTab(MachiningPage, "Machining");
    TabSheet1->installEventFilter(this); // keeps the notes anchored to the bottom

    // Page "Controls".
    QWidget* page = TabSheet1;
    UseMMCtl = Check(page, "mm", 16, 9, 164, false, nullptr);
    UseMMCtl->setFont(WindowFont(true));
    Label6 = new QLabel("YELLOW fields are along X", page);
    Label6->setGeometry(207, 10, 168, 16);
    Label18 = new QLabel("GREEN fields are along Y", page);
    Label18->setGeometry(406, 10, 155, 16);
    for (QLabel* l : {Label6, Label18}) {
        l->setFont(WindowFont(true, 13));
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    SetBackground(Label6, kYellow, QPalette::Window);
    SetBackground(Label18, kGreen, QPalette::Window);

    GroupBox2 = new TGroupBox("Groove Parameter Ranges ", page);
    GroupBox2->setGeometry(215, 32, 185, 152);
    GroupBox1 = new TGroupBox(" Panel Properties", page);
    GroupBox1->setGeometry(3, 32, 206, 245);
    GroupBox3 = new TGroupBox(" Groove Shape Control ", page);
    GroupBox3->setGeometry(406, 32, 185, 245);
    TextDisplayCtl = new QPlainTextEdit(page);
    TextDisplayCtl->setGeometry(3, 360, 588, 305);
    // A memo with the toolkit's defaults: Tab moves the focus on, long
    // lines wrap, only the vertical scroll bar, a 13-pixel font.
    TextDisplayCtl->setFont(WindowFont(false, 13));
    TextDisplayCtl->setTabChangesFocus(true);
    TextDisplayCtl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TextDisplayCtl->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextDisplayCtl->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    GroupBox4 = new TGroupBox(" Files ", page);
    GroupBox4->setGeometry(3, 276, 588, 78);
    GroupBox5 = new TGroupBox(" Wobble Controls ", page);
    GroupBox5->setGeometry(216, 190, 185, 87);
    // Must come before any label is put into the boxes: MakeLabel measures with the font inherited
    // from the box, and bold text is wider.
    for (QGroupBox* g : {GroupBox1, GroupBox2, GroupBox3, GroupBox4, GroupBox5}) g->setFont(WindowFont(true));
    Image4 = new QLabel(page);
    // Starts at x = 608, to the right of the group boxes, so the picture comes into view when the
    // window is widened beyond its start size.
    Image4->setGeometry(608, 40, 399, 377);
    Image4->setScaledContents(true);

    // " Panel Properties".
    QWidget* g = GroupBox1;
    PanelXCtl = Spin(g, 115, 24, 81, "panel-width", &kYellow);
    PanelYCtl = Spin(g, 115, 52, 81, "panel-height", &kGreen);
    LR_BorderCtl = Spin(g, 115, 80, 81, "border-x", &kYellow);
    TB_BorderCtl = Spin(g, 115, 108, 81, "border-y", &kGreen);
    GrooveSetsCtl = Spin(g, 115, 136, 81, "groove-sets", &kGreen);
    // These labels are not kept in members; the object name is what they can be found by later.
    MakeLabel(g, LabelOf("panel-width"), 8, 28)->setObjectName("X");
    MakeLabel(g, LabelOf("panel-height"), 8, 56)->setObjectName("Label1");
    MakeLabel(g, LabelOf("border-x"), 8, 84)->setObjectName("Label4");
    MakeLabel(g, LabelOf("border-y"), 8, 112)->setObjectName("Label9");
    MakeLabel(g, LabelOf("groove-sets"), 8, 140)->setObjectName("Label17");
    // The text is a placeholder that ReadParameters replaces with the computed spacing, resizing
    // the label each time.
    SpacingLbl = MakeLabel(g, "Groove Spacing :", 15, 165);
    Use3layersCtl = Check(g, "three-layers", 7, 185, 196, true, nullptr);

    // "Groove Parameter Ranges ".
    g = GroupBox2;
    MinCycleLengthCtl = Spin(g, 115, 22, 57, "min-cycle-width", &kYellow);
    MaxCycleLengthCtl = Spin(g, 115, 50, 57, "max-cycle-width", &kYellow);
    MinGrooveHeightCtl = Spin(g, 115, 87, 57, "min-height", &kGreen);
    MaxGrooveHeightCtl = Spin(g, 115, 115, 57, "max-height", &kGreen);
    MakeLabel(g, LabelOf("min-cycle-width"), 8, 26)->setObjectName("Label5");
    MakeLabel(g, LabelOf("max-cycle-width"), 8, 54)->setObjectName("Label7");
    MakeLabel(g, LabelOf("min-height"), 8, 91)->setObjectName("Label2");
    MakeLabel(g, LabelOf("max-height"), 8, 119)->setObjectName("Label3");

    // " Wobble Controls ".
    g = GroupBox5;
    WobblesPerLineCtl = Spin(g, 112, 12, 57, "wobbles-per-line", &kYellow);
    WobbleAmpCtl = Spin(g, 112, 40, 57, "wobble-amplitude", &kGreen);
    MakeLabel(g, LabelOf("wobbles-per-line"), 6, 16)->setObjectName("Label21");
    MakeLabel(g, LabelOf("wobble-amplitude"), 6, 44)->setObjectName("Label22");
    MakeLabel(g, "%", 172, 44)->setObjectName("Label10");
    LinearWobbleShiftCtl = Check(g, "progressive-wobble-shift", 17, 63, 152, true, &kYellow);

    // " Groove Shape Control ".
    g = GroupBox3;
    LR_SymmetricCtl = Check(g, "symmetric-left-right", 3, 25, 179, false, &kYellow);
    VariableheightsCtl = Check(g, "variable-heights", 3, 48, 179, false, &kGreen);
    TB_SymmetricCtl = Check(g, "symmetric-top-bottom", 3, 71, 179, false, &kGreen);
    EvolutionCtl = Check(g, "evolutionary", 3, 94, 137, false, nullptr);
    CycleWidthFactorCtl = Spin(g, 104, 114, 57, "cycle-width", &kYellow);
    CycleAmpFactorCtl = Spin(g, 104, 140, 57, "cycle-height", &kGreen);
    GrooveOffsetFactorCtl = Spin(g, 104, 165, 57, "groove-x-offset", &kYellow);
    MakeLabel(g, LabelOf("cycle-width"), 6, 118)->setObjectName("Label14");
    MakeLabel(g, LabelOf("cycle-height"), 6, 144)->setObjectName("Label15");
    MakeLabel(g, LabelOf("groove-x-offset"), 6, 169)->setObjectName("Label16");
    MakeLabel(g, "%", 167, 118)->setObjectName("Label11");
    MakeLabel(g, "%", 167, 144)->setObjectName("Label12");
    MakeLabel(g, "%", 167, 169)->setObjectName("Label13");

    // " Files ".
    g = GroupBox4;
    SavePathCtl = new QPushButton("Select Save Path ...", g);
    SavePathCtl->setGeometry(7, 16, 131, 25);
    SavePathLbl = MakeLabel(g, "", 144, 18);
    SavePathLbl->setFont(WindowFont(true, 13));
    SaveAllCtl = new QPushButton("Save All Files", g);
    SaveAllCtl->setGeometry(7, 47, 131, 25);
    BasenameCtl = new QLineEdit(g);
    BasenameCtl->setGeometry(144, 47, 177, 21);
    // Vector documents for CAM programs, beside the set above: off at start.
    SvgCtl = new QCheckBox("SVG", g);
    SvgCtl->setGeometry(340, 49, 48, 17);
    SvgCtl->setToolTip("Also save each layer and all layers as SVG (merged, trimmed outlines in the design unit).");
    DxfCtl = new QCheckBox("DXF", g);
    DxfCtl->setGeometry(390, 49, 48, 17);
    DxfCtl->setToolTip("Also save each layer and all layers as DXF R12 (merged, trimmed closed polylines).");
    for (QCheckBox* c : {SvgCtl, DxfCtl}) c->setFont(WindowFont(false));
    TrimCtl = new QComboBox(g);
    TrimCtl->setGeometry(440, 47, 90, 21);
    TrimCtl->setFont(WindowFont(false));
    // The order of the three entries is a contract: FileChoices turns index 0, 1, 2 into Page,
    // Material, None, and ApplyDesign turns them back. Moving an entry means changing both.
    TrimCtl->addItem("Trim to page");
    TrimCtl->addItem("To material");
    TrimCtl->addItem("No trim");
    TrimCtl->setToolTip("SVG and DXF: cut the grooves off at the page edge, at the panel edge grown by the "
                        "overcut, or not at all.");
    // Made by hand and not in FSpins, so the unit switch, FileChoices and ApplyDesign each deal
    // with it separately, and changing it does not refresh the seeds page.
    OvercutCtl = new TKyFloatSpinEdit(g);
    OvercutCtl->SetFormatStr("%.3f");
    OvercutCtl->SetMinValue(0);
    OvercutCtl->SetMaxValue(1000);
    OvercutCtl->setText(QString::fromStdString(FormatFixed(0, 3, 0, sep)));
    OvercutCtl->setGeometry(533, 47, 50, 22);
    OvercutCtl->setToolTip("Overcut: how far a pocket trimmed to the material reaches past its edge, in the "
                           "design unit.");

    // Layer pages: the preview fills the page, 3 pixels in.
    // Page "Machining": the settings of the tool paths, every one from its field.
    MachiningGroup = new TGroupBox(" Tool Paths (G-code) ", MachiningPage);
    MachiningGroup->setFont(WindowFont(true));
    // Counts the rows really placed, not the fields passed over, and is used again below to put
    // the check box, the frame's height and the estimates under the last row.
    int row = 0;
    for (const Field& field : kFields) {
        if (!field.Machining) continue;
        // Rows are 28 pixels apart: the first at 24, the third at 24 + 56 = 80, with its label 4
        // pixels lower to line up with the text in the edit.
        const int y = 24 + 28 * row++;
        MakeLabel(MachiningGroup, LabelOf(field.Key), 8, y + 4);
        Spin(MachiningGroup, 150, y, 81, field.Key, nullptr);
        // This label is fixed text, while a length changes its unit with the mm switch, so lengths
        // get no unit here.
        const std::string unit = field.Length ? "" : field.Unit;
        if (!unit.empty()) MakeLabel(MachiningGroup, QString::fromStdString(unit), 237, y + 4, true);
    }
    GcodeCtl = new QCheckBox("Save G-code with \"Save All Files\" (one program per layer)", MachiningGroup);
    GcodeCtl->setGeometry(8, 28 + 28 * row, 330, 17);
    GcodeCtl->setFont(WindowFont(false));
    GcodeCtl->setToolTip("Writes NAME_L1.nc ... : pocketing tool paths of the merged, trimmed grooves, G0/G1 only, "
                         "for GRBL, grblHAL and LinuxCNC.");
    // With five rows the frame is 60 + 140 = 200 high and ends at y = 208; the estimates begin at
    // 76 + 140 = 216, 8 pixels below it.
    MachiningGroup->setGeometry(3, 8, 420, 60 + 28 * row);
    EstimatesLbl = new QLabel(MachiningPage);
    EstimatesLbl->setGeometry(8, 76 + 28 * row, 580, 120);
    EstimatesLbl->setFont(WindowFont(false));
    EstimatesLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    EstimatesLbl->setText("The estimates of the tool paths appear here after a save with G-code.");

    // Addresses of the members, so that the loop can store each new view into the member itself.
    TLayerView** views[4] = {&Image1, &Image2, &Image3, &ImageAll};
    QWidget* pages[4] = {TabSheet2, TabSheet3, TabSheet4, AllLayersPage};
    for (int i = 0; i < 4; ++i) {
        auto* layout = new QVBoxLayout(pages[i]);
        layout->setContentsMargins(3, 3, 3, 3);
        *views[i] = new TLayerView(pages[i]);
        (*views[i])->SetMessage("Press Draw (F5) to draw the pattern.\n\nThen: the mouse wheel zooms, dragging "
                                "pans, a double click or F fits the page, 1 shows the pixels 1:1.");
        (*views[i])->setToolTip("Wheel: zoom about the cursor. Drag: pan. Double click: 1:1 or the whole page. "
                                "Keys: F fit, 1 actual pixels, + and - zoom, arrows pan.");
        layout->addWidget(*views[i]);
    }

    // Page "Seeds": the design with the seeds after the current one.
    {
        auto* layout = new QVBoxLayout(SeedsPage);
        layout->setContentsMargins(6, 6, 6, 6);
        auto* bar = new QHBoxLayout;
        SeedsPreviousCtl = new QPushButton("< Previous", SeedsPage);
        SeedsNextCtl = new QPushButton("Next >", SeedsPage);
        SeedsLbl = new QLabel(SeedsPage);
        bar->addWidget(SeedsPreviousCtl);
        bar->addWidget(SeedsLbl, 1, Qt::AlignCenter);
        bar->addWidget(SeedsNextCtl);
        layout->addLayout(bar);
        auto* grid = new QGridLayout;
        grid->setSpacing(4);
        for (int k = 0; k < kGalleryColumns * kGalleryRows; ++k) {
            auto* b = new QToolButton(SeedsPage);
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setIconSize(QSize(132, 118));
            b->setAutoRaise(true);
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            b->setToolTip("Make this seed the current one (and draw it).");
            // Fills the grid row by row; with 4 columns, k = 6 lands in row 1, column 2.
            grid->addWidget(b, k / kGalleryColumns, k % kGalleryColumns);
            SeedThumbs.push_back(b);
            connect(b, &QToolButton::clicked, this, [this, b] {
                bool ok = false;
                // The seed is read from the button at the click, not captured here, because
                // RefreshGallery gives the same buttons new seeds on every page. A button without
                // a seed holds an invalid value, `ok` turns false and nothing happens.
                const int seed = b->property("seed").toInt(&ok);
                if (ok) SeedCtl->SetValue(float(seed)); // the seed's change then draws, as typing it does
            });
        }
        layout->addLayout(grid, 1);
        connect(SeedsPreviousCtl, &QPushButton::clicked, this, [this] {
            FGalleryPage = std::max(0, FGalleryPage - 1);
            RefreshGallery();
        });
        connect(SeedsNextCtl, &QPushButton::clicked, this, [this] {
            // No upper limit is tested here; RefreshGallery clamps the page to the last one that
            // has seeds.
            ++FGalleryPage;
            RefreshGallery();
        });
    }

    // Tab order, parent by parent in the order of their places.
    QWidget* order[] = {WaveGenCtl,        Controls,           MinGrooveHeightCtl,  MaxGrooveHeightCtl,
                        MinCycleLengthCtl, MaxCycleLengthCtl,  PanelXCtl,           PanelYCtl,
                        LR_BorderCtl,      TB_BorderCtl,       GrooveSetsCtl,       Use3layersCtl,
                        TB_SymmetricCtl,   LR_SymmetricCtl,    EvolutionCtl,        VariableheightsCtl,
                        CycleWidthFactorCtl, CycleAmpFactorCtl, GrooveOffsetFactorCtl, TextDisplayCtl,
                        SavePathCtl,       BasenameCtl,        SaveAllCtl,          SvgCtl,
                        DxfCtl,            TrimCtl,            OvercutCtl,          UseMMCtl,
                        WobblesPerLineCtl, WobbleAmpCtl,       LinearWobbleShiftCtl, ShowMaterialCtl,
                        SeedCtl,           OpenDesignCtl,      SaveDesignCtl,       GcodeCtl};
    // Each call places one widget right behind the one before it, so the pairs must be linked from
    // the front of the list to its end.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    // Event wiring. Check boxes report every change of their state, also
    // one made by the program; spin edits every change of their text.
    connect(WaveGenCtl, &QPushButton::clicked, this, [this] { WaveGenCtlClick(); });
    // The seed is the one field that draws on every change; the others wait for Draw or F5.
    connect(SeedCtl, &TKyFloatSpinEdit::OnChange, this, [this] { WaveGenCtlClick(); });
    connect(ShowMaterialCtl, &QPushButton::clicked, this, [this] { ShowMaterialCtlClick(); });
    // Panel height, groove sets and the layer switch re-read the parameters at once so that the
    // spacing caption keeps up; other edits are read when the next draw starts.
    connect(PanelYCtl, &TKyFloatSpinEdit::OnChange, this, [this] { GrooveSetsCtlChange(); });
    connect(GrooveSetsCtl, &TKyFloatSpinEdit::OnChange, this, [this] { GrooveSetsCtlChange(); });
    connect(Use3layersCtl, &QCheckBox::toggled, this, [this] { GrooveSetsCtlChange(); });
    connect(UseMMCtl, &QCheckBox::toggled, this, [this] { UseMMCtlClick(); });
    connect(SavePathCtl, &QPushButton::clicked, this, [this] { SavePathCtlClick(); });
    connect(SaveAllCtl, &QPushButton::clicked, this, [this] { SaveAllCtlClick(); });
    connect(OpenDesignCtl, &QPushButton::clicked, this, [this] { OpenDesignCtlClick(); });
    connect(SaveDesignCtl, &QPushButton::clicked, this, [this] { SaveDesignCtlClick(); });
    // The shortcut belongs to the window and works whichever control inside it has the focus.
    auto key = [this](const QKeySequence& k, auto&& f) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, f);
    };
    key(QKeySequence("Ctrl+O"), [this] { OpenDesignCtlClick(); });
    key(QKeySequence("Ctrl+S"), [this] { SaveDesignCtlClick(); });
    key(QKeySequence("Ctrl+Shift+S"), [this] { SaveAllCtlClick(); });
    key(QKeySequence(Qt::Key_F5), [this] { WaveGenCtlClick(); });
    key(QKeySequence(Qt::Key_Escape), [this] { CancelDraw(); });
    connect(CancelDrawCtl, &QPushButton::clicked, this, [this] { CancelDraw(); });

    FProgressDelay = new QTimer(this);
    FProgressDelay->setSingleShot(true);
    // A draw that ends within 300 milliseconds shows no bar, which avoids a flicker on quick ones.
    // StartDraw starts this timer and ShowIdle stops it.
    FProgressDelay->setInterval(300);
    connect(FProgressDelay, &QTimer::timeout, this, [this] { ShowProgress(); });
    FProgressPoll = new QTimer(this);
    FProgressPoll->setInterval(50);
    connect(FProgressPoll, &QTimer::timeout, this, [this] {
        // The bar asks for the count every 50 milliseconds, so the worker has to send nothing to
        // the window while drawing.
        if (FRunning) DrawProgress->setValue(FRunning->Control.SetsDone.load());
    });

    // The gallery follows every field, a moment after the last change, and
    // only while its page is shown.
    FGalleryPool = new QThreadPool(this);
    // A pool of its own, because main draws and saves run on the global one; a page full of
    // thumbnails would otherwise make them queue for a thread.
    FGalleryPool->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    FGalleryTimer = new QTimer(this);
    FGalleryTimer->setSingleShot(true);
    // With interval 0 the timer fires when control returns to the event loop. An action that
    // changes many fields in one go, such as opening a design, therefore leads to one refresh and
    // not one per field.
    FGalleryTimer->setInterval(0);
    connect(FGalleryTimer, &QTimer::timeout, this, [this] { RefreshGallery(); });
    for (const auto& [field, spin] : FSpins)
        connect(spin, &TKyFloatSpinEdit::OnChange, this, [this] { ScheduleGallery(); });
    for (const auto& [field, box] : FChecks)
        connect(box, &QCheckBox::toggled, this, [this] { ScheduleGallery(); });
    connect(Controls, &QTabWidget::currentChanged, this, [this] {
        // Coming back to an up-to-date page keeps the thumbnails already there.
        if (Controls->currentWidget() == SeedsPage && FGalleryStale) RefreshGallery();
    });
}

// Gives the width left for text inside an edit, from the current style's own measurements. The
// style option is put together by hand because QLineEdit's own initStyleOption is protected.
int TForm3::TextRoom(const QLineEdit* edit)
{
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    panel.features = QStyleOptionFrame::None;
    const QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit);
    const QMargins m = edit->textMargins();
    return r.width() - m.left() - m.right() - 4; // the edit keeps 2 pixels clear on each side
}

// Finds the spin edit bound to an entry, or null if none is. UseMMCtlClick and FormCreate use the
// result untested, so every length field and every metric start-up field must have been made
// through the Spin lambda.
TKyFloatSpinEdit* TForm3::SpinOf(FloatEntry Entries::*entry) const
{
    for (const auto& [field, spin] : FSpins)
        if (field->Entry == entry) return spin;
    return nullptr;
}

// Reads the state of the widgets, not of the last draw. An entry with no widget in the two lists
// keeps whatever a default Entries holds.
Entries TForm3::CurrentEntries() const
{
    Entries e;
    for (const auto& [field, spin] : FSpins) e.*(field->Entry) = spin->Model();
    for (const auto& [field, box] : FChecks) e.*(field->Flag) = box->isChecked();
    return e;
}

void TForm3::FormCreate(const QStringList& args)
{
    setWindowTitle("Zanthrop Grovanta 20130206");
    FDrawing = std::make_unique<Drawing>(); // placeholder documents
#ifdef Q_OS_WIN
    // FSavePath has to end with a separator on every platform, since names are simply appended to
    // it; SavePathCtlClick keeps to the same rule.
    FSavePath = "c:\\";
#else
    // No drive letters here: "c:\" would name a file in the current folder.
    FSavePath = QDir::homePath() + "/";
#endif
    SavePathLbl->setText(FSavePath);
    SavePathLbl->adjustSize();
    BasenameCtl->setText("SaveFile");
    // Needed before anything uses FParams, and it replaces the placeholder text of the spacing
    // caption.
    ReadParameters();
    SharedEasingTables();
    QStringList notes;
    for (const std::string& line : NotesText()) notes << QString::fromStdString(line);
    TextDisplayCtl->setPlainText(notes.join('\n'));

    // The decorative picture: a small pattern of our own engine.
    {
        // A private set of entries, so the small picture's values never appear in the window's
        // fields. A fixed '.' keeps it the same under any locale.
        Entries e = InitialEntries('.');
        e.PanelXCtl.SetValue(3.46f);
        e.PanelYCtl.SetValue(2.44f);
        e.LR_BorderCtl.SetValue(0.5f);
        e.TB_BorderCtl.SetValue(0.5f);
        e.GrooveSetsCtl.SetValue(4);
        e.MinCycleLengthCtl.SetValue(1);
        e.MaxCycleLengthCtl.SetValue(2);
        e.MinGrooveHeightCtl.SetValue(0.12f);
        e.MaxGrooveHeightCtl.SetValue(0.3f);
        e.WobblesPerLineCtl.SetValue(2);
        e.WobbleAmpCtl.SetValue(40);
        const auto picture = std::make_unique<Drawing>();
        // Drawn right here on the window's thread and without a DrawControl, so it can't be
        // cancelled; keep this pattern small, as start-up waits for it.
        DrawLayers(*picture, ::ReadParameters(e));
        const Raster& r = picture->Image[0];
        QImage img(r.Width(), r.Height(), QImage::Format_Grayscale8);
        // QImage pads its rows to a multiple of four bytes, so the real row length is passed along
        // and not assumed to equal the width.
        DownsampleGray(r, r.Width(), r.Height(), img.bits(), size_t(img.bytesPerLine()));
        Image4->setPixmap(QPixmap::fromImage(img));
    }

    // Metric start-up switch: "mm=TRUE", exactly.
    std::vector<std::string> argv;
    for (const QString& a : args) argv.push_back(a.toStdString());
    if (GetCommandLineValue(argv, "mm=", true) == "TRUE") {
        UseMMCtl->setChecked(true); // converts the lengths and re-reads, as a click does
        FParams.PointsPerUnit = kPointsPerMM;
        FParams.PixelsPerUnit = kPixelsPerMM;
        // Runs after the unit switch above, which has just converted the inch values; the metric
        // start values then replace the converted ones. In the other order they would be scaled
        // themselves.
        for (const Field* f : MetricStartupFields()) SpinOf(f->Entry)->SetValue(f->StartMM);
    }
}

void TForm3::ReadParameters()
{
    const Entries e = CurrentEntries();
    // The leading :: picks the free function; without it the call would find this member.
    FParams = ::ReadParameters(e);
    SpacingLbl->setText(QString::fromStdString(SpacingCaption(FParams, Separator())));
    SpacingLbl->adjustSize();
}

// Shows the report at once, before the draw has begun, and returns the same lines so that they can
// travel with the job and be stored beside its drawing.
std::vector<std::string> TForm3::ShowParameterReport()
{
    std::vector<std::string> lines = ParameterReport(FParams, Separator());
    QStringList text;
    for (const std::string& l : lines) text << QString::fromStdString(l);
    TextDisplayCtl->setPlainText(text.join('\n'));
    return lines;
}

// The common entry for the Draw button, F5, a changed seed, an opened design and a save.
void TForm3::WaveGenCtlClick()
{
    ReadParameters();
    const std::vector<std::string> report = ShowParameterReport();
    // From here until DrawEnded takes in a finished drawing, SaveNow refuses to write, as FDrawing
    // may not match the fields any more.
    FDrawOk = false;
    StartDraw(FParams, report);
}

// Starts a draw, or queues it if a draw or a save is running. There is one waiting place: of three
// quick requests the first is cancelled, the second is replaced and the third is drawn.
void TForm3::StartDraw(const DesignParameters& p, const std::vector<std::string>& report)
{
    auto job = std::make_shared<DrawJob>();
    job->Params = p;
    job->Report = report;
    if (FRunning || FSaving) {
        // The latest request wins: the running draw stops at its next
        // groove set, and this one waits in place of any waiting before it
        // (a save in progress is never stopped; the draw starts after it).
        if (FRunning) FRunning->Control.Cancel = true;
        FWaiting = job;
        return;
    }
    FRunning = job;
    // The drawing shown before the last one is drawn over again: rasters
    // of the same size are reused (allocating them anew costs more than
    // the draw itself at the defaults).
    job->Result = std::move(FSpare);
    setCursor(Qt::BusyCursor);
    // At least 1, because a range of 0 to 0 makes the bar a busy indicator with no fraction.
    DrawProgress->setRange(0, std::max(1, int(p.GrooveSets)));
    DrawProgress->setValue(0);
    // Not restarted while it is running or the bar is showing. A row of draws that replace each
    // other is then timed from the first one, and the bar still appears during rapid changes.
    if (!FProgressDelay->isActive() && !DrawProgress->isVisible()) FProgressDelay->start();
    // Connected before the future is set, so the end of a very short draw can't be missed.
    connect(&job->Watcher, &QFutureWatcher<void>::finished, this, [this] { DrawEnded(); });
    // The worker gets a plain pointer to the job and its own copy of Draw, and so uses no member
    // of the window.
    DrawJob* const j = job.get();
    const auto draw = Draw;
    // The job is held by the window until the watcher reports its end.
    job->Watcher.setFuture(QtConcurrent::run([j, draw] {
        try {
            // Inside the try block, so that failing to allocate the drawing is reported like
            // running out of memory in the middle of it.
            if (!j->Result) j->Result = std::make_unique<Drawing>();
            draw(*j->Result, j->Params, &j->Control);
            // Made here because it reads through whole rasters, which would hold up the window if
            // done after the draw.
            for (int i = 0; i < 3; ++i) j->Overviews[i] = TLayerView::MakeOverview(j->Result->Image[i]);
        } catch (const DrawCancelled&) {
            j->Cancelled = true; // the drawing is drawn over by the next draw
        } catch (const std::bad_alloc&) {
            j->Result.reset(); // given back before anything else is asked of the memory
            j->OutOfMemory = true;
        }
    }));
}

// Runs on the window's thread when the watcher reports the end, and sorts out four cases: replaced
// by a newer request, cancelled, out of memory, and done.
void TForm3::DrawEnded()
{
    // Leaves FRunning empty, which StartDraw needs further down if it is to start the waiting job
    // and not queue it again.
    const std::shared_ptr<DrawJob> job = std::move(FRunning);
    if (!job) return;
    // Kept until the next draw ends: its watcher is still reporting this end.
    FEnded = job;
    // FSaveWaiting is left alone on this path, so a save that was waiting for the replaced draw
    // carries over to the newer one. DrawFinished is not emitted for it either.
    if (FWaiting) {
        // A newer request came: its draw replaces this one's result, in
        // the same drawing.
        KeepSpare(std::move(job->Result));
        StartWaiting();
        return;
    }
    // Comes before any message box, so the bar and the busy cursor are gone while the user reads
    // it.
    ShowIdle();
    const bool save = FSaveWaiting;
    // Cleared whatever the outcome. Otherwise a cancelled or failed draw would leave the request
    // standing, and a later, unrelated draw would write files.
    FSaveWaiting = false;
    if (job->Cancelled) {
        KeepSpare(std::move(job->Result));
        // The pattern drawn before stays, and so does its report.
        if (FDrawing && !FDrawing->Report.empty()) {
            QStringList text;
            for (const std::string& l : FDrawing->Report) text << QString::fromLatin1(l.c_str());
            TextDisplayCtl->setPlainText(text.join('\n'));
        }
        StatusLbl->setText(save ? "Draw cancelled; nothing was saved." : "Draw cancelled.");
        emit DrawFinished();
        return;
    }
    if (job->OutOfMemory || !job->Result) {
        // The failed draw's memory is already given back, and so is the
        // spare; what was drawn before stays on show, but is not this
        // design, so it is not saved.
        FSpare.reset();
        StatusLbl->setText("Not drawn: not enough memory.");
        ReportError("There is not enough memory for this pattern. Try fewer groove sets, wider cycles or a "
                    "smaller page.");
        emit DrawFinished();
        return;
    }
    // The old drawing is held here because the views still point into its rasters. It may be freed
    // by KeepSpare, which therefore has to follow ShowRasters.
    std::unique_ptr<Drawing> shown = std::move(FDrawing);
    FDrawing = std::move(job->Result);
    for (int i = 0; i < 3; ++i) FOverviews[i] = std::move(job->Overviews[i]);
    // Kept with the drawing so that a later cancelled draw can bring this text back.
    FDrawing->Report = job->Report;
    FDrawOk = true;
    ++FDrawCount;
    ShowRasters(); // the views leave the old drawing's rasters first
    KeepSpare(std::move(shown));
    StatusLbl->clear();
    const QString error = QString::fromStdString(FDrawing->PreviewError);
    // The same reason is told once, not after every draw. A draw whose previews succeed empties
    // the remembered text, so the next failure is announced again.
    if (!error.isEmpty() && error != FLastPreviewError)
        ReportNotice("The previews were skipped: " + error +
                     ".\nThe EPS documents and the report are complete; saving writes them without the BMP files.");
    FLastPreviewError = error;
    emit DrawFinished();
    // The last step, when FDrawing, FOverviews and FDrawOk all describe the new pattern.
    if (save) SaveNow();
}

void TForm3::StartWaiting()
{
    if (!FWaiting) return;
    // Taken out before StartDraw is called, since that function may fill FWaiting itself. With
    // nothing waiting the call does nothing, so SaveEnded can make it every time.
    const std::shared_ptr<DrawJob> next = std::move(FWaiting);
    StartDraw(next->Params, next->Report);
}

void TForm3::ShowIdle()
{
    FProgressDelay->stop();
    FProgressPoll->stop();
    DrawProgress->hide();
    CancelDrawCtl->hide();
    // After the hiding, because the status text moves left to x = 8 once the bar is no longer
    // visible.
    PlaceStatusLine();
    unsetCursor();
}

// Holds a drawing back for reuse, or frees it. Null is accepted and leaves no spare.
void TForm3::KeepSpare(std::unique_ptr<Drawing> d)
{
    // Only small ones: a large pattern's memory is given back at once.
    size_t bytes = 0;
    if (d)
        for (const Raster& r : d->Image) bytes += r.StrideBytes() * size_t(r.Height());
    // The limit is 64 << 20 = 67,108,864 bytes for the rasters together. Three of 1,000 bytes by
    // 8,000 rows make 24,000,000 and are kept; three of 3,000 by 10,000 make 90,000,000 and are
    // freed.
    FSpare = bytes <= (size_t(64) << 20) ? std::move(d) : nullptr;
}

void TForm3::ShowProgress()
{
    // Without a running draw there is nothing to measure or cancel, so the bar stays hidden.
    if (!FRunning) return;
    DrawProgress->show();
    CancelDrawCtl->show();
    FProgressPoll->start();
    PlaceStatusLine();
}

// Only asks for the stop and returns at once; DrawEnded does the rest when the worker has noticed.
// A save in progress is not affected.
void TForm3::CancelDraw()
{
    // The waiting draw goes first, or DrawEnded would start it as soon as the running one had
    // stopped.
    FWaiting.reset();
    if (FRunning) FRunning->Control.Cancel = true;
}

// Blocks until no draw and no save is left. Waiting for the worker is not enough: FRunning and
// FSaving are cleared by DrawEnded and SaveEnded, which are called through posted events, hence
// the pumping and the loop. Those two may start further work, which is waited for as well.
void TForm3::WaitForDraw()
{
    while (FRunning || FSaving) {
        if (FRunning) FRunning->Watcher.waitForFinished();
        else FSaving->waitForFinished();
        // The watchers report the end through the event loop.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Marks the thumbnails as outdated on every change but redraws them only if they can be seen;
// otherwise the switch to the page does it.
void TForm3::ScheduleGallery()
{
    FGalleryStale = true;
    if (Controls->currentWidget() == SeedsPage) FGalleryTimer->start();
}

// Cancels the thumbnails under way and starts a new page of them, one worker task per seed.
void TForm3::RefreshGallery()
{
    FGalleryStale = false;
    // A stopped task still reports its end later. The number tells its result apart from those of
    // the current page, since both would go to the same buttons.
    ++FGalleryGeneration;
    for (const auto& c : FGalleryControls) c->Cancel = true;
    // The workers share ownership of their controls, so emptying the list takes none away from a
    // task that is still running.
    FGalleryControls.clear();

    // Read afresh from the fields and not from FParams, so the page also follows edits that have
    // not been drawn yet.
    const DesignParameters p = ::ReadParameters(CurrentEntries());
    const int count = kGalleryColumns * kGalleryRows;
    const int maxSeed = int(SeedCtl->MaxValue());
    // With 12 buttons, a highest seed of 100 and the current seed 70, the last page is (100 - 70 -
    // 1) / 12 = 2. It starts at 71 + 24 = 95, ends at 100 and leaves six buttons empty. At seed
    // 100 the page is 0 and the first seed 101 lies out of range, which gives the "No seeds after"
    // text.
    FGalleryPage = std::clamp(FGalleryPage, 0, std::max(0, (maxSeed - p.Seed - 1) / count));
    FGalleryFirst = p.Seed + 1 + FGalleryPage * count;
    const int last = std::min(maxSeed, FGalleryFirst + count - 1);
    SeedsLbl->setText(FGalleryFirst <= maxSeed ? QString("Seeds %1 to %2 of this design").arg(FGalleryFirst).arg(last)
                                               : QString("No seeds after %1").arg(p.Seed));
    SeedsPreviousCtl->setEnabled(FGalleryPage > 0);
    SeedsNextCtl->setEnabled(last < maxSeed);

    // Painted straight at the thumbnail's size, twice over in each
    // direction and averaged down, so that thin grooves stay visible.
    Pattern frame;
    SetPatternFrame(frame, p);
    const QSize icon = SeedThumbs[0]->iconSize();
    // The smaller scale wins so that the whole page fits. For icons of 132 by 118 and a page 22
    // wide and 10 high, the width allows 264 / 22 = 12 pixels per unit and the height more, so 12
    // is used.
    const long double ppu = std::min(2 * icon.width() / frame.PageWidth(), 2 * icon.height() / frame.PageHeight());
    const unsigned generation = FGalleryGeneration;
    for (int k = 0; k < count; ++k) {
        QToolButton* b = SeedThumbs[size_t(k)];
        const int seed = FGalleryFirst + k;
        // The old picture is removed at once, as it would otherwise stand over the new seed's
        // number until the worker is done.
        b->setIcon(QIcon());
        if (seed > maxSeed) {
            b->setText(QString());
            // An invalid value is what the click handler recognises as "no seed here".
            b->setProperty("seed", QVariant());
            b->setEnabled(false);
            continue;
        }
        b->setEnabled(true);
        b->setText(QString::number(seed));
        b->setProperty("seed", seed);
        // Shared by the list, which cancels through it, and the task, which looks at it while
        // drawing.
        auto control = std::make_shared<DrawControl>();
        FGalleryControls.push_back(control);
        DesignParameters q = p;
        q.Seed = seed;
        auto* watcher = new QFutureWatcher<QImage>(this);
        ++FGalleryBusy;
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, b, generation] {
            // Counted down for outdated results as well, since WaitForGallery waits for this
            // number to reach zero.
            --FGalleryBusy;
            const QImage img = watcher->result();
            // Deleted later and not here, because the watcher is the sender of the signal being
            // handled.
            watcher->deleteLater();
            if (generation == FGalleryGeneration && !img.isNull()) b->setIcon(QIcon(QPixmap::fromImage(img)));
        });
        watcher->setFuture(QtConcurrent::run(FGalleryPool, [q, ppu, control] {
            try {
                Raster layers[3];
                if (!DrawSmallPreviews(q, ppu, layers, control.get())) return QImage();
                std::vector<TLayerView::Layer> shown;
                // The third raster is left out for a two-layer design.
                for (int i = 0; i < (q.ThreeLayers ? 3 : 2); ++i) shown.push_back({&layers[i], TLayerView::LayerColour(i)});
                // Half the size, rounded up, so that an odd last row or column is not lost: 265
                // pixels become 133, and 264 become 132.
                const int w = (layers[0].Width() + 1) / 2, h = (layers[0].Height() + 1) / 2;
                return TLayerView::Compose(shown, 0, 0, 2, w, h);
            } catch (const DrawCancelled&) {
            } catch (const std::bad_alloc&) {
            }
            // Cancelled and failed thumbnails end here with an empty image, which the handler
            // above ignores; the button keeps its number and no picture.
            return QImage();
        }));
    }
}

// Brings the thumbnails fully up to date before returning. A refresh still waiting on the timer is
// run now, as its tasks would otherwise not be counted yet.
void TForm3::WaitForGallery()
{
    if (FGalleryTimer->isActive()) {
        FGalleryTimer->stop();
        RefreshGallery();
    }
    while (FGalleryBusy > 0) {
        FGalleryPool->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void TForm3::closeEvent(QCloseEvent* e)
{
    // A running save is never cut off: the user may stay, or quit once it
    // has finished. A draw is simply stopped.
    if (FSaving && !ConfirmQuitAfterSave()) {
        e->ignore();
        return;
    }
    // Drops a queued draw as well, so the wait below lasts no longer than a running save and the
    // time a draw needs to stop.
    CancelDraw();
    WaitForDraw();
    QWidget::closeEvent(e);
}

// Points the views at the current drawing. They are given addresses inside FDrawing and
// FOverviews, so this has to be called again whenever either is replaced, before the old data
// goes.
void TForm3::ShowRasters()
{
    TLayerView* views[3] = {Image1, Image2, Image3};
    if (!FDrawing) {
        for (TLayerView* v : views) v->SetRaster(nullptr);
        ImageAll->SetRaster(nullptr);
        return;
    }
    if (FDrawing->PreviewsSkipped()) {
        const QString why = "Preview skipped: " + QString::fromStdString(FDrawing->PreviewError);
        for (TLayerView* v : {Image1, Image2, Image3, ImageAll}) {
            // The old raster is taken away as well, so that no view is left pointing into a
            // drawing about to be freed.
            v->SetRaster(nullptr);
            v->SetMessage(why);
        }
        return;
    }
    for (int i = 0; i < 3; ++i) views[i]->SetRaster(&FDrawing->Image[i], &FOverviews[i]);
    std::vector<TLayerView::Layer> all;
    // Goes by the number of layers the drawing really has, while the three single pages each get
    // their raster in any case.
    for (int i = 0; i < FDrawing->Grooves.LayerCount; ++i)
        all.push_back({&FDrawing->Image[i], TLayerView::LayerColour(i), &FOverviews[i]});
    ImageAll->SetLayers(all);
}

// Refreshes FParams and the spacing caption without drawing.
void TForm3::GrooveSetsCtlChange() { ReadParameters(); }

void TForm3::UseMMCtlClick()
{
    const bool mm = UseMMCtl->isChecked();
    // The engine's conversion of each entry; the widgets take the resulting
    // texts in the same order, each raising its own change event.
    const long double factor = UnitSwitchFactor(mm);
    for (const Field* f : LengthFields()) {
        TKyFloatSpinEdit* spin = SpinOf(f->Entry);
        // A copy of the widget's state, so the scaling and its rounding are done by the engine,
        // and the widget receives the finished text.
        FloatEntry m = spin->Model();
        ScaleSpinValue(m, factor);
        const QString text = QString::fromStdString(m.Text);
        // An unchanged text is not set again, which spares the change event and the work connected
        // to it.
        if (text != spin->text()) spin->setText(text);
        spin->setToolTip(QString::fromStdString(FieldTooltip(*f, mm, Separator())));
    }
    // The overcut is a length too, converted after the design's eight.
    FloatEntry overcut = OvercutCtl->Model();
    ScaleSpinValue(overcut, factor);
    OvercutCtl->setText(QString::fromStdString(overcut.Text));
    // The panel height's change event has already re-read the parameters while some lengths were
    // still in the old unit; this last reading, with all of them converted, is the one that
    // counts.
    ReadParameters();
}

// Draws into the rasters of the current FDrawing. A running draw is not in the way, because it
// works on a separate Drawing until DrawEnded.
void TForm3::ShowMaterialCtlClick()
{
    if (FSaving) FSaving->waitForFinished(); // the save reads the rasters
    if (!FDrawing) return;
    ShowMaterial(*FDrawing, FParams);
    // The rasters have changed in place, so the overviews made from them earlier no longer match
    // and are made again before the views use them.
    for (int i = 0; i < 3; ++i) FOverviews[i] = TLayerView::MakeOverview(FDrawing->Image[i]);
    ShowRasters();
}

void TForm3::SavePathCtlClick()
{
    const QString chosen = ChooseFile(FSavePath + BasenameCtl->text());
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    QString folder = info.path();
    // Adds the separator that FSavePath must end with, except for a folder such as "/" that
    // already has one.
    if (!folder.endsWith('/') && !folder.endsWith(QDir::separator())) folder += '/';
    FSavePath = folder;
    SavePathLbl->setText(FSavePath);
    SavePathLbl->adjustSize();
    // Picking a file of an existing set names the set, not the file.
    BasenameCtl->setText(QFile::decodeName(BaseNameOfSetFile(QFile::encodeName(info.fileName()).toStdString()).c_str()));
}

// Everything a design file keeps. The base name is stored in the file system's encoding and
// decoded again in ApplyDesign.
Design TForm3::CurrentDesign() const
{
    Design d;
    d.Fields = CurrentEntries();
    d.Files = FileChoices();
    d.BaseName = QFile::encodeName(BasenameCtl->text()).toStdString();
    return d;
}

FileSetOptions TForm3::FileChoices() const
{
    FileSetOptions files;
    files.Svg = SvgCtl->isChecked();
    files.Dxf = DxfCtl->isChecked();
    files.Gcode = GcodeCtl->isChecked();
    const TrimMode trims[3] = {TrimMode::Page, TrimMode::Material, TrimMode::None};
    // A combo box without a selection has index -1; the clamp turns that into the first entry and
    // keeps the array access in range.
    files.Geometry.Trim = trims[std::clamp(TrimCtl->currentIndex(), 0, 2)];
    files.Geometry.Overcut = OvercutCtl->Value();
    return files;
}

QString TForm3::DesignFolder() const
{
    return QSettings().value("folders/design", QDir::homePath()).toString();
}

void TForm3::OpenDesignCtlClick()
{
    const QString chosen = ChooseDesignToOpen(DesignFolder());
    if (chosen.isEmpty()) return;
    // The folder is remembered even if the file then can't be read, so the next dialog opens where
    // the user last looked.
    QSettings().setValue("folders/design", QFileInfo(chosen).absolutePath());
    OpenDesign(chosen);
}

// On failure it returns false before any control is touched. Warnings don't stop the loading: the
// design is applied first and its draw is already requested when they are shown.
bool TForm3::OpenDesign(const QString& path)
{
    const DesignLoad r = LoadDesign(QFile::encodeName(path).toStdString(), Separator());
    if (!r.Ok) {
        ReportError("The design was not opened; nothing changed.\n" + QString::fromLocal8Bit(r.Error.c_str()));
        return false;
    }
    ApplyDesign(r.Result);
    if (!r.Warnings.empty()) {
        QStringList w;
        for (const std::string& s : r.Warnings) w << QString::fromStdString(s);
        ReportNotice("The design was opened with these remarks:\n" + w.join('\n'));
    }
    return true;
}

// Brings the controls into the design's state. If the unit were set after the lengths, the switch
// would convert values that are already in the design's unit.
void TForm3::ApplyDesign(const Design& d)
{
    // The unit first (it converts the lengths), then every field as typed;
    // the seed without its redraw, and one draw at the end.
    UseMMCtl->setChecked(d.Fields.UseMMCtl);
    {
        // Blocks SeedCtl's signals for this scope; otherwise its change would ask for a draw while
        // the fields after it still had their old values.
        const QSignalBlocker quiet(SeedCtl);
        for (const auto& [field, spin] : FSpins) {
            // Texts are copied, not numbers, so each field shows what the design holds, digit for
            // digit, over whatever the unit switch has just converted.
            const QString text = QString::fromStdString((d.Fields.*(field->Entry)).Text);
            if (spin->text() != text) spin->setText(text);
        }
    }
    for (const auto& [field, box] : FChecks)
        if (field->Kind == FieldKind::Switch) box->setChecked(d.Fields.*(field->Flag));
    SvgCtl->setChecked(d.Files.Svg);
    GcodeCtl->setChecked(d.Files.Gcode);
    DxfCtl->setChecked(d.Files.Dxf);
    TrimCtl->setCurrentIndex(d.Files.Geometry.Trim == TrimMode::Page ? 0 : d.Files.Geometry.Trim == TrimMode::Material ? 1 : 2);
    // After the unit switch for the same reason as the fields: the switch converts the overcut
    // too.
    OvercutCtl->SetValue(float(d.Files.Geometry.Overcut));
    BasenameCtl->setText(QFile::decodeName(d.BaseName.c_str()));
    WaveGenCtlClick();
}

void TForm3::SaveDesignCtlClick()
{
    const QString initial = DesignFolder() + "/" + BasenameCtl->text() + ".grovanta";
    const QString chosen = ChooseDesignToSave(initial);
    if (chosen.isEmpty()) return;
    QSettings().setValue("folders/design", QFileInfo(chosen).absolutePath());
    std::string error;
    if (!SaveDesign(CurrentDesign(), QFile::encodeName(chosen).toStdString(), &error))
        ReportError(QString::fromLocal8Bit(error.c_str()));
}

void TForm3::SaveAllCtlClick()
{
    // Tested before the draw, so that an unusable name is reported at once and not after a long
    // wait.
    const std::string problem = BaseNameProblem(QFile::encodeName(BasenameCtl->text()).toStdString());
    if (!problem.empty()) {
        ReportError("Nothing was saved: " + QString::fromStdString(problem) +
                    ".\nType a name for the files into the box beside \"Save All Files\"; choose the folder with "
                    "\"Select Save Path ...\".");
        return;
    }
    // The save waits for its own draw; a draw that fails or is cancelled
    // saves nothing (the draw says why).
    WaveGenCtlClick();
    // Setting this after the click is early enough: DrawEnded comes through the event loop and
    // can't run before this function has returned.
    FSaveWaiting = true;
    StatusLbl->setText("Drawing, then saving ...");
}

// Collects everything the save needs on the window's thread, then leaves the writing to a worker.
// It is called at the end of DrawEnded, when no draw is running.
void TForm3::SaveNow()
{
    if (!FDrawOk || !FDrawing) return;
    std::vector<std::string> lines;
    // The report is written as the text box shows it, including anything typed into it since the
    // draw.
    for (const QString& l : TextDisplayCtl->toPlainText().split('\n')) lines.push_back(l.toLatin1().toStdString());
    FileSetOptions files = FileChoices();
    files.Machining = MachiningOf(CurrentEntries());
    files.Seed = FParams.Seed;
    // The unit is noted now, so that the estimates are given in the unit of the saved design even
    // if the user switches it during the save.
    const bool threeLayers = FParams.ThreeLayers, mm = FParams.UnitName == "mm";
    const std::string folder = QFile::encodeName(FSavePath).toStdString();
    const std::string base = QFile::encodeName(BasenameCtl->text()).toStdString();
    try {
        if (files.Svg || files.Dxf) files.Description = DesignDescription(CurrentEntries(), lines, files);
    } catch (const std::bad_alloc&) {
        ReportError("There is not enough memory to save this pattern; nothing of the set was changed.");
        return;
    }
    // On a worker, like the draw: the drawing stays as it is until the save
    // ends (draws asked for meanwhile start after it).
    FSaving = std::make_unique<QFutureWatcher<FileSetResult>>();
    // FSaving is set by now, so every draw asked for from here on is queued by StartDraw.
    SaveAllCtl->setEnabled(false);
    setCursor(Qt::BusyCursor);
    StatusLbl->setText("Saving ...");
    DrawProgress->setRange(0, 0); // busy, no fraction to show
    DrawProgress->show();
    PlaceStatusLine();
    // A plain pointer is enough, because FDrawing is replaced in DrawEnded only and no draw can
    // start before SaveEnded has cleared FSaving.
    const Drawing* const drawing = FDrawing.get();
    connect(FSaving.get(), &QFutureWatcher<FileSetResult>::finished, this, [this, mm] { SaveEnded(mm); });
    // Lines, names and choices are captured as copies; the user may edit all of them while the
    // files are being written.
    FSaving->setFuture(QtConcurrent::run([drawing, lines, folder, base, threeLayers, files] {
        FileSetResult r;
        try {
            r = SaveFileSet(*drawing, lines, folder, base, threeLayers, files);
        } catch (const std::bad_alloc&) {
            // Turned into an ordinary failed result, so SaveEnded reports it the same way as any
            // other error.
            r.Ok = false;
            r.Error = "There is not enough memory to save this pattern; nothing of the set was changed.";
        }
        return r;
    }));
}

// Runs on the window's thread after the worker has returned. The waiting draw is started whether
// or not the save succeeded.
void TForm3::SaveEnded(bool mm)
{
    const FileSetResult r = FSaving->result();
    FSavingEnded = std::move(FSaving); // its watcher is still reporting this end
    SaveAllCtl->setEnabled(true);
    // Before StartWaiting, since it stops the progress timer and clears the busy cursor, both of
    // which the next draw is about to set.
    ShowIdle();
    StartWaiting();
    if (!r.Ok) {
        StatusLbl->setText("Not saved.");
        ReportError(QString::fromLocal8Bit(r.Error.c_str()));
        return;
    }
    StatusLbl->setText(QString("Saved %1 files in %2").arg(r.Written.size()).arg(FSavePath));
    // A save without G-code leaves the estimates of the earlier one standing.
    if (!r.Estimates.empty()) {
        QStringList lines;
        for (const ToolpathSummary& s : r.Estimates) lines << QString::fromStdString(SummaryLine(s, mm));
        EstimatesLbl->setText("G-code of the last save:\n" + lines.join('\n'));
    }
    if (!r.Removed.empty()) {
        QStringList names;
        for (const std::string& n : r.Removed) names << QString::fromLocal8Bit(n.c_str());
        ReportNotice("Saved. These files of an earlier save of the same set were removed, so that no file of "
                     "another design is left beside this one:\n" + names.join('\n'));
    }
    if (!r.Skipped.empty()) {
        QStringList names;
        for (const std::string& n : r.Skipped) names << QString::fromLocal8Bit(n.c_str());
        ReportNotice("Saved the report and the EPS documents. These previews were not written, because " +
                     QString::fromStdString(FDrawing ? FDrawing->PreviewError : std::string()) + ":\n" +
                     names.join('\n'));
    }
}

void TForm3::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // At the start size of 624 by 771 this gives 608 by 771 - 40 - 26 = 705, the geometry set in
    // BuildControls. The lower limits keep the sizes positive in a very small window.
    Controls->setGeometry(8, 32, std::max(100, width() - 16), std::max(100, height() - 40 - kStatusLine));
    PlaceStatusLine();
}

// Must be called after the bar is shown or hidden, as the place of the text depends on whether it
// is visible.
void TForm3::PlaceStatusLine()
{
    const int y = height() - kStatusLine - 2;
    DrawProgress->setGeometry(8, y + 4, 160, 18);
    CancelDrawCtl->setGeometry(174, y, 70, 25);
    // 252 is 8 pixels past the Cancel button, which ends at 174 + 70 = 244; without the bar the
    // text starts at the left margin.
    const int x = DrawProgress->isVisible() ? 252 : 8;
    StatusLbl->setGeometry(x, y + 4, std::max(10, width() - x - 8), 18);
}

bool TForm3::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == TabSheet1 && e->type() == QEvent::Resize) {
        // The notes keep their distance to the bottom of the page.
        const int h = TabSheet1->height() - 360 - 12;
        // The box starts at y = 360 and ends 12 pixels above the bottom: a page 677 high gives
        // 305, the page's minimum of 470 gives 98.
        TextDisplayCtl->setGeometry(3, 360, 588, std::max(40, h));
    }
    // The event is passed on, so the page still handles its own resize.
    return QWidget::eventFilter(watched, e);
}
