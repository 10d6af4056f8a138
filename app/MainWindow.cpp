#include "MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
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
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "CommandLineValue.h"
#include "ControlsPage.h"
#include "ExtMath.h"
#include "FieldControls.h"
#include "LayerView.h"
#include "NumberField.h"
#include "Report.h"
#include "CarvedPage.h"
#include "LayoutFile.h"
#include "LayoutPage.h"
#include "LatestJob.h"
#include "SaveRunner.h"
#include "SeedGallery.h"
#include "Tracer.h"
#include "WindowStyle.h"

namespace grovanta {

namespace {

// The status line's height under the pages.
constexpr int kStatusLine = 26;

// The top row: the button, the seed and the design buttons.
struct ButtonPlace {
    const char* Name;
    const char* Caption;
    QRect Place;
    const char* Tip;
};
const ButtonPlace kTopRow[] = {
    {"draw", "Draw", {8, 1, 75, 25}, nullptr},
    {"show-material", "Show Material", {219, 1, 96, 25}, nullptr},
    {"open-design", "Open Design ...", {325, 1, 100, 25},
     "Open a design file (.grovanta) or the report (.txt) of an earlier save (Ctrl+O)."},
    {"save-design", "Save Design ...", {431, 1, 100, 25},
     "Keep every field, the unit system, the seed and the output choices in a design file (Ctrl+S)."},
};

// The order the Tab key visits the controls in, by their names.
const char* const kTabOrder[] = {
    "draw", "pages", "min-height", "max-height", "min-cycle-width", "max-cycle-width", "panel-width",
    "panel-height", "border-x", "border-y", "groove-sets", "three-layers", "symmetric-top-bottom",
    "symmetric-left-right", "evolutionary", "variable-heights", "cycle-width", "cycle-height", "groove-x-offset",
    "notes", "select-save-path", "basename", "save-all", "svg", "dxf", "trim", "overcut", "mm",
    "wobbles-per-line", "wobble-amplitude", "progressive-wobble-shift", "show-material", "seed", "open-design",
    "save-design", "gcode"};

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
    resize(624, 745 + kStatusLine);
    setMinimumSize(420, 320);
    setWindowTitle("Zanthrop Grovanta 20130206");
    FFields = new FieldControls(LocaleDecimalSeparator(), this);
    FDrawer = new DrawRunner(this);
    FSaver = new SaveRunner(this);
    FEstimator = new LatestJob(this);
    BuildTopRow();
    BuildPages();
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
        for (const Field* f : MetricStartupFields()) FFields->Number(f->Key)->SetValue(f->StartMM);
    }
}

MainWindow::~MainWindow()
{
    // Nothing of a draw or a save may outlive the window: the runners stop
    // and wait as they go, the save first.
    FSaver->WaitForRunning();
}

void MainWindow::BuildTopRow()
{
    for (const ButtonPlace& b : kTopRow) {
        auto* button = new QPushButton(b.Caption, this);
        button->setObjectName(b.Name);
        button->setGeometry(b.Place);
        if (b.Tip != nullptr) button->setToolTip(b.Tip);
    }
    MakeLabel(this, QString::fromLatin1(FindField("seed")->Label), 89, 8);
    FFields->Make("seed", this, {119, 4, 73, 22}, nullptr, false);
    // A draw's progress, shown when it takes longer than a moment, and the
    // way out of it; beside them, what the last save did.
    FProgress = new QProgressBar(this);
    FProgress->setObjectName("draw-progress");
    FProgress->setTextVisible(false);
    FProgress->hide();
    FCancel = new QPushButton("Cancel", this);
    FCancel->setObjectName("cancel-draw");
    FCancel->setToolTip("Stop the draw; the pattern drawn before stays (Esc).");
    FCancel->hide();
    FStatus = new QLabel(this);
    FStatus->setObjectName("status");
    FStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void MainWindow::BuildPages()
{
    FPages = new QTabWidget(this);
    FPages->setObjectName("pages");
    FPages->setGeometry(8, 32, 608, 705);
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
    FGallery = new SeedGallery(int(FFields->Number("seed")->MaxValue()));
    FGallery->setObjectName("seeds");
    FPages->addTab(FGallery, "Seeds");
    // The Machining page scrolls when the window is smaller than its fields
    // and estimates.
    QWidget* machining = FControls->MakeMachiningPage();
    FControls->ShowApplying(FFields->Read());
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
        return std::pair<double, double>(FFields->Number("panel-width")->Value(),
                                         FFields->Number("panel-height")->Value());
    };
    FPages->addTab(FLayout, "Layout");

    QWidget* previous = nullptr;
    for (const char* name : kTabOrder) {
        QWidget* w = findChild<QWidget*>(name);
        if (previous != nullptr && w != nullptr) setTabOrder(previous, w);
        if (w != nullptr) previous = w;
    }
}

