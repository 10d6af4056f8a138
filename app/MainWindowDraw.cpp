// The window's drawing: what a change of a field or of the layout starts,
// the draws and what they show, the carved pictures and the estimates.
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "app/CarvedPage.h"
#include "app/ControlsPage.h"
#include "app/DesignModel.h"
#include "app/FieldControls.h"
#include "app/LatestJob.h"
#include "app/LayerView.h"
#include "app/LayoutPage.h"
#include "app/MainWindow.h"
#include "app/SaveRunner.h"
#include "app/SeedGallery.h"
#include "app/WindowStyle.h"
#include "app/WindowWords.h"
#include "NumberField/NumberField.h"
#include "cam/JobPlan.h"
#include "cam/PanelOutline.h"
#include "cam/Toolpath.h"
#include "engine/Report.h"
#include "model/FieldInput.h"
#include "model/LayoutFile.h"
#include "model/Review.h"
#include "model/Translate.h"

namespace grovanta {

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
    if (!FTakingFields) ReviewFields();
    Remember(FLayout);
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
        {
            // (Ranges are said once all are converted: between two fields
            // one is converted and the other not.)
            const TakingFields taking(FTakingFields);
            FFields->ConvertLengths(mm);
        }
        if (!FTakingFields) ReviewFields();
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
    // (The groove fields' tints follow the grooves' direction.)
    if (f->Machining || f->DecidesApplying || f->Kind == FieldKind::Choice) FControls->ShowApplying(CurrentEntries());
    else FControls->ShowDoor(CurrentEntries()); // (the door's picture follows the panel's size too)
    // What the settings now are said (once a design's fields are all taken).
    if (!FTakingFields) ReviewFields();
    // A number beyond its field's range is taken at the limit: said last,
    // the answer to the typing (taken as the model takes a typed number, on
    // a copy; a field on screen cannot hold a value outside its range, so
    // none is refused here). It holds while the field holds that text:
    // typed on, it goes (it was never taken); the field showing the limit,
    // it stays said.
    if (f->Kind == FieldKind::Number) {
        const FloatEntry& typed = FModel->Current().*(f->Entry);
        FloatEntry taken = typed;
        const std::string cause = std::string("clamp:") + f->Key;
        if (EnterNumberText(taken, typed.Text, false).Clamped) {
            const bool high = taken.Value() == taken.MaxValue;
            FClampTaken[f->Key] = taken.Value();
            Hold(cause, {QString("%1: %2 is %3 its %4, %5; %5 is taken.")
                             .arg(QString::fromLatin1(f->Label), QString::fromStdString(typed.Text),
                                  high ? "above" : "below", high ? "maximum" : "minimum",
                                  QString::fromStdString(taken.Text))});
        } else if (const auto was = FClampTaken.find(f->Key); was != FClampTaken.end()) {
            const bool shown = typed.Value() == was->second;
            FClampTaken.erase(was);
            Hold(cause, {}, shown);
        }
    }
    // The carved picture and the estimates follow the tool and the regions
    // (the drawn pattern is theirs).
    if (f->Machining || (f->Output && f->Kind != FieldKind::Text)) {
        MachiningChanged();
        const Entries& e = FModel->Current();
        FGallery->SetCarving(MachiningOf(e), GeometryOf(e), e.PanelLayout, FPages->currentWidget() == FGallery);
    }
    // Every page follows a change of the pattern, once the typing pauses.
    if (f->ShapesPattern() && !f->DrawsAtOnce) DrawSoon();
    // The gallery follows the fields that shape the pattern, nothing else.
    if (f->ShapesPattern())
        FGallery->SetDesign(read ? FParams : grovanta::ReadParameters(CurrentEntries()),
                            FPages->currentWidget() == FGallery);
    Remember(f);
}

