// The window's designs and saves: the save path, opening and keeping
// design files, and saving the drawn pattern's file set.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QTimer>
#include <cctype>
#include <QSettings>

#include "app/ControlsPage.h"
#include "app/DesignModel.h"
#include "app/FieldControls.h"
#include "app/MainWindow.h"
#include "app/SeedGallery.h"

#include <QAction>
#include "app/LayoutPage.h"
#include "engine/Report.h"
#include "app/SaveRunner.h"
#include "model/Review.h"
#include "model/Translate.h"
#include "writers/Post.h"
#include "model/OutlineFile.h"
#include "model/ToolLibrary.h"
#include "base/Text.h"
#include "app/WindowWords.h"

namespace grovanta {

void MainWindow::SelectSavePath()
{
    QLineEdit* base = FFields->Text("basename");
    const QString chosen = ChooseFile(FSavePath + base->text());
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    QString folder = info.path();
    if (!folder.endsWith('/') && !folder.endsWith(QDir::separator())) folder += '/';
    FSavePath = folder;
    QSettings().setValue("folders/save", FSavePath);
    FControls->ShowSavePath(FSavePath);
    // Picking a file of an existing set names the set, not the file.
    base->setText(QFile::decodeName(BaseNameOfSetFile(QFile::encodeName(info.fileName()).toStdString()).c_str()));
}

Design MainWindow::CurrentDesign() const
{
    Design d;
    d.Settings = CurrentEntries();
    d.Formats = FControls->Formats();
    d.OwnPost = FOwnPost;
    return d;
}

void MainWindow::NewDesign()
{
    if (!SettleUnsaved("starting a new design")) return;
    // The start design in the unit in use, its output choices the start's too.
    ApplyDesign(StartDesign(CurrentEntries().Millimetres, Separator()));
    DesignKept(QString());
    FHistory.Reset(CurrentDesign());
    ShowHistory();
    Say("A new design.");
}

void MainWindow::OpenDesignFromChooser()
{
    if (!SettleUnsaved("opening another design")) return;
    const QString folder = QSettings().value("folders/design", QDir::homePath()).toString();
    const QString chosen = ChooseDesignToOpen(folder);
    if (chosen.isEmpty()) return;
    QSettings().setValue("folders/design", QFileInfo(chosen).absolutePath());
    OpenDesign(chosen);
}

QString MainWindow::DesignArgument(const QStringList& args)
{
    for (qsizetype i = 1; i < args.size(); ++i)
        if (!args[i].startsWith('-') && !args[i].startsWith("mm=", Qt::CaseInsensitive) && !args[i].isEmpty())
            return args[i];
    return QString();
}

bool MainWindow::OpenDesign(const QString& path)
{
    const DesignLoad r = LoadDesign(QFile::encodeName(path).toStdString(), Separator());
    if (!r.Ok()) {
        ReportError("The design was not opened; nothing changed.\n" + QString::fromLocal8Bit(r.Error().c_str()));
        return false;
    }
    Design d = r.Result;
    QStringList w;
    if (r.PatternOnly) {
        // A report holds the pattern alone: the tool, depths, feeds and
        // output choices stay as they are (in the report's unit).
        Entries current = CurrentEntries();
        if (current.Millimetres != d.Settings.Millimetres) ConvertLengthEntries(current, d.Settings.Millimetres);
        for (const Field& f : kFields)
            if (f.Machining || f.Output) CopyField(f, current, d.Settings);
        d.Formats = FControls->Formats();
        w << "The report holds only the pattern; the machining and output settings stay as they were.";
    }
    FAfterDraw = "Opened " + QDir::toNativeSeparators(path);
    ApplyDesign(d);
    // A report is no design file: Save then asks where to keep the design.
    DesignKept(QFileInfo(path).fileName(), r.PatternOnly ? QString() : QFileInfo(path).absoluteFilePath());
    FHistory.Reset(CurrentDesign());
    ShowHistory();
    AddRecent(path);
    for (const std::string& s : r.Warnings) w << QString::fromStdString(InWindowWords(s));
    if (!w.isEmpty()) ReportNotice("The design was opened with these remarks:\n" + w.join('\n'));
    return true;
}

void MainWindow::ApplyDesign(const Design& d)
{
    // The fields as typed (the seed without its redraw), and one draw at the end.
    {
        const TakingFields taking(FTakingFields);
        FFields->Show(d.Settings);
    }
    FControls->ShowApplying(d.Settings);
    FControls->ShowFormats(d.Formats);
    FOwnPost = d.OwnPost;
    FControls->ShowOwnPost(FOwnPost.empty() ? QString()
                                            : QString::fromStdString(ParsePost(FOwnPost).Value().Name));
    FLayout->Show(d.Settings.PanelLayout, d.Settings.Millimetres);
    FGallery->SetFavourites(d.Settings.Favourites);
    LayoutChanged();
    Redraw();
}

void MainWindow::SaveDesignInPlace()
{
    if (FDesignPath.isEmpty()) return SaveDesignToChooser();
    WriteDesign(FDesignPath);
}

void MainWindow::SaveDesignToChooser()
{
    const QString folder = QSettings().value("folders/design", QDir::homePath()).toString();
    const QString initial =
        !FDesignPath.isEmpty() ? FDesignPath : folder + "/" + FFields->Text("basename")->text() + ".grovanta";
    const QString chosen = ChooseDesignToSave(initial);
    if (chosen.isEmpty()) return;
    QSettings().setValue("folders/design", QFileInfo(chosen).absolutePath());
    WriteDesign(chosen);
}

bool MainWindow::WriteDesign(const QString& path)
{
    // (A design file with a layout that is none would not open again.)
    if (!FLayout->Problem().isEmpty()) {
        ReportError("The design was not saved: the Layout page's panels are no layout: " + FLayout->Problem() + ".");
        return false;
    }
    if (const Status saved = SaveDesign(CurrentDesign(), QFile::encodeName(path).toStdString()); !saved) {
        ReportError(QString::fromLocal8Bit(saved.Error().c_str()));
        return false;
    }
    Say("Saved the design to " + QDir::toNativeSeparators(path));
    DesignKept(QFileInfo(path).fileName(), QFileInfo(path).absoluteFilePath());
    AddRecent(path);
    return true;
}

void MainWindow::DesignKept(const QString& name, const QString& designFile)
{
    FDesignName = name;
    FDesignPath = designFile;
    FKeptDesign = DesignFileText(CurrentDesign());
    ShowTitle();
}

void MainWindow::TakeLibraryTool(const std::string& name, int material)
{
    const ToolLibrary lib = StarterLibrary();
    const LibraryTool* tool = lib.Find(name);
    if (tool == nullptr || material < 0 || size_t(material) >= kMaterialCount) return;
    Entries e = CurrentEntries();
    std::vector<std::string> warnings;
    if (const Status taken = ApplyTool(*tool, lib.Units, Material(material), e, warnings); !taken) {
        ReportError(Sentence(taken.Error()));
        return;
    }
    // The fields as the tool has them (one draw of the carved picture), one step.
    {
        const TakingFields taking(FTakingFields);
        FFields->Show(e);
    }
    FControls->ShowApplying(CurrentEntries());
    ReviewFields();
    MachiningChanged();
    Say(QString::fromStdString("Took the library tool \"" + name + "\" for " + MaterialKeys()[size_t(material)] +
                               (warnings.empty() ? std::string() : ": " + warnings.front())));
    ShowTitle();
    Remember(&FHistory);
}

void MainWindow::LoadOutlineFile(const QString& path)
{
    Entries e = CurrentEntries();
    Result<std::vector<Outline>> read = ReadOutlineFile(path.toStdString(), UnitOf(e.Millimetres));
    if (!read) {
        ReportError(Sentence("The outline file \"" + Shortened(QFileInfo(path).fileName().toStdString()) +
                             "\" was not read: " + read.Error()));
        return;
    }
    // The outline and the Door Outline's Drawn, one step.
    FModel->SetDrawnOutline(std::move(read.Value()));
    e = CurrentEntries();
    e.Outline = OutlineShape::Drawn;
    {
        const TakingFields taking(FTakingFields);
        FFields->Show(e);
    }
    FControls->ShowApplying(CurrentEntries());
    ReviewFields();
    MachiningChanged();
    Say("Took the door's outline from \"" + QFileInfo(path).fileName() + "\"");
    ShowTitle();
    Remember(&FHistory);
}

void MainWindow::Remember(const void* source)
{
    if (FRestoring || FTakingFields) return;
    FHistory.Record(CurrentDesign(), source);
    ShowHistory();
}

void MainWindow::ShowHistory()
{
    Action("undo")->setEnabled(FHistory.CanUndo());
    Action("redo")->setEnabled(FHistory.CanRedo());
}

void MainWindow::Restore(const Design& d)
{
    {
        const TakingFields taking(FRestoring);
        ApplyDesign(d);
    }
    ShowTitle();
    ShowHistory();
}

void MainWindow::Undo()
{
    if (FHistory.CanUndo()) Restore(FHistory.Undo());
}

void MainWindow::Redo()
{
    if (FHistory.CanRedo()) Restore(FHistory.Redo());
}

bool MainWindow::DesignChanged() const { return DesignFileText(CurrentDesign()) != FKeptDesign; }

void MainWindow::ShowTitle()
{
    // The program's caption, the open design's name, and a mark while the
    // fields differ from what was opened or saved.
    const bool changed = DesignChanged();
    setWindowTitle(QString(kCaption) + (FDesignName.isEmpty() ? "" : " - " + FDesignName) + (changed ? " *" : ""));
}

void MainWindow::SaveAll()
{
    if (const Status name = CheckBaseName(CurrentEntries().BaseName); !name) {
        ReportError("Nothing was saved: " + QString::fromStdString(InWindowWords(name.Error())) +
                    ".\nType a name for the files into the box beside \"Save All Files\"; choose the folder with "
                    "\"Select Save Path ...\".");
        return;
    }
    if (!FLayout->Problem().isEmpty()) {
        ReportError("Nothing was saved: the Layout page's panels are no layout: " + FLayout->Problem() + ".");
        return;
    }
    if (const Status usable = ReviewSettings(CurrentEntries(), FControls->Formats()).Refusal; !usable) {
        ReportError("Nothing was saved: " + QString::fromStdString(InWindowWords(usable.Error())) + ".");
        return;
    }
    // The save waits for its own draw; a draw that fails or is cancelled
    // saves nothing (the draw says why). What it saves is the design of
    // this click, whatever is typed meanwhile.
    FSaveDesign = CurrentDesign();
    Redraw();
    FSaveWaiting = true;
    Say("Drawing, then saving ...");
}

void MainWindow::ShowSaving(const QString& status)
{
    Action("save-all")->setEnabled(false);
    setCursor(Qt::BusyCursor);
    Say(status);
    FProgress->setRange(0, 0); // busy, no fraction to show yet
    FProgress->show();
    FCancel->setToolTip("Stop the save; the files written before stay whole (Esc).");
    FCancel->show();
}

void MainWindow::SaveShown(const Design& d)
{
    const Entries& e = d.Settings;
    const FormatSet& formats = d.Formats;
    if (!FShown) return;
    FileSetOptions files = SaveOptionsOf(e, formats);
    files.ForceOption = nullptr; // the window asks instead
    files.Machine = FMachine;
    if (!d.OwnPost.empty()) files.OwnPost = std::make_shared<const Post>(ParsePost(d.OwnPost).Value());
    files.Progress = std::make_shared<SaveProgress>();
    files.Cancel = FSaveCancel = std::make_shared<std::atomic<bool>>(false);
    const std::vector<std::string> clicked = ParameterReport(grovanta::ReadParameters(e), Separator());
    const bool later = ParameterReport(FShown->Params, Separator()) != clicked;
    const QString status = later ? "Drawing, then saving ..." : "Saving ...";
    ShowSaving(status);
    const std::string folder = QFile::encodeName(FSavePath).toStdString();
    if (later) {
        // Fields changed after the click: the shown pattern is a later
        // one, so the save draws the clicked design itself.
        files.Description = DesignDescription(e, clicked, files.Formats);
        FSaver->DrawAndSave(e, Separator(), folder, files);
        FSaveLongJob = [this, e, folder, files, status]() mutable {
            files.AllowLongJob = true;
            ShowSaving(status);
            FSaver->DrawAndSave(e, Separator(), folder, files);
        };
        return;
    }
    // Everything from the drawn pattern's own value: its parameters, its
    // report and its drawing; the fields only for the choices of the save.
    files.Seed = FShown->Params.Seed;
    files.Description = DesignDescription(e, FShown->Report, files.Formats);
    // On a worker, like the draw: the drawing stays as it is until the save
    // ends (draws asked for meanwhile start after it).
    FDrawer->SetHold(true);
    FSaver->Save(FShown, folder, e.BaseName, files, e.PanelLayout);
    FSaveLongJob = [this, shown = FShown, folder, base = e.BaseName, files, status, layout = e.PanelLayout]() mutable {
        files.AllowLongJob = true;
        ShowSaving(status);
        FDrawer->SetHold(true);
        FSaver->Save(shown, folder, base, files, layout);
    };
}

void MainWindow::Saved(const FileSetResult& r)
{
    Action("save-all")->setEnabled(true);
    ShowIdle();
    FDrawer->SetHold(false);
    const std::function<void()> longJob = std::move(FSaveLongJob);
    FSaveLongJob = nullptr;
    if (r.Unconfirmed && longJob) {
        // Settings that cut for weeks are likely a slip: said, and saved
        // only when asked for once more.
        std::string why = InWindowWords(r.Error());
        if (!why.empty()) why[0] = char(std::toupper((unsigned char)why[0]));
        if (ConfirmLongJob(QString::fromStdString(why) + ".\n\nSave the files all the same?")) {
            longJob();
            return;
        }
        Say("Not saved.");
        return;
    }
    if (r.Cancelled) {
        Say(QString::fromLocal8Bit(r.Error().c_str()));
        return;
    }
    if (!r.Ok()) {
        Say("Not saved.");
        std::string why = r.Refused ? InWindowWords(r.Error()) : r.Error();
        if (r.Refused && !why.empty()) why[0] = char(std::toupper((unsigned char)why[0]));
        ReportError(r.Refused ? QString::fromStdString(why) + "." : QString::fromLocal8Bit(r.Error().c_str()));
        return;
    }
    QString status = QString("Saved %1 files in %2").arg(r.Written.size()).arg(FSavePath);
    for (const std::string& w : r.MachiningWarnings) status += QString::fromStdString("; warning: " + InWindowWords(w));
    Say(status);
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
                     QString::fromStdString(FShown ? FShown->Drawn->PreviewError : std::string()) + ":\n" +
                     names.join('\n'));
    }
}

} // namespace grovanta
