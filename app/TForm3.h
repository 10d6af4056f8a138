#pragma once
#include <QFutureWatcher>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include <utility>
#include <vector>

#include "Design.h"
#include "Entries.h"
#include "Fields.h"
#include "TLayerView.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QThreadPool;
class QTimer;
class QToolButton;
class TKyFloatSpinEdit;

// The main window: maps the controls to the design parameters and calls the
// engine; every pattern decision lives in the engine.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    // args as the program received them (args[0] is the program).
    explicit TForm3(const QStringList& args, QWidget* parent = nullptr);
    ~TForm3() override;

    // Handlers, bound as the window's events say.
    void WaveGenCtlClick();
    void GrooveSetsCtlChange();
    void UseMMCtlClick();
    void ShowMaterialCtlClick();
    void SavePathCtlClick();
    void SaveAllCtlClick();
    void ReadParameters();
    void OpenDesignCtlClick();
    void SaveDesignCtlClick();
    // Opens a design file or an earlier report; false (and a message, and
    // nothing changed) when it cannot be read.
    bool OpenDesign(const QString& path);
    void ApplyDesign(const Design& d);
    Design CurrentDesign() const;
    // Shows the report of the current parameters in the notes; its lines.
    std::vector<std::string> ShowParameterReport();

    Entries CurrentEntries() const;
    // The fields' controls, in the field table's order of the window.
    const std::vector<std::pair<const Field*, TKyFloatSpinEdit*>>& FieldSpins() const { return FSpins; }
    const std::vector<std::pair<const Field*, QCheckBox*>>& FieldChecks() const { return FChecks; }
    // The width a line edit has for its text (what its painting clips to).
    static int TextRoom(const QLineEdit* edit);
    const DesignParameters& Parameters() const { return FParams; }
    Drawing& CurrentDrawing() { return *FDrawing; }
    const QString& SavePath() const { return FSavePath; }
    int DrawCount() const { return FDrawCount; }

    // Replaceable for tests: the file chooser (returns the chosen name or an
    // empty text when cancelled) and the error and notice messages.
    std::function<QString(const QString& initial)> ChooseFile;
    std::function<QString(const QString& folder)> ChooseDesignToOpen;
    std::function<QString(const QString& initial)> ChooseDesignToSave;
    std::function<void(const QString& message)> ReportError;
    // The draw itself, replaceable for tests of its failures. It runs on a
    // worker thread and must stop (throw DrawCancelled) when told.
    std::function<void(Drawing& d, const DesignParameters& p, DrawControl* control)> Draw;

    // Draws and saves run on worker threads; a newer draw request replaces
    // a running or waiting one. These wait until no draw or save runs or
    // waits (for tests and tools), and until the seed gallery is complete.
    void WaitForDraw();
    bool DrawRunning() const { return FRunning != nullptr; }
    bool SaveRunning() const { return FSaving != nullptr; }
    void CancelDraw();
    void WaitForGallery();
    // The seed of the gallery's first thumbnail.
    int GalleryFirstSeed() const { return FGalleryFirst; }
    static constexpr int kGalleryColumns = 4, kGalleryRows = 4;
    std::function<void(const QString& message)> ReportNotice;
    // Asked when the window is closed during a save: true quits once the
    // save has finished, false keeps the window open.
    std::function<bool()> ConfirmQuitAfterSave;

    // Controls.
    QPushButton* WaveGenCtl;
    QLabel* Label8;
    TKyFloatSpinEdit* SeedCtl;
    QPushButton* ShowMaterialCtl;
    QPushButton *OpenDesignCtl, *SaveDesignCtl;
    QTabWidget* Controls;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;
    QCheckBox* UseMMCtl;
    QLabel *Label6, *Label18;
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4, *GroupBox5;
    QPlainTextEdit* TextDisplayCtl;
    QLabel* Image4;
    TKyFloatSpinEdit *PanelXCtl, *PanelYCtl, *LR_BorderCtl, *TB_BorderCtl, *GrooveSetsCtl;
    QLabel* SpacingLbl;
    QCheckBox* Use3layersCtl;
    TKyFloatSpinEdit *MinCycleLengthCtl, *MaxCycleLengthCtl, *MinGrooveHeightCtl, *MaxGrooveHeightCtl;
    TKyFloatSpinEdit *WobblesPerLineCtl, *WobbleAmpCtl;
    QCheckBox* LinearWobbleShiftCtl;
    QCheckBox *LR_SymmetricCtl, *VariableheightsCtl, *TB_SymmetricCtl, *EvolutionCtl;
    TKyFloatSpinEdit *CycleWidthFactorCtl, *CycleAmpFactorCtl, *GrooveOffsetFactorCtl;
    QPushButton *SavePathCtl, *SaveAllCtl;
    QLabel* SavePathLbl;
    QLineEdit* BasenameCtl;
    QCheckBox *SvgCtl, *DxfCtl;
    QComboBox* TrimCtl;
    TKyFloatSpinEdit* OvercutCtl;
    TLayerView *Image1, *Image2, *Image3;
    QWidget* MachiningPage;
    QGroupBox* MachiningGroup;
    QCheckBox* GcodeCtl;
    QLabel* EstimatesLbl;
    QScrollArea* ControlsScroll; // the controls page scrolls in a small window
    QProgressBar* DrawProgress;
    QPushButton* CancelDrawCtl;
    QLabel* StatusLbl;
    TLayerView* ImageAll; // the layers together, each in its colour
    QWidget *AllLayersPage, *SeedsPage;
    std::vector<QToolButton*> SeedThumbs;
    QPushButton *SeedsPreviousCtl, *SeedsNextCtl;
    QLabel* SeedsLbl;

