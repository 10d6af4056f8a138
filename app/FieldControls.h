#pragma once
#include <QObject>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Entries.h"
#include "model/Fields.h"

class QCheckBox;
class QColor;
class QComboBox;
class QLineEdit;
class QWidget;

namespace grovanta {

class NumberField;

class DesignModel;

// The window's controls of the fields, made from the field table: each
// with its field's start state, tooltip and the field's key as its object
// name. A change of a control is written into the design's model, which
// says it; the controls show the entries as a whole.
class FieldControls : public QObject {
    Q_OBJECT
public:
    FieldControls(char decimalSeparator, DesignModel& model, QObject* parent);

    // Makes the control of the field `key` in `parent`, for a layout to
    // place. A number field is `width` wide, grown until every value of its
    // range fits; a text at least `width`.
    QWidget* Make(const char* key, QWidget* parent, int width, const QColor* colour, bool regular);

    NumberField* Number(std::string_view key) const;
    QCheckBox* Switch(std::string_view key) const; // switches and the unit switch
    QComboBox* Choice(std::string_view key) const;
    QLineEdit* Text(std::string_view key) const;
    const std::vector<std::pair<const Field*, QWidget*>>& All() const { return FControls; }

    // Shows the entries: the unit first (which converts the lengths), then
    // every field as typed (each control's change written into the model);
    // the seed without its change event. The model then holds `e`.
    void Show(const Entries& e);
    // The unit switch: the length fields converted in place, each raising
    // its own change, and their tooltips in the new unit.
    void ConvertLengths(bool millimetres);
    char Separator() const { return FSeparator; }

    // The width a line edit has for its text (what its painting clips to).
    static int TextRoom(const QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* Find(std::string_view key) const;
    // The field's control changed: its value into the model.
    void Written(const Field& f, QWidget* w);
    char FSeparator;
    DesignModel& FModel;
    Entries FStart; // the start state
    std::vector<std::pair<const Field*, QWidget*>> FControls;
};

} // namespace grovanta
