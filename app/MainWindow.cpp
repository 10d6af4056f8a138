/*
 * Builds the window and joins its parts. One table of commands yields the actions that buttons,
 * keys and menus share, and another yields the pages, each with an optional callback that brings
 * it up to date when it comes on show. Field changes arrive from the model; the live timer runs
 * Redraw when they pause, and the draw and save runners answer through signals wired in
 * WireActions. The status line shows the last message, while warnings still in force are kept by
 * cause. The building steps depend on their order, since later ones use the layout, actions and
 * pages that earlier ones made.
 */
#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>

#include "cam/MachineProfile.h"
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "base/CommandLineValue.h"
#include "cam/JobPlan.h"
#include "app/ControlsPage.h"
#include "app/DesignModel.h"
#include "base/ExtMath.h"
#include "app/FieldControls.h"
#include "app/LayerView.h"
#include "NumberField/NumberField.h"
#include "engine/Report.h"
#include "app/CarvedPage.h"
#include "model/LayoutFile.h"
#include "model/Translate.h"
#include "app/LayoutPage.h"
#include "app/LatestJob.h"
#include "app/SaveRunner.h"
#include "app/SeedGallery.h"
#include "engine/Tracer.h"
#include "app/WindowStyle.h"
#include "app/WindowWords.h"

namespace grovanta {

namespace {

// The top row: the buttons around the seed, in the order they are read.
struct TopButton {
    // Also the name of the action the button triggers: WireActions looks it up with Action, which
    // gives null for a name without a row in kCommands.
    const char* Name;
    const char* Caption;
    const char* Tip;
};
// The position decides the place: BuildTopRow puts row 0 before the seed, row 1 after it, and the
// rest in the second half.
const TopButton kTopRow[] = {
    {"draw", "Draw", "Draw the pattern of the fields now (F5)."},
    {"show-material", "Show Material", "Outline the panel's material on the layer pictures."},
    {"open-design", "Open Design ...", "Open a design file (.grovanta) or the report (.txt) of an earlier save (Ctrl+O)."},
    {"save-design", "Save Design",
     "Keep every field, the unit system, the seed and the output choices in the open design file, or in one you "
     "name when none is open (Ctrl+S; Save Design As: Ctrl+Shift+S)."},
};

// The window's commands: their buttons, keys and menu items run them alike.
struct WindowCommand {
    const char* Name; // the action is "action-NAME"
    const char* Text;
    const char* Keys; // portable key sequences, separated by ';'
    // Kept as a member pointer, so that BuildActions can connect all commands with one lambda.
    void (MainWindow::*Run)();
    const char* Menu = nullptr; // its menu's caption (null: none), in the order of the rows
    bool Separated = false;     // a separator above it in its menu
};
// BuildActions appends one action per row to FActions, and Action and BuildMenus rely on the
// shared index. A menu takes its place in the bar from its first row here, which gives File, Edit,
// View, Help. BuildMenus also counts on a row named "open-design" and on the caption "&View".
const WindowCommand kCommands[] = {
    {"new", "&New", "Ctrl+N", &MainWindow::NewDesign, "&File"},
    {"open-design", "&Open Design ...", "Ctrl+O", &MainWindow::OpenDesignFromChooser, "&File"},
    {"save-design", "&Save Design", "Ctrl+S", &MainWindow::SaveDesignInPlace, "&File", true},
    {"save-design-as", "Save Design &As ...", "Ctrl+Shift+S", &MainWindow::SaveDesignToChooser, "&File"},
    {"select-save-path", "Select Save &Path ...", "", &MainWindow::SelectSavePath, "&File", true},
    {"save-all", "Save All &Files", "Ctrl+E", &MainWindow::SaveAll, "&File"},
    {"save-picture", "Save P&icture ...", "", &MainWindow::SavePicture, "&File", true},
    {"proof-sheet", "P&roof Sheet ...", "", &MainWindow::SaveProofSheet, "&File"},
    {"quit", "&Quit", "Ctrl+Q", &MainWindow::Quit, "&File", true},
    {"undo", "&Undo", "Ctrl+Z", &MainWindow::Undo, "&Edit"},
    {"redo", "&Redo", "Ctrl+Shift+Z; Ctrl+Y", &MainWindow::Redo, "&Edit"},
    {"draw", "&Draw", "F5", &MainWindow::Redraw, "&View"},
    {"show-material", "Show &Material", "", &MainWindow::ShowMaterialFrame, "&View"},
    {"next-page", "Next Page", "Ctrl+Tab; Ctrl+PgDown", &MainWindow::NextPage, "&View", true},
    {"previous-page", "Previous Page", "Ctrl+Shift+Backtab; Ctrl+Shift+Tab; Ctrl+PgUp", &MainWindow::PreviousPage,
     "&View"},
    {"cancel", "Cancel", "Esc", &MainWindow::CancelDraw},
    {"about", "&About Grovanta", "", &MainWindow::ShowAbout, "&Help"},
};

// How many design files Open Recent lists.
constexpr int kRecentDesigns = 8;

// The pause after a change of a field before the design is drawn again:
// long enough for typing a number, short enough to feel live.
constexpr int kLivePause = 250;

} // namespace

MainWindow::MainWindow(const QStringList& args, QWidget* parent) : QWidget(parent)
{
    ChooseFile = [this](const QString& initial) {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::AnyFile); // the chosen name need not exist
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite); // the set is replaced whole anyway
        dialog.setWindowTitle("Select Save Path");
        dialog.selectFile(initial);
        dialog.setDirectory(QFileInfo(initial).absolutePath());
        // An empty string stands for a cancelled choice.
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
        // Only a name without any suffix gets one: "door" becomes "door.grovanta", while "door.v2"
        // stays as typed.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += ".grovanta";
        return name;
    };
    InstallPictureChoosers();
    ReportError = [this](const QString& m) { QMessageBox::critical(this, QApplication::applicationName(), m); };
    ReportNotice = [this](const QString& m) { QMessageBox::warning(this, QApplication::applicationName(), m); };
    ConfirmLongJob = [this](const QString& m) {
        return QMessageBox::question(this, QApplication::applicationName(), m) == QMessageBox::Yes;
    };
    AskUnsaved = [this](const QString& m) {
        const auto answer = QMessageBox::question(this, QApplication::applicationName(), m,
                                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                                  QMessageBox::Save);
        // Closing the box without a choice counts as Cancel, the answer that loses nothing.
        return answer == QMessageBox::Save      ? Unsaved::Save
               : answer == QMessageBox::Discard ? Unsaved::Discard
                                                : Unsaved::Cancel;
    };
    ConfirmQuitAfterSave = [this] {
        return QMessageBox::question(this, QApplication::applicationName(),
                                     "Files are being saved. Quit when the save has finished?") == QMessageBox::Yes;
    };

    setFont(WindowFont(false));
    resize(624, 771);
    setMinimumSize(420, 320);
    setWindowTitle(kCaption);
    // The model comes before the field controls, which are built on it.
    FModel = new DesignModel(InitialEntries(LocaleDecimalSeparator()), this);
    FFields = new FieldControls(LocaleDecimalSeparator(), *FModel, this);
    FDrawer = new DrawRunner(this);
    FSaver = new SaveRunner(this);
    FEstimator = new LatestJob(this);
    FReviewer = new LatestJob(this);
    // The actions have to exist before BuildMenus puts them into menus and WireActions binds
    // buttons to them.
    BuildActions();
    // Made in the order they are read, which is the order Tab visits them in.
    BuildTopRow();
    // BuildTopRow has set the window's layout by now; this step and the two after it cast layout()
    // and add to it. It also makes the controls, gallery and layout pages that the rest of the
    // constructor uses.
    BuildPages();
    BuildStatusLine();
    BuildMenus();
    WireActions();