void MainWindow::WireActions()
{
    auto button = [this](const char* name) { return findChild<QPushButton*>(name); };
    connect(button("draw"), &QPushButton::clicked, this, [this] { Redraw(); });
    connect(button("show-material"), &QPushButton::clicked, this, [this] { ShowMaterialFrame(); });
    connect(button("open-design"), &QPushButton::clicked, this, [this] { OpenDesignFromChooser(); });
    connect(button("save-design"), &QPushButton::clicked, this, [this] { SaveDesignToChooser(); });
    connect(FCancel, &QPushButton::clicked, this, [this] { CancelDraw(); });
    connect(FControls, &ControlsPage::SelectSavePath, this, [this] { SelectSavePath(); });
    connect(FControls, &ControlsPage::SaveAll, this, [this] { SaveAll(); });
    connect(FFields, &FieldControls::Changed, this, [this](const Field* f) { FieldChanged(f); });
    connect(FGallery, &SeedGallery::SeedChosen, this, [this](int seed) {
        FFields->Number("seed")->SetValue(float(seed)); // the seed's change then draws, as typing it does
    });
    connect(FPages, &QTabWidget::currentChanged, this, [this] {
        if (FPages->currentWidget() == FGallery) FGallery->RefreshIfStale();
        if (FPages->currentWidget() == FCarved) FCarved->RefreshIfStale();
        if (FPages->currentWidget() == FLayout) FLayout->Carved()->RefreshIfStale();
        if (FPages->currentWidget() == FMachining && FEstimatesStale) AskEstimates();
    });
    auto key = [this](const QKeySequence& k, auto&& f) {
        auto* s = new QShortcut(k, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, f);
    };
    key(QKeySequence("Ctrl+O"), [this] { OpenDesignFromChooser(); });
    key(QKeySequence("Ctrl+S"), [this] { SaveDesignToChooser(); });
    key(QKeySequence("Ctrl+Shift+S"), [this] { SaveAll(); });
    key(QKeySequence(Qt::Key_F5), [this] { Redraw(); });
    key(QKeySequence(Qt::Key_Escape), [this] { CancelDraw(); });

    FProgressDelay = new QTimer(this);
    FProgressDelay->setSingleShot(true);
    FProgressDelay->setInterval(300);
    connect(FProgressDelay, &QTimer::timeout, this, [this] {
        if (!FDrawer->Running()) return;
        FProgress->show();
        FCancel->show();
        FProgressPoll->start();
        PlaceStatusLine();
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

Entries MainWindow::CurrentEntries() const
{
    Entries e = FFields->Read();
    e.PanelLayout = FLayout->Taken();
    return e;
}

void MainWindow::LayoutChanged()
{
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
}

void MainWindow::ReadParameters()
{
    FParams = grovanta::ReadParameters(CurrentEntries());
    FControls->ShowUnits(FParams.UnitName == "mm");
    FControls->ShowSpacing(QString::fromStdString(SpacingCaption(FParams, Separator())));
}

void MainWindow::FieldChanged(const Field* f)
{
    const std::string_view key = f->Key;
    bool read = true; // the parameters are those of the fields now
    if (key == "mm") {
        const bool mm = FFields->Switch("mm")->isChecked();
        FFields->ConvertLengths(mm);
        // The panels as the length fields, and the panel fields their front.
        Entries e = CurrentEntries();
        ConvertLayout(e, UnitSwitchFactor(mm));
        FLayout->Show(e.PanelLayout, mm);
        if (!e.PanelLayout.Empty()) LayoutChanged();
        ReadParameters();
    } else if (key == "panel-height" || key == "groove-sets" || key == "three-layers") {
        ReadParameters(); // the spacing follows
    } else if (key == "seed") {
        Redraw(); // reads them first
    } else {
        read = false;
    }
    // (Which machining fields apply follows the strategy, the tool shape and the layers.)
    if (f->Machining || key == "three-layers") FControls->ShowApplying(CurrentEntries());
    // A range typed the wrong way round is drawn the other way: said.
    if (key == "min-height" || key == "max-height" || key == "min-cycle-width" || key == "max-cycle-width") {
        const Entries e = CurrentEntries();
        const bool heights = key == "min-height" || key == "max-height";
        const float lo = (heights ? e.MinHeight : e.MinCycleWidth).Value();
        const float hi = (heights ? e.MaxHeight : e.MaxCycleWidth).Value();
        if (lo > hi) {
            const QString said = QString(heights ? "Minimum Height is above Maximum Height"
                                                 : "Min Cycle Width is above Max Cycle Width") +
                                 ": the pattern takes the smaller as the minimum.";
            FStatus->setText(said);
            FStatus->setToolTip(said);
        }
    }
    // The carved picture and the estimates follow the tool and the regions
    // (the drawn pattern is theirs).
    if (f->Machining || (f->Output && f->Kind != FieldKind::Text)) {
        MachiningChanged();
        const Entries e = CurrentEntries();
        FGallery->SetCarving(MachiningOf(e), GeometryOf(e), FPages->currentWidget() == FGallery);
    }
    // The gallery follows the fields that shape the pattern, nothing else.
    if (f->ShapesPattern())
        FGallery->SetDesign(read ? FParams : grovanta::ReadParameters(CurrentEntries()),
                            FPages->currentWidget() == FGallery);
}

void MainWindow::ShowReport(const std::vector<std::string>& lines) { FControls->ShowNotes(Lines(lines)); }

void MainWindow::Redraw()
{
    ReadParameters();
    const std::vector<std::string> report = ParameterReport(FParams, Separator());
    ShowReport(report);
    FShownIsCurrent = false;
    FDrawer->Request(FParams, report);
}

void MainWindow::SetDraw(std::function<void(Drawing&, const DesignParameters&, DrawControl*)> draw)
{
    FDrawer->Draw = std::move(draw);
}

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
    FStatus->setText(FAfterDraw);
    FStatus->setToolTip(FAfterDraw);
    FAfterDraw.clear();
    const QString error = QString::fromStdString(FShown->Drawn->PreviewError);
    if (!error.isEmpty() && error != FLastPreviewError)
        ReportNotice("The previews were skipped: " + error +
                     ".\nThe EPS documents and the report are complete; saving writes them without the BMP files.");
    FLastPreviewError = error;
    MachiningChanged();
    const bool save = FSaveWaiting;
    FSaveWaiting = false;
    emit DrawFinished();
    if (save) SaveShown(FSaveEntries, FSaveFormats);
}

void MainWindow::DrawStopped(const QString& status)
{
    ShowIdle();
    FSaveWaiting = false;
    FStatus->setText(status);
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
    PlaceStatusLine();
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
    for (int i = 0; i < 3; ++i) FViews[i]->SetRaster(&d.Image[i], &FShown->Overviews[i]);
    std::vector<ShownLayer> all;
    for (int i = 0; i < d.Grooves.LayerCount; ++i) all.push_back({&d.Image[i], LayerColour(i), &FShown->Overviews[i]});
    FViews[3]->SetLayers(all);
}

void MainWindow::MachiningChanged()
{
    if (!FShown) return;
    const Entries e = CurrentEntries();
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
    const MachiningSettings m = MachiningOf(e);
    const GeometryOptions g = GeometryOf(e);
    auto warn = [this](const QString& text) {
        // Only over an empty status or the warnings before these.
        if (!FStatus->text().isEmpty() && !FStatus->text().startsWith("Warning: ")) return;
        FStatus->setText(text);
        FStatus->setToolTip(text);
    };
    if (const Status usable = CheckPrograms(m, e.Millimetres); !usable) {
        FEstimator->Cancel();
        FControls->ShowEstimates(QString::fromStdString("No tool paths with these settings: " + usable.Error() + "."));
        warn(QString());
        return;
    }
    // Never the old numbers once the settings changed.
    FControls->ShowEstimates("Computing the estimates of these settings ...");
    const std::shared_ptr<const DrawResult> drawn = FShown;
    FEstimator->Ask([this, drawn, m, g, warn](const std::atomic<bool>& stop) -> LatestJob::Deliver {
        const Pattern& p = drawn->Drawn->Grooves;
        const std::vector<ToolpathSummary> layers = EstimateLayers(p, m, g, &stop);
        if (stop || layers.empty()) return nullptr;
        if (const Status stock = CheckStock(p, m).Refusal; !stock)
            return [this, stock, warn] {
                const QString why = QString::fromStdString(stock.Error());
                FControls->ShowEstimates("No tool paths with these settings: " + why + ".");
                warn("Warning: " + why);
            };
        std::vector<std::string> warnings =
            UnitSlipWarnings(p.Millimetres, p.PanelWidth, p.PanelHeight, m,
                             p.Millimetres ? "for inches untick \"Use millimeter scales\" first"
                                           : "for millimetres tick \"Use millimeter scales\" first");
        for (std::string& w : MachiningWarnings(p, m)) warnings.push_back(std::move(w));
        const bool mm = p.Millimetres;
        const int seed = drawn->Params.Seed;
        return [this, layers, warnings, mm, seed, warn, m] {
            QStringList lines;
            lines << QString("Tool paths of the pattern on show (seed %1) with these settings:").arg(seed);
            for (const ToolpathSummary& s : layers) lines << QString::fromStdString(SummaryLine(s, mm));
            lines << QString::fromStdString(JobSummaryLine(layers, mm));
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

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FPages->setGeometry(8, 32, std::max(100, width() - 16), std::max(100, height() - 40 - kStatusLine));
    PlaceStatusLine();
}

void MainWindow::PlaceStatusLine()
{
    const int y = height() - kStatusLine - 2;
    FProgress->setGeometry(8, y + 4, 160, 18);
    FCancel->setGeometry(174, y, 70, 25);
    const int x = FProgress->isVisible() ? 252 : 8;
    FStatus->setGeometry(x, y + 4, std::max(10, width() - x - 8), 18);
}

} // namespace grovanta
