#pragma once
#include <QLineEdit>

#include "model/FloatEntry.h"

class QMenu;
class QToolButton;

namespace grovanta {

// The small up/down button at the right end of the entry field. Held down,
// a button repeats after 400 ms and then every 100 ms.
class StepButtons : public QWidget {
    Q_OBJECT
public:
    explicit StepButtons(QWidget* parent);
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }
signals:
    void OnUpClick();
    void OnDownClick();
    void Pressed(); // either button went down: the field takes the focus first

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QToolButton* FUp;
    QToolButton* FDown;
};

// Entry field for a real number: the text is the only storage of the value.
// Keys that cannot belong to a number are refused with a beep; the value is
// clamped and shown in FormatStr when the focus leaves.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberField(QWidget* parent = nullptr);
    ~NumberField() override;

    float Value() const;
    // Clamps, formats, and replaces the text only when it differs (which
    // raises OnChange before returning).
    void SetValue(float v);
    int IntValue() const;
    void SetIntValue(int v);

    float MinValue() const { return FModel.MinValue; }
    void SetMinValue(float v) { FModel.MinValue = v; }
    float MaxValue() const { return FModel.MaxValue; }
    void SetMaxValue(float v) { FModel.MaxValue = v; }
    float Increment() const { return FModel.Increment; }
    void SetIncrement(float v) { FModel.Increment = v; }
    QString FormatStr() const { return QString::fromStdString(FModel.FormatStr()); }
    void SetFormatStr(const QString& f) { FModel.SetFormatStr(f.toStdString()); }
    bool EditorEnabled() const { return FEditorEnabled; }
    void SetEditorEnabled(bool on);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool on) { FAutoSelect = on; }

    // The value model with the current text, for reading the parameters.
    FloatEntry Model() const;
    char DecimalSeparator() const { return FModel.DecimalSeparator; }

    virtual bool AcceptChar(QChar c) const;
    virtual void StepUp();
    virtual void StepDown();

    int MinEditHeight() const;
    StepButtons* SpinButton() const { return FButton; }
    // The field's context menu, as a right click shows it (the caller owns
    // it): with the editor disabled, paste and cut are refused.
    QMenu* ContextMenu();

signals:
    // Once per real change of the text: typing, paste, cut, a step, a write.
    void OnChange();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool EditingAllowed() const { return FEditorEnabled && !isReadOnly(); }
    void UpdateEditRect();
    void Beep() const;

    FloatEntry FModel; // limits, format and separator; the text lives in the widget
    StepButtons* FButton = nullptr;
    bool FEditorEnabled = true;
    bool FAutoSelect = true;
};

// The user's decimal separator, from the locale.
char LocaleDecimalSeparator();

} // namespace grovanta