void MainWindow::ReviewFields()
{
    const Entries& e = FModel->Current();
    const SettingsReview r = ReviewSettings(e, ToolPathUse::Programs);
    QStringList held;
    if (!r.Refusal) held << Sentence(InWindowWords(r.Refusal.Error()));
    // The unit switch, named as the window names it.
    for (const std::string& slip : r.UnitSlips)
        held << Sentence(slip + (e.Millimetres ? "; for inches untick \"Use millimeter scales\" first"
                                               : "; for millimetres tick \"Use millimeter scales\" first"));
    Hold("settings", held);
    QStringList reversed;
    for (const std::string& range : r.ReversedRanges) reversed << Sentence(InWindowWords(range));
    Hold("ranges", reversed);
    QStringList heights;
    for (const std::string& w : r.HeightWarnings) heights << QString::fromStdString(w);
    Hold("heights", heights);
}

void MainWindow::ReviewDrawn()
{
    // The drawn pattern with the settings of the fields: what would stop
    // or trouble its programs (not when the settings refuse them: said).
    if (!FShown) return;
    const Entries e = CurrentEntries();
    if (UnitOf(e.Millimetres) != FShown->Drawn->Grooves.Units || !ReviewSettings(e, ToolPathUse::Programs).Refusal) {
        FReviewer->Cancel();
        Hold("drawn", {});
        return;
    }
    const std::shared_ptr<const DrawResult> drawn = FShown;
    FReviewer->Ask([this, drawn, m = MachiningOf(e), layout = e.PanelLayout](const std::atomic<bool>&) -> LatestJob::Deliver {
        const PatternReview r = ReviewPattern(drawn->Drawn->Grooves, m, layout, ToolPathUse::Programs);
        QStringList held;
        if (!r.Refusal) held << Sentence(InWindowWords(r.Refusal.Error()));
        for (const std::string& w : r.Warnings) held << Sentence("warning: " + InWindowWords(w));
        return [this, held] { Hold("drawn", held); };
    });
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
    // (Only what the draw has to say: what the status line says holds.)
    if (!FAfterDraw.isEmpty()) Say(FAfterDraw);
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
    if (save) SaveShown(FSaveDesign);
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

std::optional<PanelOutline> MainWindow::DoorOfLayers() const
{
    // (A layout's panels each have their own page; an outline the panel
    // cannot hold is said by the review, and the layers shown as drawn.)
    if (!FShown) return std::nullopt;
    const Entries e = CurrentEntries();
    const MachiningSettings m = MachiningOf(e);
    const Pattern& p = FShown->Drawn->Grooves;
    if (!Shaped(m.Outline) || !e.PanelLayout.Empty() || UnitOf(e.Millimetres) != p.Units) return std::nullopt;
    if (!CheckOutline(m.Outline, m.Upright ? p.PanelHeight : p.PanelWidth, m.Upright ? p.PanelWidth : p.PanelHeight,
                      p.Facts()))
        return std::nullopt;
    return m.Outline;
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
    // A shaped door's layers as it keeps them, as the BMP previews show them.
    const std::optional<PanelOutline> outline = DoorOfLayers();
    FDoorShown.reset();
    bool onDoor = outline.has_value();
    if (onDoor) {
        const DoorOnPage door =
            DoorOnPatternPage(d.Grooves, *outline, FrameOf(d.Grooves, MachiningOf(CurrentEntries())));
        for (int i = 0; i < 3 && onDoor; ++i) {
            onDoor = FDoorImages[i].CopyFrom(d.Image[i]);
            ShowDoorOnPreview(FDoorImages[i], d.Grooves, door);
            FDoorOverviews[i] = MakeOverview(FDoorImages[i]);
        }
        if (onDoor) FDoorShown = outline;
    }
    for (int i = 0; i < 3 && !onDoor; ++i) FDoorImages[i].Resize(0, 0);
    const Raster* images = onDoor ? FDoorImages : d.Image;
    const Overview* overviews = onDoor ? FDoorOverviews : FShown->Overviews;
    for (int i = 0; i < 3; ++i) FViews[i]->SetRaster(&images[i], &overviews[i], turned);
    std::vector<ShownLayer> all;
    for (int i = 0; i < d.Grooves.LayerCount; ++i) all.push_back({&images[i], LayerColour(i), &overviews[i]});
    FViews[3]->SetLayers(all, turned);
}

void MainWindow::MachiningChanged()
{
    if (!FShown) return;
    const Entries e = CurrentEntries();
    // A tool in the other unit than the drawn pattern would carve it at
    // 25.4 times its size: the pictures wait for the pattern in the new unit.
    if (UnitOf(e.Millimetres) != FShown->Drawn->Grooves.Units) return;
    // The layers' pages follow the door's outline.
    if (!(DoorOfLayers() == FDoorShown)) ShowRasters();
    ReviewDrawn();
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
    const SettingsReview settings = ReviewSettings(e, ToolPathUse::Programs);
    if (!settings.Refusal) {
        FEstimator->Cancel();
        FControls->ShowEstimates(Sentence(InWindowWords(settings.Refusal.Error())));
        return;
    }
    // The unit switch, named as the window names it.
    std::vector<std::string> slips;
    for (const std::string& slip : settings.UnitSlips)
        slips.push_back(slip + (e.Millimetres ? "; for inches untick \"Use millimeter scales\" first"
                                              : "; for millimetres tick \"Use millimeter scales\" first"));
    const Layout layout = e.PanelLayout;
    if (!layout.Empty() && !DrawnOver(FShown->Drawn->Grooves, layout, m)) {
        FEstimator->Cancel();
        FControls->ShowEstimates("The estimates follow once the layout's front is drawn (Draw, F5).");
        return;
    }
    // Never the old numbers once the settings changed.
    FControls->ShowEstimates("Computing the estimates of these settings ...");
    const std::shared_ptr<const DrawResult> drawn = FShown;
    const std::shared_ptr<const MachineProfile> machine = FMachine;
    FEstimator->Ask([this, drawn, m, g, layout, slips, machine](const std::atomic<bool>& stop) -> LatestJob::Deliver {
        const Pattern& p = drawn->Drawn->Grooves;
        // A layout's panels are planned each on its own, as its save plans them.
        const std::vector<Pattern> panels =
            layout.Empty() ? std::vector<Pattern>() : PanelPatterns(p, layout, m);
        std::vector<std::vector<ToolpathSummary>> estimates;
        for (size_t k = 0; k < panels.size(); ++k) {
            estimates.push_back(EstimateJob(panels[k], PanelMachining(m, layout.Panels[k]), g, &stop, true, machine));
            if (stop || estimates.back().empty()) return nullptr;
        }
        const std::vector<ToolpathSummary> layers =
            layout.Empty() ? EstimateJob(p, m, g, &stop, true, machine) : estimates.front();
        if (stop || layers.empty()) return nullptr;
        const PatternReview review = ReviewPattern(p, m, layout, ToolPathUse::Programs);
        if (!review.Refusal)
            return [this, stock = review.Refusal] { FControls->ShowEstimates(Sentence(InWindowWords(stock.Error()))); };
        std::vector<std::string> warnings = slips;
        for (const std::string& w : review.Warnings) warnings.push_back(InWindowWords(w));
        const Unit mm = p.Units;
        const int seed = drawn->Params.Seed;
        return [this, layers, estimates, layout, warnings, notes = review.Notes, mm, seed] {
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
            for (const std::string& note : notes) lines << QString::fromStdString(note);
            for (const std::string& w : warnings) lines << QString::fromStdString("Warning: " + w);
            FControls->ShowEstimates(lines.join('\n'));
        };
    });
}

void MainWindow::WaitForCarved()
{
    FCarved->WaitUntilDone();
    FLayout->Carved()->WaitUntilDone();
    FEstimator->WaitUntilDone();
    FReviewer->WaitUntilDone();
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

} // namespace grovanta