#ifdef Q_OS_WIN
    FSavePath = "c:\\";
#else
    // No drive letters here: "c:\" would name a file in the current folder.
    FSavePath = QDir::homePath() + "/";
#endif
    FControls->ShowSavePath(FSavePath);
    ReadParameters();
    SharedEasingTables();
    FControls->ShowNotes(Lines(NotesText()));
    FGallery->SetDesign(FParams, false);
    FGallery->SetCarving(MachiningOf(CurrentEntries()), GeometryOf(CurrentEntries()), CurrentEntries().PanelLayout, false);

    // Metric start-up switch: "mm=TRUE", exactly.
    std::vector<std::string> argv;
    for (const QString& a : args) argv.push_back(a.toStdString());
    if (GetCommandLineValue(argv, "mm=", true) == "TRUE") {
        FFields->Switch("mm")->setChecked(true); // converts the lengths and re-reads, as a click does
        FParams.PointsPerUnit = kPointsPerMM;
        FParams.PixelsPerUnit = kPixelsPerMM;
        // Follows the switch, so that the metric start values replace the converted ones: a start
        // of 24 inches would otherwise stand at 609.6 mm.
        for (const Field* f : MetricStartupFields()) FFields->Number(f->Key)->setValue(f->StartMM);
    }
    DesignKept(QString()); // the start: no design open, nothing changed
    ReviewFields();
    // The history begins with the design as start-up left it, metric values included.
    FHistory.Reset(CurrentDesign());
    ShowHistory();
    connect(FControls, &ControlsPage::FormatsChanged, this, [this] {
        ShowTitle();
        Remember(FControls);
    });
    connect(FControls, &ControlsPage::LibraryToolTaken, this, [this](const QString& name, int material) {
        TakeLibraryTool(name.toStdString(), material);
    });
    connect(FControls, &ControlsPage::MachineChosen, this, [this](int index) {
        TakeMachine(index);
        // Index 0 is "no machine", so profile k of the list is index k + 1. The profile's key is
        // stored and not its index, so a list in another order still finds the same machine.
        QSettings().setValue("machine/profile", index == 0 ? QString() : QString(MachineProfiles()[size_t(index - 1)].Key));
    });
    connect(FControls, &ControlsPage::OutlineFileAsked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, "Read a Door's Outline", FDesignPath.isEmpty() ? QString() : QFileInfo(FDesignPath).path(),
                                                          "Outlines (*.dxf *.DXF *.svg *.SVG);;All files (*)");
        if (!path.isEmpty()) LoadOutlineFile(path);
    });
    connect(FControls, &ControlsPage::ControllersPostAsked, this, [this] {
        FOwnPost.clear();
        FControls->ShowOwnPost(QString());
        ShowTitle();
        Remember(&FOwnPost);
    });
    // An edit ends where the focus moves on: the next one is a step of its own.
    connect(qApp, &QApplication::focusChanged, this, [this] { FHistory.EndEdit(); });
    // Comes after the wiring, because choosing the remembered page must reach the handler that
    // brings a page up to date.
    RestoreWindowSettings();
}

