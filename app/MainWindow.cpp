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
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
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

namespace grovanta {

namespace {

// A message of the layers below as a sentence of the window's.
QString Sentence(std::string text)
{
    if (!text.empty()) text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return QString::fromStdString(text + ".");
}

// The top row: the buttons around the seed, in the order they are read.
struct TopButton {
    const char* Name;
    const char* Caption;
    const char* Tip;
};
const TopButton kTopRow[] = {
    {"draw", "Draw", "Draw the pattern of the fields now (F5)."},
    {"show-material", "Show Material", "Outline the panel's material on the layer pictures."},
    {"open-design", "Open Design ...", "Open a design file (.grovanta) or the report (.txt) of an earlier save (Ctrl+O)."},
    {"save-design", "Save Design ...",
     "Keep every field, the unit system, the seed and the output choices in a design file (Ctrl+S)."},
};

// The window's commands: their buttons, keys (and menus) run them alike.
struct WindowCommand {
    const char* Name; // the action is "action-NAME"
    const char* Text;
    const char* Keys; // portable key sequences, separated by ';'
    void (MainWindow::*Run)();
};
const WindowCommand kCommands[] = {
    {"draw", "&Draw", "F5", &MainWindow::Redraw},
    {"show-material", "Show &Material", "", &MainWindow::ShowMaterialFrame},
    {"open-design", "&Open Design ...", "Ctrl+O", &MainWindow::OpenDesignFromChooser},
    {"save-design", "&Save Design ...", "Ctrl+S", &MainWindow::SaveDesignToChooser},
    {"select-save-path", "Select Save &Path ...", "", &MainWindow::SelectSavePath},
    {"save-all", "Save &All Files", "Ctrl+Shift+S", &MainWindow::SaveAll},
    {"cancel", "Cancel", "Esc", &MainWindow::CancelDraw},
    {"next-page", "Next Page", "Ctrl+Tab; Ctrl+PgDown", &MainWindow::NextPage},
    {"previous-page", "Previous Page", "Ctrl+Shift+Backtab; Ctrl+Shift+Tab; Ctrl+PgUp", &MainWindow::PreviousPage},
};

// The pause after a change of a field before the design is drawn again:
// long enough for typing a number, short enough to feel live.
constexpr int kLivePause = 250;

QStringList Lines(const std::vector<std::string>& lines)
{
    QStringList l;
    for (const std::string& s : lines) l << QString::fromLatin1(s.c_str());
    return l;
}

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
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) name += ".grovanta";
        return name;
    };
    ReportError = [this](const QString& m) { QMessageBox::critical(this, QApplication::applicationName(), m); };
    ReportNotice = [this](const QString& m) { QMessageBox::warning(this, QApplication::applicationName(), m); };
    ConfirmLongJob = [this](const QString& m) {
        return QMessageBox::question(this, QApplication::applicationName(), m) == QMessageBox::Yes;
    };
    ConfirmQuitAfterSave = [this] {
        return QMessageBox::question(this, QApplication::applicationName(),
                                     "Files are being saved. Quit when the save has finished?") == QMessageBox::Yes;
    };

    setFont(WindowFont(false));
    resize(624, 771);
    setMinimumSize(420, 320);
    setWindowTitle(kCaption);
    FModel = new DesignModel(InitialEntries(LocaleDecimalSeparator()), this);
    FFields = new FieldControls(LocaleDecimalSeparator(), *FModel, this);
    FDrawer = new DrawRunner(this);
    FSaver = new SaveRunner(this);
    FEstimator = new LatestJob(this);
    BuildActions();
    // Made in the order they are read, which is the order Tab visits them in.
    BuildTopRow();
    BuildPages();
    BuildStatusLine();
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
    FGallery->SetCarving(MachiningOf(CurrentEntries()), GeometryOf(CurrentEntries()), false);

    // Metric start-up switch: "mm=TRUE", exactly.
    std::vector<std::string> argv;
    for (const QString& a : args) argv.push_back(a.toStdString());
    if (GetCommandLineValue(argv, "mm=", true) == "TRUE") {
        FFields->Switch("mm")->setChecked(true); // converts the lengths and re-reads, as a click does
        FParams.PointsPerUnit = kPointsPerMM;
        FParams.PixelsPerUnit = kPixelsPerMM;
        for (const Field* f : MetricStartupFields()) FFields->Number(f->Key)->setValue(f->StartMM);
    }
    DesignKept(QString()); // the start: no design open, nothing changed
    connect(FControls, &ControlsPage::FormatsChanged, this, [this] { ShowTitle(); });
}