signals:
    void DrawFinished(); // a draw ended: drawn, cancelled or failed

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControls();
    void FormCreate(const QStringList& args);
    void ShowRasters();
    char Separator() const;
    FileSetOptions FileChoices() const;
    QString DesignFolder() const;
    TKyFloatSpinEdit* SpinOf(FloatEntry Entries::*entry) const;
    struct DrawJob;
    void StartDraw(const DesignParameters& p, const std::vector<std::string>& report);
    void DrawEnded();
    void SaveNow();
    void SaveEnded(bool millimetres);
    void ScheduleGallery();
    void RefreshGallery();
    void ShowProgress();
    void PlaceStatusLine();
    void KeepSpare(std::unique_ptr<Drawing> d);
    void StartWaiting(); // the draw asked for last, if one waits
    void ShowIdle();     // no busy cursor, progress or Cancel

    std::unique_ptr<Drawing> FDrawing;
    std::unique_ptr<Drawing> FSpare; // drawn into by the next draw
    TLayerView::Overview FOverviews[3]; // of FDrawing's rasters
    DesignParameters FParams;
    // The window's fields, each with its control.
    std::vector<std::pair<const Field*, TKyFloatSpinEdit*>> FSpins;
    std::vector<std::pair<const Field*, QCheckBox*>> FChecks;
    QString FSavePath;
    QString FLastPreviewError;
    int FDrawCount = 0;
    bool FDrawOk = false; // the last draw finished
    std::shared_ptr<DrawJob> FRunning;
    std::shared_ptr<DrawJob> FWaiting; // the latest request, started when the running one ends
    std::shared_ptr<DrawJob> FEnded;   // the last one that ended
    bool FSaveWaiting = false;         // Save All Files waits for its draw
    std::unique_ptr<QFutureWatcher<FileSetResult>> FSaving, FSavingEnded;
    QTimer *FProgressDelay, *FProgressPoll;
    // The seed gallery: thumbnails of one generation of the design; older
    // generations are cancelled and their results dropped.
    QThreadPool* FGalleryPool;
    QTimer* FGalleryTimer;
    int FGalleryPage = 0, FGalleryFirst = 0, FGalleryBusy = 0;
    unsigned FGalleryGeneration = 0;
    bool FGalleryStale = true;
    std::vector<std::shared_ptr<DrawControl>> FGalleryControls;
};