// The child objects are deleted later, by the base class. Waiting here lets a save end while the
// window's own members still exist.
MainWindow::~MainWindow()
{
    // Nothing of a draw or a save may outlive the window: the runners stop
    // and wait as they go, the save first.
    FSaver->WaitForRunning();
}

void MainWindow::BuildTopRow()
{
    // Becomes the window's own layout, which BuildPages, BuildStatusLine and BuildMenus fetch
    // through layout(). The order of those calls stacks the pages under this row and the status
    // line at the bottom.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 1, 8, 4);
    column->setSpacing(4);
    // Two halves side by side, the one under the other in a narrow window.
    FTopRow = new QBoxLayout(QBoxLayout::LeftToRight);
    FTopRow->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    // Holds `row` by reference, so after `row` is set to a new layout below, the same lambda fills
    // the second half.
    auto button = [this, &row](const TopButton& b) {
        auto* made = new QPushButton(b.Caption, this);
        made->setObjectName(b.Name);
        made->setToolTip(b.Tip);
        row->addWidget(made);
        FTopButtons[b.Name] = made;
    };
    button(kTopRow[0]);
    auto* seedCaption = new QLabel(QString::fromLatin1(FindField("seed")->Label), this);
    row->addWidget(seedCaption);
    QWidget* seed = FFields->Make("seed", this, 73, nullptr, false);
    seedCaption->setBuddy(seed);
    row->addWidget(seed);
    button(kTopRow[1]);
    FTopRow->addLayout(row);
    row = new QHBoxLayout;
    row->setSpacing(6);
    for (size_t k = 2; k < std::size(kTopRow); ++k) button(kTopRow[k]);
    FLive = new QCheckBox("Live", this);
    FLive->setObjectName("live");
    FLive->setChecked(true);
    FLive->setToolTip("Draw again on every change of a field or of the layout, after a short pause in typing. "
                      "Off: only Draw and the seed draw.");
    row->addWidget(FLive);
    FTopRow->addLayout(row);
    // The stretch is item 2, which leaves the halves as items 0 and 1, the two resizeEvent
    // measures.
    FTopRow->addStretch(1);
    column->addLayout(FTopRow);
}