MainWindow::~MainWindow()
{
    // Nothing of a draw or a save may outlive the window: the runners stop
    // and wait as they go, the save first.
    FSaver->WaitForRunning();
}

void MainWindow::BuildTopRow()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 1, 8, 4);
    column->setSpacing(4);
    // Two halves side by side, the one under the other in a narrow window.
    FTopRow = new QBoxLayout(QBoxLayout::LeftToRight);
    FTopRow->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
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
    FTopRow->addStretch(1);
    column->addLayout(FTopRow);
}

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
    FProgress->hide();
    FCancel = new QPushButton("Cancel", this);
    FCancel->setObjectName("cancel-draw");
    FCancel->setToolTip("Stop the draw; the pattern drawn before stays (Esc).");
    FCancel->hide();
    FStatus = new ElidedLabel(Qt::ElideRight, this);
    FStatus->setObjectName("status");
    FMessagesButton = new QPushButton("Messages", this);
    FMessagesButton->setObjectName("messages");
    FMessagesButton->setToolTip("Everything the status line said, newest last.");
    FMessagesButton->setEnabled(false);
    connect(FMessagesButton, &QPushButton::clicked, this, [this] { ShowMessages(); });
    row->addWidget(FProgress);
    row->addWidget(FCancel);
    row->addWidget(FStatus, 1);
    row->addWidget(FMessagesButton);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void MainWindow::Say(const QString& text)
{
    FStatus->SetText(text);
    if (text.isEmpty() || (!FMessages.isEmpty() && FMessages.back().endsWith(text))) return;
    FMessages << QTime::currentTime().toString("HH:mm:ss") + "  " + text;
    if (FMessages.size() > 200) FMessages.removeFirst();
    FMessagesButton->setEnabled(true);
    FMessagesButton->setText(QString("Messages (%1)").arg(FMessages.size()));
}

