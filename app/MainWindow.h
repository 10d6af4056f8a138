#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "cam/PanelOutline.h"
#include "model/Design.h"
#include "app/DesignHistory.h"
#include "app/DrawRunner.h"
#include "model/Entries.h"
#include "writers/FileSet.h"
#include "model/Fields.h"

class QAction;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;

namespace grovanta {

// The window's caption, as the program has always named itself.
inline constexpr const char* kCaption = "Zanthrop Grovanta 20130206";

class CarvedPage;
class DesignModel;
class ElidedLabel;
class ControlsPage;
class LatestJob;
class LayoutPage;
class FieldControls;
class LayerView;

class SaveRunner;
class SeedGallery;

// The main window: the top row, the pages and the status line, and the
// actions that tie them to the draw and the save runners. Every pattern
// decision lives in the engine; the fields' controls, the pages, the draw,
// the save and the gallery are classes of their own.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // args as the program received them (args[0] is the program).
    explicit MainWindow(const QStringList& args, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The actions, as the buttons and keys run them.
    void Redraw(); // "Draw", F5 and every change of the seed
    void ShowMaterialFrame();
    void SelectSavePath();
    void SaveAll();
    // The 3D view (when on show) or the Carved page's picture as a PNG file
    // at a chosen size; a PDF proof sheet of chosen seeds (on a worker).
    void SavePicture();
    void SaveProofSheet();
    void WaitForProofSheet(); // (for tests)
    void NewDesign(); // the start design, once unsaved changes are settled
    void OpenDesignFromChooser();
    // Save: into the design file that is open (what Ctrl+S does), or as
    // Save As when none is.
    void SaveDesignInPlace();
    void SaveDesignToChooser(); // Save As: a file the user names
    void Undo();
    void Redo();
    void Quit() { close(); }
    void ShowAbout();
    // A tool of the starter library into the tool's fields, with its feeds
    // for the material (an index of MaterialKeys), as one step to undo.
    void TakeLibraryTool(const std::string& name, int material);
    // The design files opened or saved lately, newest first (kept between runs).
    QStringList RecentDesigns() const;
    // Opens one of them; a file that is gone is said and leaves the list.
    bool OpenRecent(const QString& path);
    // The open design file (empty: none, or a report was opened).
    const QString& DesignPath() const { return FDesignPath; }
    bool CanUndo() const { return FHistory.CanUndo(); }
    bool CanRedo() const { return FHistory.CanRedo(); }
    // What holds now (the list beside the status line), oldest cause first.
    QStringList HeldMessages() const;
    // Opens a design file or an earlier report; false (and a message, and
    // nothing changed) when it cannot be read.
    bool OpenDesign(const QString& path);
    // The design or report named among the program's arguments (args[0] is
    // the program; options and the start-up switch are not files), or an
    // empty text.
    static QString DesignArgument(const QStringList& args);
    void ApplyDesign(const Design& d);
    Design CurrentDesign() const;
    Entries CurrentEntries() const;

    // The parameters the fields give now, and the shown drawing (null
    // before the first draw).
    const DesignParameters& Parameters() const { return FParams; }
    const Drawing* ShownDrawing() const;
    // The parameters the shown drawing was drawn with (the start's before the first draw).
    DesignParameters DrawnParameters() const { return FShown ? FShown->Params : DesignParameters{}; }
    const DrawResult* ShownDraw() const { return FShown.get(); } // (for tests)
    // Reads a door's outline from a DXF or SVG file into the design (the
    // Outline File button's, after its chooser).
    void LoadOutlineFile(const QString& path);
    const QString& SavePath() const { return FSavePath; }
    int DrawCount() const { return FDrawCount; }

    // Replaceable for tests: the choosers (the chosen name or an empty text
    // when cancelled), the messages, the question when closing during a
    // save, and the draw itself.
    std::function<QString(const QString& initial)> ChooseFile;
    std::function<QString(const QString& folder)> ChooseDesignToOpen;
    std::function<QString(const QString& initial)> ChooseDesignToSave;
    // A picture's file and size (an empty path: cancelled); a proof sheet's
    // seeds (the favourites or the gallery's page offered) and its file.
    struct PictureChoice {
        QString Path;
        QSize Size;
    };
    std::function<PictureChoice(const QString& initial, QSize offered)> ChoosePicture;
    std::function<QString(const QString& offered)> ChooseProofSeeds;
    std::function<QString(const QString& initial)> ChooseProofSheet;
    std::function<void(const QString& message)> ReportError;
    std::function<void(const QString& message)> ReportNotice;
    std::function<bool()> ConfirmQuitAfterSave;
    // Asked when a save's G-code would cut for weeks: true saves it all the same.
    std::function<bool(const QString& message)> ConfirmLongJob;
    // Asked when the window closes with changes of the design not kept in a
    // design file: keep them first, let them go, or stay.
    enum class Unsaved { Save, Discard, Cancel };
    std::function<Unsaved(const QString& message)> AskUnsaved;
    // Whether the fields differ from the design last opened or saved.
    bool DesignChanged() const;
    void SetDraw(std::function<void(Drawing& d, const DesignParameters& p, DrawControl* control)> draw);
    // Run on the save's worker before it writes anything.
    void SetBeforeSave(std::function<void()> hold);

    // Draws and saves run on worker threads; a newer draw request replaces
    // a running or waiting one. These wait until no draw or save runs or
    // waits (for tests and tools), and until the seed gallery is complete.
    void WaitForDraw();
    bool DrawRunning() const;
    bool SaveRunning() const;
    void CancelDraw();
    void NextPage();
    void PreviousPage();
    // The window's commands by name ("draw", "save-all", ...), which its
    // buttons and keys run.
    QAction* Action(std::string_view name) const;
    void WaitForGallery();
    // Waits for the carved picture and the estimates of the Machining page.
    void WaitForCarved();
    int GalleryFirstSeed() const;
    unsigned GalleryGenerations() const;

signals:
    void DrawFinished(); // a draw ended: drawn, cancelled or failed

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildActions();
    void BuildMenus();
    void FillRecentMenu();
    void AddRecent(const QString& path);
    // Changes not kept in a design file, before `doing` replaces or drops
    // them: asked whether to save them first (true: go on).
    bool SettleUnsaved(const QString& doing);
    bool WriteDesign(const QString& path);
    // A change of the design by `source` as a step to undo.
    void Remember(const void* source);
    void ShowHistory(); // Undo's and Redo's state
    void Restore(const Design& d);
    void KeepWindowSettings();
    void RestoreWindowSettings();
    void BuildTopRow();
    void BuildPages();
    // A page: its widget, and what brings it up to date when it comes on
    // show (null: it always is).
    struct WindowPage {
        QWidget* Widget = nullptr;
        std::function<void()> Shown;
    };
    WindowPage MakeControlsPage(int);
    WindowPage MakeLayerPage(int layer); // 3: all layers
    WindowPage MakeCarvedPage(int);
    WindowPage MakeSeedsPage(int);
    WindowPage MakeMachiningPage(int);
    WindowPage MakeLayoutPage(int);
    void WireActions();
    void FieldChanged(const Field* field);
    void ReadParameters();
    void DrawStarted(int grooveSets);
    void Drawn(std::shared_ptr<DrawResult> result);
    void DrawStopped(const QString& status);
    // Saves the shown drawing with the design of the click (its fields,
    // formats and own post).
    void SaveShown(const Design& d);
    void Saved(const FileSetResult& r);
    // The window while a save runs: busy, its G-code's progress on the bar.
    void ShowSaving(const QString& status);
    void ShowRasters();
    void ShowReport(const std::vector<std::string>& lines);
    void ShowIdle();
    // The machining or the drawing changed: the carved picture and the
    // estimates follow.
    void MachiningChanged();
    // The Layout page's layout changed: the panel fields take its front.
    void LayoutChanged();
    void AskEstimates();
    void BuildStatusLine();
    // The open design's file name (empty: none) and its state as opened or
    // saved, for the title's unsaved mark.
    void DesignKept(const QString& name, const QString& designFile = QString());
    void ShowTitle();
    // Live drawing: a change of the pattern is drawn after a pause; until
    // the pages show the fields' design, a marker says so.
    void DrawSoon();
    bool ShownIsFields() const;
    void MarkStale();
    void MarkStale(bool current); // whether the shown design is the fields' 
    void ShowMarker();
    // Says `text` in the status line and keeps it in the list of messages;
    // `cause`: what holds while it is true (empty: an event).
    void Say(const QString& text, const std::string& cause = {});
    // What holds now for `cause` (none: it went): listed beside the status
    // line while it holds, each new one said; what the status line said of
    // it goes with it, unless `stays` (it happened, as said).
    void Hold(const std::string& cause, const QStringList& messages, bool stays = false);
    void ShowHeld();
    // The review of the fields' settings (refusals, unit slips, the groove
    // heights) and of the drawn pattern with them (the stock, the warnings).
    void ReviewFields();
    void ReviewDrawn();
    // Set while a design or the unit switch takes many fields at once.
    struct TakingFields {
        explicit TakingFields(bool& flag) : Flag(flag), Was(flag) { Flag = true; }
        ~TakingFields() { Flag = Was; }
        bool& Flag;
        bool Was;
    };
    bool FTakingFields = false;
    std::map<std::string, QStringList> FHeld; // what holds now, by its cause
    std::string FStatusCause; // of what the status line says (empty: an event)
    std::map<std::string, float> FClampTaken; // a clamped field's taken value, by its key
    QPushButton* FHeldButton;
    LatestJob* FReviewer;
    void ShowMessages();
    char Separator() const;

    DesignModel* FModel;
    FieldControls* FFields;
    ControlsPage* FControls;
    QTabWidget* FPages;
    std::vector<WindowPage> FPageList;
    QScrollArea* FControlsScroll;
    LayerView* FViews[4]; // the three layers, then all together
    SeedGallery* FGallery;
    CarvedPage* FCarved;
    LayoutPage* FLayout;
    LatestJob* FEstimator;
    bool FEstimatesStale = true;
    QWidget* FMachining;
    QProgressBar* FProgress;
    QPushButton* FCancel;
    ElidedLabel* FStatus;
    QPushButton* FMessagesButton;
    QStringList FMessages; // what the status line said, oldest first
    QCheckBox* FLive;
    QBoxLayout* FTopRow;
    std::map<std::string, QPushButton*> FTopButtons;
    std::vector<QAction*> FActions; // in the order of the commands
    QLabel* FMarker;
    QTimer *FLiveTimer, *FMarkerDelay;
    QTimer* FProgressDelay;
    DrawRunner* FDrawer;
    SaveRunner* FSaver;

    DesignParameters FParams;                // of the fields
    std::shared_ptr<DrawResult> FShown; // the last finished draw
    // A shaped door's previews: the shown draw's layers as the door keeps
    // them, made again when the outline changes.
    Raster FDoorImages[3];
    Overview FDoorOverviews[3];
    std::optional<PanelOutline> FDoorShown; // the outline FDoorImages keep to
    // The outline the layers' pages keep the shown draw's layers to, if any.
    std::optional<PanelOutline> DoorOfLayers() const;
    void InstallPictureChoosers();
    QString FSavePath;
    LatestJob* FProofSheet = nullptr; // the proof sheet being written
    QString FDesignName;
    QString FDesignPath;
    std::string FOwnPost; // the design's own post's text (empty: the controller's)
    // The shop's machine (null: none), kept in the settings for the next start.
    std::shared_ptr<const struct MachineProfile> FMachine;
    void TakeMachine(int index);
    DesignHistory FHistory;
    bool FRestoring = false; // while undo or redo shows a design
    QMenu* FRecentMenu = nullptr;
    std::string FKeptDesign;
    QString FLastPreviewError;
    QString FAfterDraw; // said in the status line once the draw under way ends
    int FDrawCount = 0;
    bool FShownIsCurrent = false; // the shown draw is the latest asked for
    bool FSaveWaiting = false;    // Save All Files waits for its draw
    // What Save All Files saves: the design as it was at the click.
    Design FSaveDesign;
    std::shared_ptr<std::atomic<bool>> FSaveCancel; // set by Cancel (or Esc) while a save runs
    // The last save again, its G-code written however long it cuts.
    std::function<void()> FSaveLongJob;
};

} // namespace grovanta
