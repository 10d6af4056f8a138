#pragma once
#include <QWidget>
#include <vector>

#include "Entries.h"
#include "OutputFormats.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace grovanta {

class FieldControls;
struct Field;

// The "Controls" page: the design's fields in their groups, the spacing,
// the notes and the Files group; laid out from the table of places in
// ControlsPage.cpp. It keeps its layout and the notes keep their distance
// to the page's bottom.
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
    // tool shape and layers, and hides the rest.
    void ShowApplying(const Entries& e);
    // The machining fields' units: "in" or "mm", "in/min" or "mm/min", "%" ...
    void ShowUnits(bool millimetres);

signals:
    void SelectSavePath();
    void SaveAll();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QCheckBox* MakeFormatBox(const OutputFormat& f, QWidget* parent, QRect place);
    FieldControls& FFields;
    QPlainTextEdit* FNotes;
    QLabel *FSpacing, *FSavePath, *FEstimates = nullptr;
    std::vector<std::pair<const OutputFormat*, QCheckBox*>> FFormatBoxes;
    std::vector<std::pair<const Field*, QLabel*>> FUnits;
    struct MachiningRow {
        const Field* Setting = nullptr;
        QLabel* Caption = nullptr;
        QWidget* Control = nullptr;
        QLabel* Unit = nullptr;
    };
    std::vector<MachiningRow> FMachiningRows;
};

} // namespace grovanta