void MainWindow::ShowMessages()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName("messages-dialog");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("Messages");
    auto* column = new QVBoxLayout(dialog);
    auto* list = new QPlainTextEdit(dialog);
    list->setReadOnly(true);
    list->setPlainText(FMessages.join('\n'));
    list->moveCursor(QTextCursor::End);
    column->addWidget(list);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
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
    FControls = new ControlsPage(*FFields);
    FControls->setObjectName("controls");
    // The controls page keeps its layout and scrolls when the window is smaller than it.
    FControlsScroll = new QScrollArea;
    FControlsScroll->setObjectName("controls-scroll");
    FControlsScroll->setWidget(FControls);
    FControlsScroll->setWidgetResizable(true);
    FControlsScroll->setFrameShape(QFrame::NoFrame);
    FPages->addTab(FControlsScroll, "Controls");
    const char* const names[4] = {"layer-1", "layer-2", "layer-3", "all-layers"};
    const char* const captions[4] = {"Layer 1", "Layer 2", "Layer 3", "All Layers"};
    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget;
        page->setObjectName(names[i]);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(3, 3, 3, 3);
        FViews[i] = new LayerView(page);
        FViews[i]->setObjectName(QString("view-") + names[i]);
        FViews[i]->SetMessage("Press Draw (F5) to draw the pattern.\n\nThen: the mouse wheel zooms, dragging pans, a "
                              "double click or F fits the page, 1 shows the pixels 1:1.");
        FViews[i]->setToolTip("Wheel: zoom about the cursor. Drag: pan. Double click: 1:1 or the whole page. "
                              "Keys: F fit, 1 actual pixels, + and - zoom, arrows pan.");
        layout->addWidget(FViews[i]);
        if (i < 3) FPages->addTab(page, captions[i]);
        else FPages->insertTab(4, page, captions[i]);
    }
    FCarved = new CarvedPage;
    FCarved->setObjectName("carved");
    FPages->addTab(FCarved, "Carved");
    FGallery = new SeedGallery(int(FFields->Number("seed")->minimum()), int(FFields->Number("seed")->maximum()));
    FGallery->setObjectName("seeds");
    FPages->addTab(FGallery, "Seeds");
    // The Machining page scrolls when the window is smaller than its fields
    // and estimates.
    QWidget* machining = FControls->MakeMachiningPage();
    FControls->ShowApplying(FModel->Current());
    machining->setObjectName("machining-page");
    auto* machiningScroll = new QScrollArea;
    machiningScroll->setObjectName("machining");
    machiningScroll->setWidget(machining);
    machiningScroll->setWidgetResizable(true);
    machiningScroll->setFrameShape(QFrame::NoFrame);
    FMachining = machiningScroll;
    FPages->addTab(FMachining, "Machining");
    FLayout = new LayoutPage(FFields->Separator());
    FLayout->setObjectName("layout");
    FLayout->PanelSize = [this] {
        return std::pair<double, double>(FFields->Number("panel-width")->value(),
                                         FFields->Number("panel-height")->value());
    };
    FPages->addTab(FLayout, "Layout");
}

void MainWindow::BuildActions()
{
    for (const WindowCommand& c : kCommands) {
        auto* a = new QAction(QString::fromLatin1(c.Text), this);
        a->setObjectName(QString("action-") + c.Name);
        QList<QKeySequence> keys;
        for (const QString& k : QString::fromLatin1(c.Keys).split(';', Qt::SkipEmptyParts))
            keys << QKeySequence::fromString(k.trimmed(), QKeySequence::PortableText);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, run = c.Run] { (this->*run)(); });
        addAction(a); // (its keys work wherever the focus is in the window)
        FActions.push_back(a);
    }
}

QAction* MainWindow::Action(std::string_view name) const
{
    for (size_t k = 0; k < std::size(kCommands); ++k)
        if (name == kCommands[k].Name) return FActions[k];
    return nullptr;
}

void MainWindow::NextPage() { FPages->setCurrentIndex((FPages->currentIndex() + 1) % FPages->count()); }
void MainWindow::PreviousPage()
{
    FPages->setCurrentIndex((FPages->currentIndex() + FPages->count() - 1) % FPages->count());
}

