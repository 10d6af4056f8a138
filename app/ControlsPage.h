#pragma once
#include <QWidget>
#include <optional>
#include <vector>

#include "cam/PanelOutline.h"
#include "model/Entries.h"
#include "writers/OutputFormats.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace grovanta {

class ElidedLabel;
class FieldControls;
struct Field;

// The "Controls" page: the design's fields in their groups, the spacing,
// the Files group and the notes, laid out in reading order from the table
// in ControlsPage.cpp; the notes take the height left, an illustration
// sits beside the groups when the page is wide enough.
class ControlsPage : public QWidget {
    Q_OBJECT
public:
    ControlsPage(FieldControls& fields, QWidget* parent = nullptr);

    void ShowNotes(const QStringList& lines);
    void ShowSpacing(const QString& caption);
    void ShowSavePath(const QString& folder);
    // The formats of the check boxes on this page and on the Machining page.
    FormatSet Formats() const;
    void ShowFormats(const FormatSet& formats);
    // The Machining page: its fields, its format boxes, the estimates.
    QWidget* MakeMachiningPage();
    void ShowEstimates(const QString& text);
    // Shows the Machining page's fields that apply to the entries' strategy,
    // tool shape and layers, and hides the rest; and the groove fields'
    // tints as the grooves run (the legend stays true).
    void ShowApplying(const Entries& e);
    // The picture of the door's outline beside its fields.
    void ShowDoor(const Entries& e);
    // The machining fields' units: "in" or "mm", "in/min" or "mm/min", "%" ...
    void ShowUnits(bool millimetres);
    // The Files group's buttons, which run the window's actions.
    QPushButton* SavePathButton() const { return FSavePathButton; }
    QPushButton* SaveAllButton() const { return FSaveAllButton; }

    // The design's own post (empty: none, the controller's writes the
    // programs): named on the Machining page, with the way back.
    void ShowOwnPost(const QString& name);
    // The machine chosen on the Machining page: 0 none, k the k-th of
    // MachineProfiles() (cam/MachineProfile.h).
    int Machine() const;
    void ShowMachine(int index);

signals:
    void FormatsChanged(); // a format box was ticked or cleared
    void ControllersPostAsked(); // the design's own post is to go
    void LibraryToolTaken(const QString& name, int material); // the starter library's tool, for the material
    void MachineChosen(int index); // (as Machine() gives it)
    void OutlineFileAsked();       // a door's outline to be read from a DXF or SVG file

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QCheckBox* MakeFormatBox(const OutputFormat& f, QWidget* parent);
    FieldControls& FFields;
    QPlainTextEdit* FNotes;
    QLabel *FSpacing = nullptr, *FEstimates = nullptr;
    QComboBox* FMachine = nullptr;
    QLabel* FDoorPicture = nullptr;
    struct DoorPicture {
        PanelOutline Outline;
        double Width = 0, Height = 0;
        bool Millimetres = false;
        bool operator==(const DoorPicture&) const = default;
    };
    std::optional<DoorPicture> FDoorShows; // what the door's picture shows

    ElidedLabel* FSavePath;
    QPushButton *FSavePathButton = nullptr, *FSaveAllButton = nullptr;
    QWidget* FIllustration;
    QWidget* FShapeGroup; // the right edge of the groups: the illustration goes beyond it
    std::vector<std::pair<const OutputFormat*, QCheckBox*>> FFormatBoxes;
    std::vector<std::pair<const Field*, QLabel*>> FUnits;
    struct MachiningRow {
        const Field* Setting = nullptr;
        QLabel* Caption = nullptr;
        QWidget* Control = nullptr;
        QLabel* Unit = nullptr;
    };
    std::vector<MachiningRow> FMachiningRows;
    QWidget* FOwnPostRow = nullptr;
    QLabel* FOwnPost = nullptr;
    // The tinted controls whose tint turns with the grooves: yellow (along
    // X) for grooves along X when AlongGrooves.
    struct TurningTint {
        QWidget* Control;
        bool AlongGrooves;
    };
    std::vector<TurningTint> FTurning;
};

} // namespace grovanta
