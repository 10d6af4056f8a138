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
    QToolButton* upButton() const { return FUp; }
    QToolButton* downButton() const { return FDown; }
signals:
    void upClicked();
    void downClicked();
    void pressed(); // either button went down: the field takes the focus first

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QToolButton* FUp;
    QToolButton* FDown;
};

// Entry field for a real number: the text is the only storage of the value.
// Keys that cannot belong to a number are refused with a beep; the value is
// clamped and shown in its format when the focus leaves. Named as Qt's own
// spin boxes name theirs.
class NumberField : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(float value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(float minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(float maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(float singleStep READ singleStep WRITE setSingleStep)
    Q_PROPERTY(QString format READ format WRITE setFormat)
    Q_PROPERTY(bool editorEnabled READ isEditorEnabled WRITE setEditorEnabled)
    Q_PROPERTY(bool autoSelect READ autoSelect WRITE setAutoSelect)
public:
    explicit NumberField(QWidget* parent = nullptr);
    ~NumberField() override;

    float value() const;
    // Clamps, formats, and replaces the text only when it differs (which
    // emits valueChanged before returning).
    void setValue(float v);
    void setIntValue(int v);

    float minimum() const { return FModel.MinValue; }
    void setMinimum(float v) { FModel.MinValue = v; }
    float maximum() const { return FModel.MaxValue; }
    void setMaximum(float v) { FModel.MaxValue = v; }
    float singleStep() const { return FModel.Increment; }
    void setSingleStep(float v) { FModel.Increment = v; }
    QString format() const { return QString::fromStdString(FModel.FormatStr()); }
    void setFormat(const QString& f) { FModel.SetFormatStr(f.toStdString()); }
    bool isEditorEnabled() const { return FEditorEnabled; }
    void setEditorEnabled(bool on);
    bool autoSelect() const { return FAutoSelect; }
    void setAutoSelect(bool on) { FAutoSelect = on; }

    // The value model with the current text, for reading the parameters.
    FloatEntry model() const;
    char decimalSeparator() const { return FModel.DecimalSeparator; }

    virtual bool acceptChar(QChar c) const;
    virtual void stepUp();
    virtual void stepDown();

    int minEditHeight() const;
    StepButtons* stepButtons() const { return FButton; }
    // The field's context menu, as a right click shows it (the caller owns
    // it): with the editor disabled, paste and cut are refused.
    QMenu* contextMenu();

signals:
    // Once per real change of the text: typing, paste, cut, a step, a write.
    void valueChanged();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool editingAllowed() const { return FEditorEnabled && !isReadOnly(); }
    void updateEditRect();
    void beep() const;

    FloatEntry FModel; // limits, format and separator; the text lives in the widget
    StepButtons* FButton = nullptr;
    bool FEditorEnabled = true;
    bool FAutoSelect = true;
};

// The user's decimal separator, from the locale.
char LocaleDecimalSeparator();

} // namespace grovanta