void MainWindow::WireActions()
{
    // The buttons run the window's actions (and are enabled as they are).
    auto bind = [this](QAbstractButton* b, const char* action) {
        QAction* a = Action(action);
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
    connect(FPages, &QTabWidget::currentChanged, this, [this] {
        if (FPages->currentWidget() == FGallery) FGallery->RefreshIfStale();
        if (FPages->currentWidget() == FCarved) FCarved->RefreshIfStale();
        if (FPages->currentWidget() == FLayout) FLayout->Carved()->RefreshIfStale();
        if (FPages->currentWidget() == FMachining && FEstimatesStale) AskEstimates();
    });

    // Live: a change is drawn once the typing pauses; the pages say that a
    // newer design is on its way when that takes longer than a moment.
    FLiveTimer = new QTimer(this);
    FLiveTimer->setSingleShot(true);
    FLiveTimer->setInterval(kLivePause);
    connect(FLiveTimer, &QTimer::timeout, this, [this] { Redraw(); });
    FMarkerDelay = new QTimer(this);
    FMarkerDelay->setSingleShot(true);
    FMarkerDelay->setInterval(200);
    connect(FMarkerDelay, &QTimer::timeout, this, [this] { ShowMarker(); });
    connect(FLive, &QCheckBox::toggled, this, [this](bool on) {
        if (on && FShown && !ShownIsFields()) FLiveTimer->start();
        MarkStale();
    });

    FProgressDelay = new QTimer(this);
    FProgressDelay->setSingleShot(true);
    FProgressDelay->setInterval(300);
    connect(FProgressDelay, &QTimer::timeout, this, [this] {
        if (!FDrawer->Running()) return;
        FProgress->show();
        FCancel->show();
        FProgressPoll->start();
    });
    FProgressPoll = new QTimer(this);
    FProgressPoll->setInterval(50);
    connect(FProgressPoll, &QTimer::timeout, this, [this] { FProgress->setValue(FDrawer->SetsDone()); });
    FSavePoll = new QTimer(this);
    FSavePoll->setInterval(100);
    connect(FSavePoll, &QTimer::timeout, this, [this] {
        // Busy until the G-code's programs start; then how far they are.
        if (const long long total = FSaveProgress ? FSaveProgress->Total.load() : 0; total > 0) {
            FProgress->setRange(0, int(std::min<long long>(total, 1 << 30)));
            FProgress->setValue(int(std::min(FSaveProgress->Done.load(), total)));
        }
    });

    connect(FDrawer, &DrawRunner::Started, this, [this](int sets) { DrawStarted(sets); });
    connect(FDrawer, &DrawRunner::Finished, this, [this](std::shared_ptr<DrawResult> r) { Drawn(std::move(r)); });
    connect(FDrawer, &DrawRunner::Cancelled, this, [this] {
        // The pattern drawn before stays, and so does its report.
        if (FShown) ShowReport(FShown->Report);
        DrawStopped(FSaveWaiting ? "Draw cancelled; nothing was saved." : "Draw cancelled.");
    });
    connect(FDrawer, &DrawRunner::OutOfMemory, this, [this] {
        // What was drawn before stays on show, but is not this design, so it is not saved.
        FShownIsCurrent = false;
        DrawStopped("Not drawn: not enough memory.");
        ReportError("There is not enough memory for this pattern. Try fewer groove sets, wider cycles or a "
                    "smaller page.");
    });
    connect(FSaver, &SaveRunner::Finished, this, [this](const FileSetResult& r) { Saved(r); });
    connect(FLayout, &LayoutPage::Changed, this, [this] { LayoutChanged(); });
}

char MainWindow::Separator() const { return FFields->Separator(); }

Entries MainWindow::CurrentEntries() const { return FModel->Current(); }

void MainWindow::LayoutChanged()
{
    FModel->SetLayout(FLayout->Taken());
    Entries e = CurrentEntries();
    const bool layout = !e.PanelLayout.Empty();
    // (The page took only a layout that ApplyLayout takes.)
    if (layout && ApplyLayout(e, e.PanelLayout)) {
        for (const auto& [key, entry] : {std::pair{"panel-width", &e.PanelWidth}, {"panel-height", &e.PanelHeight}}) {
            NumberField* n = FFields->Number(key);
            const QString text = QString::fromStdString(entry->Text);
            if (n->text() != text) n->setText(text);
        }
    }
    for (const char* key : {"panel-width", "panel-height"}) {
        NumberField* n = FFields->Number(key);
        n->setEnabled(!layout);
        n->setToolTip(QString::fromStdString(FieldTooltip(*FindField(key), e.Millimetres, Separator())) +
                      (layout ? "\nSet by the Layout page: the front of its panels." : ""));
    }
    ReadParameters();
    FGallery->SetDesign(FParams, FPages->currentWidget() == FGallery);
    MachiningChanged();
    DrawSoon();
    ShowTitle();
}

void MainWindow::ReadParameters()
{
    FParams = grovanta::ReadParameters(CurrentEntries());
    FControls->ShowUnits(FParams.Units == Unit::Millimetre);
    FControls->ShowSpacing(QString::fromStdString(SpacingCaption(FParams, Separator())));
}

bool MainWindow::ShownIsFields() const
{
    return FShown && FShown->Params == grovanta::ReadParameters(CurrentEntries());
}

void MainWindow::MarkStale() { MarkStale(ShownIsFields()); }

void MainWindow::MarkStale(bool current)
{
    if (!FShown || current) {
        FMarkerDelay->stop();
        FMarker->hide();
        return;
    }
    if (FMarker->isVisible()) ShowMarker(); // its words may change at once
    else if (!FMarkerDelay->isActive()) FMarkerDelay->start();
}

void MainWindow::ShowMarker()
{
    if (!FShown || ShownIsFields()) return;
    const bool coming = FLiveTimer->isActive() || FDrawer->Running() || FDrawer->Waiting();
    FMarker->setText(coming ? "Drawing the changed design ..." : "Changed since the last draw: Draw (F5)");
    FMarker->show();
}

void MainWindow::DrawSoon()
{
    if (FLive->isChecked()) FLiveTimer->start();
    MarkStale();
}

void MainWindow::FieldChanged(const Field* f)
{
    ShowTitle();
    if (f->Kind == FieldKind::Units) {
        const bool mm = FModel->Current().Millimetres;
        FFields->ConvertLengths(mm);
        // The panels as the length fields, and the panel fields their front.
        Entries e = CurrentEntries();
        ConvertLayout(e, UnitSwitchFactor(mm));
        FLayout->Show(e.PanelLayout, mm);
        if (!e.PanelLayout.Empty()) LayoutChanged();
    }
    // The parameters are those of the fields now (the spacing follows).
    const bool read = f->Kind == FieldKind::Units || f->RereadsParameters || f->DrawsAtOnce;
    if (f->Kind == FieldKind::Units || f->RereadsParameters) ReadParameters();
    if (f->DrawsAtOnce) Redraw(); // reads them first
    // (Which machining fields apply follows the strategy, the tool shape and the layers.)
    if (f->Machining || f->DecidesApplying) FControls->ShowApplying(CurrentEntries());
    // A number beyond its field's range is taken at the limit: said (taken
    // as the model takes a typed number, on a copy; a field on screen
    // cannot hold a value outside its range, so none is refused here).
    if (f->Kind == FieldKind::Number) {
        const FloatEntry& typed = FModel->Current().*(f->Entry);
        FloatEntry taken = typed;
        if (EnterNumberText(taken, typed.Text, false).Clamped) {
            const bool high = taken.Value() == taken.MaxValue;
            Say(QString("%1: %2 is %3 its %4, %5; %5 is taken.")
                    .arg(QString::fromLatin1(f->Label), QString::fromStdString(typed.Text), high ? "above" : "below",
                         high ? "maximum" : "minimum", QString::fromStdString(taken.Text)));
        }
    }
    // A range typed the wrong way round is drawn the other way: said.
    const Field* low = f->AtMost != nullptr ? f : nullptr;
    for (const Field& other : kFields)
        if (other.AtMost != nullptr && f->Key == std::string_view(other.AtMost)) low = &other;
    if (low != nullptr) {
        const Field* high = FindField(low->AtMost);
        const Entries& e = FModel->Current();
        if ((e.*(low->Entry)).Value() > (e.*(high->Entry)).Value())
            Say(QString("%1 is above %2: the pattern takes the smaller as the minimum.")
                    .arg(QString::fromLatin1(low->Label), QString::fromLatin1(high->Label)));
    }
    // The carved picture and the estimates follow the tool and the regions
    // (the drawn pattern is theirs).
    if (f->Machining || (f->Output && f->Kind != FieldKind::Text)) {
        MachiningChanged();
        const Entries& e = FModel->Current();
        FGallery->SetCarving(MachiningOf(e), GeometryOf(e), FPages->currentWidget() == FGallery);
    }
    // Every page follows a change of the pattern, once the typing pauses.
    if (f->ShapesPattern() && !f->DrawsAtOnce) DrawSoon();
    // The gallery follows the fields that shape the pattern, nothing else.
    if (f->ShapesPattern())
        FGallery->SetDesign(read ? FParams : grovanta::ReadParameters(CurrentEntries()),
                            FPages->currentWidget() == FGallery);
}

void MainWindow::ShowReport(const std::vector<std::string>& lines) { FControls->ShowNotes(Lines(lines)); }

void MainWindow::Redraw()
{
    FLiveTimer->stop();
    ReadParameters();
    const std::vector<std::string> report = ParameterReport(FParams, Separator());
    ShowReport(report);
    FShownIsCurrent = false;
    FDrawer->Request(FParams, report);
    MarkStale(FShown && FShown->Params == FParams); // (the parameters just read)
}

void MainWindow::SetDraw(std::function<void(Drawing&, const DesignParameters&, DrawControl*)> draw)
{
    FDrawer->Draw = std::move(draw);
}

void MainWindow::SetBeforeSave(std::function<void()> hold) { FSaver->BeforeSave = std::move(hold); }

void MainWindow::DrawStarted(int grooveSets)
{
    FCarved->Cancel(); // of the drawing about to be replaced
    setCursor(Qt::BusyCursor);
    FProgress->setRange(0, grooveSets);
    FProgress->setValue(0);
    if (!FProgressDelay->isActive() && !FProgress->isVisible()) FProgressDelay->start();
}

void MainWindow::Drawn(std::shared_ptr<DrawResult> result)
{
    ShowIdle();
    std::shared_ptr<DrawResult> before = std::move(FShown);
    FShown = std::move(result);
    FShownIsCurrent = true;
    ++FDrawCount;
    ShowRasters(); // the views leave the old drawing's rasters first
    if (before && before.use_count() == 1) FDrawer->GiveBack(std::move(before->Drawn));
    Say(FAfterDraw);
    FAfterDraw.clear();
    const QString error = QString::fromStdString(FShown->Drawn->PreviewError);
    if (!error.isEmpty() && error != FLastPreviewError)
        ReportNotice("The previews were skipped: " + error +
                     ".\nThe EPS documents and the report are complete; saving writes them without the BMP files.");
    FLastPreviewError = error;
    MachiningChanged();
    MarkStale();
    const bool save = FSaveWaiting;
    FSaveWaiting = false;
    emit DrawFinished();
    if (save) SaveShown(FSaveEntries, FSaveFormats);
}

void MainWindow::DrawStopped(const QString& status)
{
    ShowIdle();
    FSaveWaiting = false;
    Say(status);
    emit DrawFinished();
}

void MainWindow::ShowIdle()
{
    FCancel->setToolTip("Stop the draw; the pattern drawn before stays (Esc).");
    FProgressDelay->stop();
    FProgressPoll->stop();
    FSavePoll->stop();
    FProgress->hide();
    FCancel->hide();
    unsetCursor();
}

void MainWindow::CancelDraw()
{
    // A save under way (planning its programs can take long) stops where
    // it plans; a draw is dropped.
    if (FSaver->Running() && FSaveCancel) FSaveCancel->store(true);
    else FDrawer->Cancel();
}
bool MainWindow::DrawRunning() const { return FDrawer->Running(); }
bool MainWindow::SaveRunning() const { return FSaver->Running(); }
int MainWindow::GalleryFirstSeed() const { return FGallery->FirstSeed(); }
unsigned MainWindow::GalleryGenerations() const { return FGallery->Generations(); }
void MainWindow::WaitForGallery() { FGallery->WaitUntilComplete(); }
const Drawing* MainWindow::ShownDrawing() const { return FShown ? FShown->Drawn.get() : nullptr; }

void MainWindow::WaitForDraw()
{
    while (FDrawer->Running() || FDrawer->Waiting() || FSaver->Running()) {
        if (FSaver->Running()) FSaver->WaitForRunning();
        else FDrawer->WaitForRunning();
        // The watchers report the end through the event loop.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void MainWindow::ShowRasters()
{
    if (!FShown) {
        for (LayerView* v : FViews) v->SetRaster(nullptr);
        return;
    }
    const Drawing& d = *FShown->Drawn;
    if (d.PreviewsSkipped()) {
        const QString why = "Preview skipped: " + QString::fromStdString(d.PreviewError);
        for (LayerView* v : FViews) {
            v->SetRaster(nullptr);
            v->SetMessage(why);
        }
        return;
    }
    // An upright texture is shown as the panel hangs.
    const bool turned = FShown->Params.Upright;
    for (int i = 0; i < 3; ++i) FViews[i]->SetRaster(&d.Image[i], &FShown->Overviews[i], turned);
    std::vector<ShownLayer> all;
    for (int i = 0; i < d.Grooves.LayerCount; ++i) all.push_back({&d.Image[i], LayerColour(i), &FShown->Overviews[i]});
    FViews[3]->SetLayers(all, turned);
}

void MainWindow::MachiningChanged()
{
    if (!FShown) return;
    const Entries e = CurrentEntries();
    // A tool in the other unit than the drawn pattern would carve it at
    // 25.4 times its size: the pictures wait for the pattern in the new unit.
    if (UnitOf(e.Millimetres) != FShown->Drawn->Grooves.Units) return;
    FCarved->SetDesign({FShown, MachiningOf(e), GeometryOf(e), e.PanelLayout}, FPages->currentWidget() == FCarved);
    FLayout->Carved()->SetDesign({FShown, MachiningOf(e), GeometryOf(e), e.PanelLayout},
                                 FPages->currentWidget() == FLayout);
    // Planned only for the Machining page on show (a seed step elsewhere
    // costs nothing more); otherwise when it is shown next.
    FEstimatesStale = true;
    if (FPages->currentWidget() == FMachining) AskEstimates();
    else FControls->ShowEstimates("Computing the estimates of these settings ...");
}

void MainWindow::AskEstimates()
{
    if (!FShown) return;
    FEstimatesStale = false;
    const Entries e = CurrentEntries();
    if (UnitOf(e.Millimetres) != FShown->Drawn->Grooves.Units) {
        FEstimator->Cancel();
        FControls->ShowEstimates(QString("The estimates follow once the pattern is drawn in %1 (Draw, F5).")
                                     .arg(FactsOf(UnitOf(e.Millimetres)).Plural));
        return;
    }
    const MachiningSettings m = MachiningOf(e);
    const GeometryOptions g = GeometryOf(e);
    auto warn = [this](const QString& text) {
        // Only over an empty status or the warnings before these.
        if (!FStatus->text().isEmpty() && !FStatus->text().startsWith("Warning: ")) return;
        Say(text);
    };
    if (const Status usable = ToolPathRefusal(m, UnitOf(e.Millimetres), ToolPathUse::Programs); !usable) {
        FEstimator->Cancel();
        FControls->ShowEstimates(Sentence(usable.Error()));
        warn(QString());
        return;
    }
    const Layout layout = e.PanelLayout;
    if (!layout.Empty() && !DrawnOver(FShown->Drawn->Grooves, layout, m)) {
        FEstimator->Cancel();
        FControls->ShowEstimates("The estimates follow once the layout's front is drawn (Draw, F5).");
        return;
    }
    // Never the old numbers once the settings changed.
    FControls->ShowEstimates("Computing the estimates of these settings ...");
    const std::shared_ptr<const DrawResult> drawn = FShown;
    FEstimator->Ask([this, drawn, m, g, warn, layout](const std::atomic<bool>& stop) -> LatestJob::Deliver {
        const Pattern& p = drawn->Drawn->Grooves;
        // A layout's panels are planned each on its own, as its save plans them.
        const std::vector<Pattern> panels =
            layout.Empty() ? std::vector<Pattern>() : PanelPatterns(p, layout, m);
        std::vector<std::vector<ToolpathSummary>> estimates;
        for (const Pattern& panel : panels) {
            estimates.push_back(EstimateJob(panel, m, g, &stop));
            if (stop || estimates.back().empty()) return nullptr;
        }
        const std::vector<ToolpathSummary> layers = layout.Empty() ? EstimateJob(p, m, g, &stop) : estimates.front();
        if (stop || layers.empty()) return nullptr;
        Status stock = JobRefusal(p, m, ToolPathUse::Programs);
        for (size_t k = 0; k < panels.size() && stock; ++k)
            if (const Status refused = JobRefusal(panels[k], m, ToolPathUse::Programs); !refused)
                stock.Fail("panel \"" + layout.Panels[k].Name + "\": " + refused.Error());
        if (!stock)
            return [this, stock, warn] {
                FControls->ShowEstimates(Sentence(stock.Error()));
                warn("Warning: " + QString::fromStdString(stock.Error()));
            };
        std::vector<std::string> warnings =
            UnitSlipWarnings(p.Units, p.PanelWidth, p.PanelHeight, m,
                             p.Units == Unit::Millimetre ? "for inches untick \"Use millimeter scales\" first"
                                           : "for millimetres tick \"Use millimeter scales\" first");
        for (std::string& w : MachiningWarnings(p, m)) warnings.push_back(std::move(w));
        const Unit mm = p.Units;
        const int seed = drawn->Params.Seed;
        return [this, layers, estimates, layout, warnings, mm, seed, warn, m] {
            QStringList lines;
            lines << QString("Tool paths of the pattern on show (seed %1) with these settings:").arg(seed);
            if (!layout.Empty()) {
                // Each panel's job, then all of them as the cut list adds them up.
                for (size_t k = 0; k < estimates.size(); ++k)
                    lines << QString::fromStdString(layout.Panels[k].Name + " " + JobSummaryLine(estimates[k], mm));
                lines << QString::fromStdString("all panels: about " + DurationText(LayoutMinutes(estimates)));
            } else {
                for (const ToolpathSummary& s : layers) lines << QString::fromStdString(SummaryLine(s, mm));
                lines << QString::fromStdString(JobSummaryLine(layers, mm));
            }
            lines << QString::fromStdString(ChipLoadLine(m, mm));
            for (const std::string& w : warnings) lines << QString::fromStdString("Warning: " + w);
            FControls->ShowEstimates(lines.join('\n'));
            QStringList said;
            for (const std::string& w : warnings) said << QString::fromStdString(w);
            warn(said.isEmpty() ? QString() : "Warning: " + said.join("; "));
        };
    });
}

void MainWindow::WaitForCarved()
{
    FCarved->WaitUntilDone();
    FLayout->Carved()->WaitUntilDone();
    FEstimator->WaitUntilDone();
}

void MainWindow::ShowMaterialFrame()
{
    FSaver->WaitForRunning(); // the save reads the rasters
    if (!FShown) return;
    // The frame of the drawn pattern, whatever the fields say now.
    ShowMaterial(*FShown->Drawn, FShown->Params);
    for (int i = 0; i < 3; ++i) FShown->Overviews[i] = MakeOverview(FShown->Drawn->Image[i]);
    ShowRasters();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // A running save is never cut off: the user may stay, or quit once it
    // has finished. A draw is simply stopped.
    // A save waiting for its draw is a save in progress.
    if ((FSaver->Running() || FSaveWaiting) && !ConfirmQuitAfterSave()) {
        e->ignore();
        return;
    }
    if (!FSaveWaiting) CancelDraw();
    WaitForDraw(); // (the draw a save waits for, then the save)
    QWidget::closeEvent(e);
}

} // namespace grovanta
