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

// The window's controls of the fields, made from the field table: each
// with its field's start state, tooltip and the field's key as its object
// name. Reads and shows the entries as a whole.
class FieldControls : public QObject {
    Q_OBJECT
public:
    FieldControls(char decimalSeparator, QObject* parent);

    // Makes the control of the field `key` in `parent`, for a layout to
    // place. A number field is `width` wide, grown until every value of its
    // range fits; a text at least `width`.
    QWidget* Make(const char* key, QWidget* parent, int width, const QColor* colour, bool regular);

    NumberField* Number(std::string_view key) const;
    QCheckBox* Switch(std::string_view key) const; // switches and the unit switch
    QComboBox* Choice(std::string_view key) const;
    QLineEdit* Text(std::string_view key) const;
    const std::vector<std::pair<const Field*, QWidget*>>& All() const { return FControls; }

    // Every field as its control shows it.
    Entries Read() const;
    // Shows the entries: the unit first (which converts the lengths), then
    // every field as typed; the seed without its change event.
    void Show(const Entries& e);
    // The unit switch: the length fields converted in place, each raising
    // its own change, and their tooltips in the new unit.
    void ConvertLengths(bool millimetres);
    char Separator() const { return FSeparator; }

    // The width a line edit has for its text (what its painting clips to).
    static int TextRoom(const QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

signals:
    // A field's value changed: typed, stepped, toggled or chosen.
    void Changed(const Field* field);

private:
    QWidget* Find(std::string_view key) const;
    char FSeparator;
    Entries FStart; // the start state, then the entries last shown
    std::vector<std::pair<const Field*, QWidget*>> FControls;
};

} // namespace grovanta