// Puts the halves of the top row side by side when both fit at their minimum widths, else one
// under the other. With halves of 300 and 250, spacing 4, layout margins of 8 on either side and
// no contents margin, the need is 570: a window 569 wide stacks them. The resize in the
// constructor comes before there is a layout, but Qt holds back the event of a hidden widget until
// it is shown.
void MainWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    int need = FTopRow->spacing() + contentsMargins().left() + layout()->contentsMargins().left() +
               layout()->contentsMargins().right();
    for (int k = 0; k < 2; ++k) need += FTopRow->itemAt(k)->minimumSize().width();
    FTopRow->setDirection(width() >= need ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void MainWindow::BuildStatusLine()
{
    // A draw's progress, shown when it takes longer than a moment, and the
    // way out of it; beside them what the window last said, whole in its
    // tooltip, and the list of what it said before.
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    FProgress = new QProgressBar(this);
    FProgress->setObjectName("draw-progress");
    FProgress->setTextVisible(false);
    FProgress->setFixedWidth(160);
    // The bar and the Cancel button start hidden; the FProgressDelay timer shows them if a draw is
    // still running when it fires.
    FProgress->hide();
    FCancel = new QPushButton("Cancel", this);
    FCancel->setObjectName("cancel-draw");
    FCancel->setToolTip("Stop the draw; the pattern drawn before stays (Esc).");
    FCancel->hide();
    FStatus = new ElidedLabel(Qt::ElideRight, this);
    FStatus->setObjectName("status");
    // What holds now, beside the last event: shown while anything does.
    FHeldButton = new QPushButton(this);
    FHeldButton->setObjectName("warnings");
    FHeldButton->hide();
    connect(FHeldButton, &QPushButton::clicked, this, [this] { ShowMessages(); });
    FMessagesButton = new QPushButton("Messages", this);
    FMessagesButton->setObjectName("messages");
    FMessagesButton->setToolTip("Everything the status line said, newest last.");
    FMessagesButton->setEnabled(false);
    connect(FMessagesButton, &QPushButton::clicked, this, [this] { ShowMessages(); });
    row->addWidget(FProgress);
    row->addWidget(FCancel);
    row->addWidget(FStatus, 1);
    row->addWidget(FHeldButton);
    row->addWidget(FMessagesButton);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// Shows a text and logs it with the time. `cause` notes which held warning the line is showing, so
// that Hold can take it away again. An empty text clears the line and is not logged.
void MainWindow::Say(const QString& text, const std::string& cause)
{
    FStatus->SetText(text);
    FStatusCause = cause;
    // Log entries begin with the time, hence endsWith: after "14:03:07  Draw cancelled." the same
    // text said again adds no entry.
    if (text.isEmpty() || (!FMessages.isEmpty() && FMessages.back().endsWith(text))) return;
    FMessages << QTime::currentTime().toString("HH:mm:ss") + "  " + text;
    // The 201st message pushes out the oldest, so the count on the button stops at 200.
    if (FMessages.size() > 200) FMessages.removeFirst();
    FMessagesButton->setEnabled(true);
    FMessagesButton->setText(QString("Messages (%1)").arg(FMessages.size()));
}

// Replaces the warnings held for one cause; an empty list ends them. Only messages that are new
// are said: going from A and B to B and C says C alone. If the status line was showing A for this
// cause, it is cleared first, or with `stays` left standing.
void MainWindow::Hold(const std::string& cause, const QStringList& messages, bool stays)
{
    const QStringList before = FHeld.count(cause) ? FHeld.at(cause) : QStringList();
    // Callers may repeat the same state as often as they like; without a change nothing is said
    // again.
    if (messages == before) return;
    if (messages.isEmpty()) FHeld.erase(cause);
    else FHeld[cause] = messages;
    if (FStatusCause == cause && !messages.contains(FStatus->text())) {
        // The text remains but no longer belongs to the cause, so a later Hold for it will not
        // wipe the line.
        if (stays) FStatusCause.clear();
        else Say(QString());
    }
    for (const QString& m : messages)
        if (!before.contains(m)) Say(m, cause);
    ShowHeld();
}

QStringList MainWindow::HeldMessages() const
{
    QStringList all;
    for (const auto& [cause, messages] : FHeld) all << messages;
    return all;
}

void MainWindow::ShowHeld()
{
    // Counts messages, not causes: one cause holding two messages makes "2 warnings".
    const QStringList all = HeldMessages();
    FHeldButton->setVisible(!all.isEmpty());
    FHeldButton->setText(all.size() == 1 ? QString("1 warning") : QString("%1 warnings").arg(all.size()));
    FHeldButton->setToolTip("What holds now, until its cause goes:\n" + all.join('\n'));
}

void MainWindow::ShowMessages()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName("messages-dialog");
    // The dialog is shown without blocking, so no caller is left to delete it; closing it does.
    // Its text is a snapshot, and messages said while it is open do not appear in it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("Messages");
    auto* column = new QVBoxLayout(dialog);
    auto* list = new QPlainTextEdit(dialog);
    list->setReadOnly(true);
    const QStringList held = HeldMessages();
    list->setPlainText((held.isEmpty() ? QString() : "What holds now:\n  " + held.join("\n  ") + "\n\nSaid:\n") +
                       FMessages.join('\n'));
    list->moveCursor(QTextCursor::End);
    column->addWidget(list);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // A Close button has the reject role, so its click arrives as rejected.
    connect(close, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    column->addWidget(close);
    dialog->resize(640, 320);
    dialog->show();
}

void MainWindow::BuildPages()
{
    FPages = new QTabWidget(this);
    FPages->setObjectName("pages");
    static_cast<QVBoxLayout*>(layout())->addWidget(FPages, 1);
    FMarker = new QLabel(FPages);
    FMarker->setObjectName("stale-marker");
    FMarker->setToolTip("The pages show the design as last drawn; the fields have changed since.");
    FMarker->setContentsMargins(6, 0, 6, 0);
    FMarker->hide();
    FPages->setCornerWidget(FMarker, Qt::TopRightCorner);
    // The pages in the order of their tabs (and of Tab among their controls).
    struct PageRow {
        // Given to the page's widget as object name. Settings remember the page on show by it and
        // the View menu builds action names from it, so with a renamed row the page remembered
        // under the old name is not found.
        const char* Name;
        const char* Caption;
        WindowPage (MainWindow::*Make)(int index);
        // The layer for MakeLayerPage; the other makers ignore it.
        int Index;
    };
    // MakeMachiningPage and the window's constructor use FControls, so the controls row has to
    // come before the machining one.
    static constexpr PageRow kPages[] = {
        {"controls-scroll", "Controls", &MainWindow::MakeControlsPage, 0},
        {"layer-1", "Layer 1", &MainWindow::MakeLayerPage, 0},
        {"layer-2", "Layer 2", &MainWindow::MakeLayerPage, 1},
        {"layer-3", "Layer 3", &MainWindow::MakeLayerPage, 2},
        {"all-layers", "All Layers", &MainWindow::MakeLayerPage, 3},
        {"carved", "Carved", &MainWindow::MakeCarvedPage, 0},
        {"seeds", "Seeds", &MainWindow::MakeSeedsPage, 0},
        {"machining", "Machining", &MainWindow::MakeMachiningPage, 0},
        {"layout", "Layout", &MainWindow::MakeLayoutPage, 0},
    };
    for (const PageRow& row : kPages) {
        WindowPage page = (this->*row.Make)(row.Index);
        page.Widget->setObjectName(row.Name);
        FPages->addTab(page.Widget, row.Caption);
        // Kept beside the tabs, since the tab widget knows only the widget and not the callback to
        // run when it is shown.
        FPageList.push_back(std::move(page));
    }
}

namespace {

// A page that scrolls when the window is smaller than it.
QScrollArea* Scrolled(QWidget* inside)
{
    auto* area = new QScrollArea;
    area->setWidget(inside);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

} // namespace

MainWindow::WindowPage MainWindow::MakeControlsPage(int)
{
    FControls = new ControlsPage(*FFields);
    FControls->setObjectName("controls");
    // The controls page keeps its layout and scrolls when the window is smaller than it.
    FControlsScroll = Scrolled(FControls);
    // A null callback means the page has nothing to catch up on when it comes on show.
    return {FControlsScroll, nullptr};
}

// Makes one of four views that differ only in their index: 0 to 2 are the single layers, 3 shows
// them all. The index also picks the object name and the slot in FViews.
MainWindow::WindowPage MainWindow::MakeLayerPage(int i)
{
    const char* const views[4] = {"view-layer-1", "view-layer-2", "view-layer-3", "view-all-layers"};
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(3, 3, 3, 3);
    FViews[i] = new LayerView(page);
    FViews[i]->setObjectName(views[i]);
    FViews[i]->SetMessage("Press Draw (F5) to draw the pattern.\n\nThen: the mouse wheel zooms, dragging pans, a "
                          "double click or F fits the page, 1 shows the pixels 1:1.");
    FViews[i]->setToolTip("Wheel: zoom about the cursor. Drag: pan. Double click: 1:1 or the whole page. "
                          "Keys: F fit, 1 actual pixels, + and - zoom, arrows pan.");
    column->addWidget(FViews[i]);
    return {page, nullptr};
}

MainWindow::WindowPage MainWindow::MakeCarvedPage(int)
{
    FCarved = new CarvedPage;
    return {FCarved, [this] { FCarved->RefreshIfStale(); }};
}

MainWindow::WindowPage MainWindow::MakeSeedsPage(int)
{
    // The gallery gets the limits of the seed field, so that a seed chosen there fits the field it
    // is then written to.
    FGallery = new SeedGallery(int(FFields->Number("seed")->minimum()), int(FFields->Number("seed")->maximum()));
    return {FGallery, [this] { FGallery->RefreshIfStale(); }};
}

MainWindow::WindowPage MainWindow::MakeMachiningPage(int)
{
    // Its fields and estimates scroll when the window is smaller than they.
    QWidget* machining = FControls->MakeMachiningPage();
    FControls->ShowApplying(FModel->Current());
    machining->setObjectName("machining-page");
    FMachining = Scrolled(machining);
    // Estimates are put off while the page is hidden: a change only marks them stale, and they are
    // asked for when the page is shown. TakeMachine works with the same flag.
    return {FMachining, [this] {
                if (FEstimatesStale) AskEstimates();
            }};
}

MainWindow::WindowPage MainWindow::MakeLayoutPage(int)
{
    FLayout = new LayoutPage(FFields->Separator());
    // Reads the fields when called, so the first panel added gets the size that stands in them at
    // that moment.
    FLayout->PanelSize = [this] {
        return std::pair<double, double>(FFields->Number("panel-width")->value(),
                                         FFields->Number("panel-height")->value());
    };
    return {FLayout, [this] { FLayout->Carved()->RefreshIfStale(); }};
}

void MainWindow::BuildActions()
{
    for (const WindowCommand& c : kCommands) {
        auto* a = new QAction(QString::fromLatin1(c.Text), this);
        a->setObjectName(QString("action-") + c.Name);
        QList<QKeySequence> keys;
        // "Ctrl+Shift+Z; Ctrl+Y" gives two sequences once trimmed, and an empty string gives none,
        // leaving the action without a key.
        for (const QString& k : QString::fromLatin1(c.Keys).split(';', Qt::SkipEmptyParts))
            keys << QKeySequence::fromString(k.trimmed(), QKeySequence::PortableText);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, run = c.Run] { (this->*run)(); });
        addAction(a); // (its keys work wherever the focus is in the window)
        // Appended in row order, which is what makes FActions[k] the action of kCommands[k].
        FActions.push_back(a);
    }
}

void MainWindow::BuildMenus()
{
    // The commands under their menus, in the order of the rows; the pages
    // in the View menu, Open Recent in the File menu.
    auto* bar = new QMenuBar(this);
    bar->setObjectName("menu-bar");
    static_cast<QVBoxLayout*>(layout())->setMenuBar(bar);
    std::map<std::string, QMenu*> menus;
    for (size_t k = 0; k < std::size(kCommands); ++k) {
        const WindowCommand& c = kCommands[k];
        if (c.Menu == nullptr) continue;
        // A reference into the map: the first row of a menu finds null there and the new menu is
        // stored through it, so later rows with that caption join the same menu.
        QMenu*& menu = menus[c.Menu];
        if (menu == nullptr) menu = bar->addMenu(QString::fromLatin1(c.Menu));
        if (c.Separated) menu->addSeparator();
        menu->addAction(FActions[k]);
        if (std::string_view(c.Name) == "open-design") {
            FRecentMenu = menu->addMenu("Open &Recent");
            FRecentMenu->setObjectName("menu-recent");
            connect(FRecentMenu, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
            // Filled once now as well as before each showing, so that the entry is already
            // disabled when there are no recent designs.
            FillRecentMenu();
        }
    }
    // at() throws when no row has created this menu, so at least one command must stay under
    // "&View".
    QMenu* view = menus.at("&View");
    view->addSeparator();
    for (int i = 0; i < FPages->count(); ++i) {
        auto* a = view->addAction(FPages->tabText(i));
        a->setObjectName("action-page-" + FPages->widget(i)->objectName());
        // Ctrl+1 to Ctrl+9 go to the first nine pages; there is no digit key for a tenth, so it
        // would get no shortcut.
        if (i < 9) a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        connect(a, &QAction::triggered, this, [this, i] { FPages->setCurrentIndex(i); });
        addAction(a);
    }
}

void MainWindow::FillRecentMenu()
{
    FRecentMenu->clear();
    const QStringList recent = RecentDesigns();
    for (const QString& path : recent) {
        QAction* a = FRecentMenu->addAction(QFileInfo(path).fileName() + "   " +
                                            QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        // The path is captured by value, because the action outlives this function's list.
        connect(a, &QAction::triggered, this, [this, path] { OpenRecent(path); });
    }
    FRecentMenu->setEnabled(!recent.isEmpty());
}

QStringList MainWindow::RecentDesigns() const { return QSettings().value("recent/designs").toStringList(); }

// Puts a design at the head of the list. Paths are made absolute first, so one file reached by two
// relative paths is one entry; a file already listed moves up instead of appearing twice, and a
// ninth entry pushes out the oldest.
void MainWindow::AddRecent(const QString& path)
{
    QStringList recent = RecentDesigns();
    const QString full = QFileInfo(path).absoluteFilePath();
    recent.removeAll(full);
    recent.prepend(full);
    while (recent.size() > kRecentDesigns) recent.removeLast();
    QSettings().setValue("recent/designs", recent);
    // There is no submenu to refresh until BuildMenus has made it.
    if (FRecentMenu != nullptr) FillRecentMenu();
}

// Opens a listed design and returns false if it did not come to that. The file is looked for
// before the question about unsaved changes, so nobody is asked to save for a design that is gone.
bool MainWindow::OpenRecent(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        QStringList recent = RecentDesigns();
        recent.removeAll(path);
        QSettings().setValue("recent/designs", recent);
        FillRecentMenu();
        ReportError("The design was not opened; nothing changed.\n" + QDir::toNativeSeparators(path) +
                    " is gone; it is taken off the list of recent designs.");
        return false;
    }
    if (!SettleUnsaved("opening " + QFileInfo(path).fileName())) return false;
    return OpenDesign(path);
}

void MainWindow::ShowAbout()
{
    QMessageBox::about(this, "About Grovanta",
                       QString("<b>%1</b><p>Grovanta %2</p><p>Designs decorative groove patterns for the CNC "
                               "machining of flat panels, and the files and programs that cut them.</p>")
                           .arg(kCaption, QApplication::applicationVersion()));
}

// Called from closeEvent once closing is settled. The page is stored by object name and not by
// position, and RestoreWindowSettings reads the same keys.
void MainWindow::KeepWindowSettings()
{
    QSettings s;
    s.setValue("window/geometry", saveGeometry());
    s.setValue("window/page", FPages->currentWidget()->objectName());
    s.setValue("window/live", FLive->isChecked());
}

// Index 0 or less means no machine; index k takes profile k - 1. This does not write the setting,
// so RestoreWindowSettings can use it as well as the user's choice.
void MainWindow::TakeMachine(int index)
{
    FMachine = index <= 0 ? nullptr
                          : std::make_shared<const MachineProfile>(
                                ParseMachineProfile(MachineProfiles()[size_t(index - 1)].Text).Value());
    FControls->ShowMachine(index);
    // The estimates with its times (or without them) when next on show.
    FEstimatesStale = true;
    // Recomputed at once only while the Machining page is on show; otherwise the stale flag makes
    // that page ask when it is next opened.
    if (FPages->currentWidget() == FMachining) AskEstimates();
}

// Puts back what the last session stored. A setting that is absent or no longer fits, such as an
// unknown machine key, page name or a vanished folder, changes nothing, and what the constructor
// set up stays.
void MainWindow::RestoreWindowSettings()
{
    const QSettings s;
    const QString machine = s.value("machine/profile").toString();
    for (size_t k = 0; k < MachineProfiles().size(); ++k)
        if (machine == MachineProfiles()[k].Key) TakeMachine(int(k) + 1);
    if (const QByteArray g = s.value("window/geometry").toByteArray(); !g.isEmpty()) restoreGeometry(g);
    const QString page = s.value("window/page").toString();
    for (int i = 0; i < FPages->count(); ++i)
        if (FPages->widget(i)->objectName() == page) FPages->setCurrentIndex(i);
    FLive->setChecked(s.value("window/live", true).toBool());
    // The folder of the last save, while it is there.
    if (const QString folder = s.value("folders/save").toString(); !folder.isEmpty() && QFileInfo(folder).isDir()) {
        FSavePath = folder;
        FControls->ShowSavePath(FSavePath);
    }
}

// Finds a command's action by name through the index the two lists share; null for a name without
// a row.
QAction* MainWindow::Action(std::string_view name) const
{
    for (size_t k = 0; k < std::size(kCommands); ++k)
        if (name == kCommands[k].Name) return FActions[k];
    return nullptr;
}

void MainWindow::NextPage() { FPages->setCurrentIndex((FPages->currentIndex() + 1) % FPages->count()); }
void MainWindow::PreviousPage()
{
    // The count is added before the modulo, because -1 % 9 is -1 in C++: from page 0 of 9 this
    // gives 8, the last page.
    FPages->setCurrentIndex((FPages->currentIndex() + FPages->count() - 1) % FPages->count());
}

void MainWindow::WireActions()
{
    // The buttons run the window's actions (and are enabled as they are).
    auto bind = [this](QAbstractButton* b, const char* action) {
        QAction* a = Action(action);
        // A click triggers the action instead of calling the command itself, so button, key and
        // menu item take one path, and disabling the action stops all three.
        connect(b, &QAbstractButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::enabledChanged, b, &QWidget::setEnabled);
    };
    for (const TopButton& b : kTopRow) bind(FTopButtons.at(b.Name), b.Name);
    bind(FCancel, "cancel");
    bind(FControls->SavePathButton(), "select-save-path");
    bind(FControls->SaveAllButton(), "save-all");
    connect(FModel, &DesignModel::Changed, this, [this](const Field* f) { FieldChanged(f); });
    connect(FGallery, &SeedGallery::SeedChosen, this, [this](int seed) {
        FFields->Number("seed")->setValue(float(seed)); // the seed's change then draws, as typing it does
    });
    // The favourites are the design's: kept by its file, a step to undo.
    connect(FGallery, &SeedGallery::FavouritesChanged, this, [this](const std::vector<int>& seeds) {
        FModel->SetFavourites(seeds);
        // An edit still open ends here and the favourites' own step ends after Remember, so
        // undoing a favourite takes back neither a field typed before it nor one typed after.
        FHistory.EndEdit();
        Remember(FGallery);
        FHistory.EndEdit();
        ShowTitle();
    });
    // A page on show brings itself up to date.
    connect(FPages, &QTabWidget::currentChanged, this, [this] {
        // Pages are compared by widget, and those without a callback are passed over. This also
        // runs for a page chosen by key, by menu or from the settings.
        for (const WindowPage& page : FPageList)
            if (page.Widget == FPages->currentWidget() && page.Shown) page.Shown();
    });

    // Live: a change is drawn once the typing pauses; the pages say that a
    // newer design is on its way when that takes longer than a moment.
    FLiveTimer = new QTimer(this);
    // Starting a single-shot timer again restarts it, so only the last of a quick run of changes
    // leads to a draw.
    FLiveTimer->setSingleShot(true);
    FLiveTimer->setInterval(kLivePause);
    connect(FLiveTimer, &QTimer::timeout, this, [this] { Redraw(); });
    FMarkerDelay = new QTimer(this);
    FMarkerDelay->setSingleShot(true);
    FMarkerDelay->setInterval(200);
    connect(FMarkerDelay, &QTimer::timeout, this, [this] { ShowMarker(); });
    connect(FLive, &QCheckBox::toggled, this, [this](bool on) {
        // Switching Live on catches up with changes made while it was off, but only if a pattern
        // was drawn already and it differs from the fields.
        if (on && FShown && !ShownIsFields()) FLiveTimer->start();
        MarkStale();
    });

    FProgressDelay = new QTimer(this);
    FProgressDelay->setSingleShot(true);
    FProgressDelay->setInterval(300);
    connect(FProgressDelay, &QTimer::timeout, this, [this] {
        // A draw that ended within the 300 ms has nothing to show, so short draws do not flash the
        // bar.
        if (!FDrawer->Running()) return;
        FProgress->setValue(FDrawer->SetsDone());
        FProgress->show();
        FCancel->show();
    });
    // Progress comes from the workers as it is made.
    connect(FDrawer, &DrawRunner::Progress, this, [this](int sets) {
        // Draws and saves share the one bar; while a save runs it shows the save's progress and
        // the draw's counts are dropped.
        if (!FSaver->Running()) FProgress->setValue(sets);
    });
    connect(FSaver, &SaveRunner::Progress, this, [this](long long done, long long total) {
        // Busy until the G-code's programs start; then how far they are.
        if (total <= 0) return;
        // The bar counts in int, so the range is capped at 2^30.
        FProgress->setRange(0, int(std::min<long long>(total, 1 << 30)));
        FProgress->setValue(int(std::min(done, total)));
    });

    connect(FDrawer, &DrawRunner::Started, this, [this](int sets) { DrawStarted(sets); });
    connect(FDrawer, &DrawRunner::Finished, this, [this](std::shared_ptr<DrawResult> r) { Drawn(std::move(r)); });
    connect(FDrawer, &DrawRunner::Cancelled, this, [this] {
        // The pattern drawn before stays, and so does its report.
        if (FShown) ShowReport(FShown->Report);
        // A save that waited for this draw ends with it, and the message has to say so.
        DrawStopped(FSaveWaiting ? "Draw cancelled; nothing was saved." : "Draw cancelled.");
    });
    connect(FDrawer, &DrawRunner::OutOfMemory, this, [this] {
        // What was drawn before stays on show, but is not this design, so it is not saved.
        FShownIsCurrent = false;
        // The draw is wound up before the error is reported, as the default ReportError blocks in
        // a message box.
        DrawStopped("Not drawn: not enough memory.");
        ReportError("There is not enough memory for this pattern. Try fewer groove sets, wider cycles or a "
                    "smaller page.");
    });
    connect(FSaver, &SaveRunner::Finished, this, [this](const FileSetResult& r) { Saved(r); });
    connect(FLayout, &LayoutPage::Changed, this, [this] { LayoutChanged(); });
}

char MainWindow::Separator() const { return FFields->Separator(); }

Entries MainWindow::CurrentEntries() const { return FModel->Current(); }

// Returns whether the caller may go on: true when nothing was unsaved, when the user discards, or
// when the save left nothing changed. `doing` completes the question, as in "before closing?".
// Both OpenRecent and closeEvent ask here before they replace or drop the design.
bool MainWindow::SettleUnsaved(const QString& doing)
{
    // Changes not kept in a design file are never lost unasked: kept first
    // when asked for (nothing goes on if that is cancelled).
    if (!DesignChanged()) return true;
    const QString name = FDesignName.isEmpty() ? QString("this design") : "\"" + FDesignName + "\"";
    switch (AskUnsaved("The changes of " + name + " are not kept in a design file. Save them before " + doing + "?")) {
    case Unsaved::Cancel: return false;
    case Unsaved::Save:
        SaveDesignInPlace();
        return !DesignChanged(); // (the chooser cancelled, or the design not written)
    case Unsaved::Discard: return true;
    }
    return false;
}

// Both questions come before anything is stopped or stored, so a refusal leaves the window and its
// jobs as they were. Only then are the settings kept and the workers waited for.
void MainWindow::closeEvent(QCloseEvent* e)
{
    // A running save is never cut off: the user may stay, or quit once it
    // has finished. A draw is simply stopped.
    // A save waiting for its draw is a save in progress.
    if ((FSaver->Running() || FSaveWaiting) && !ConfirmQuitAfterSave()) {
        e->ignore();
        return;
    }
    if (!SettleUnsaved("closing")) {
        e->ignore();
        return;
    }
    KeepWindowSettings();
    // A draw that a save is waiting for must run to its end, or the save just agreed to would have
    // nothing to write.
    if (!FSaveWaiting) CancelDraw();
    // Blocks until the work is over, so the window is not closed under a running job.
    WaitForDraw(); // (the draw a save waits for, then the save)
    QWidget::closeEvent(e);
}

} // namespace grovanta
