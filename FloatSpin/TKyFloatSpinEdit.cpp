/*
 * A line edit for real numbers with two step buttons at its right end. The text is where the value
 * lives: Value parses it through a copy of FModel, and SetValue formats a number and writes it
 * back. Keys are checked in keyPressEvent before the line edit sees them, while steps, from
 * buttons or arrow keys, go through SetValue. When the focus leaves, the text is read and written
 * once more, which brings it into the display format.
 */
#include "TKyFloatSpinEdit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

// The model keeps its separator in one char, so a longer or non-ASCII one falls back to a point: a
// comma stays a comma, but the Arabic separator U+066B becomes '.'.
char LocaleDecimalSeparator()
{
    const QString p = QLocale().decimalPoint();
    return p.size() == 1 && p[0].unicode() < 128 ? static_cast<char>(p[0].unicode()) : '.';
}

TSpinButton::TSpinButton(QWidget* parent) : QWidget(parent)
{
    FUp = new QToolButton(this);
    FDown = new QToolButton(this);
    for (QToolButton* b : {FUp, FDown}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(100);
        // A button that took the focus would pull it from the field and set off the rewrite in
        // focusOutEvent.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        connect(b, &QToolButton::pressed, this, &TSpinButton::Pressed);
    }
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    connect(FUp, &QToolButton::clicked, this, &TSpinButton::OnUpClick);
    connect(FDown, &QToolButton::clicked, this, &TSpinButton::OnDownClick);
    resize(15, 17);
}

void TSpinButton::resizeEvent(QResizeEvent*)
{
    // The lower button takes the odd pixel: a height of 17 is split into 8 and 9.
    const int half = height() / 2;
    FUp->setGeometry(0, 0, width(), half);
    FDown->setGeometry(0, half, width(), height() - half);
}

TKyFloatSpinEdit::TKyFloatSpinEdit(QWidget* parent) : QLineEdit(parent)
{
    FModel.DecimalSeparator = LocaleDecimalSeparator();
    FModel.SetFormatStr("%.3f");
    FModel.Increment = 1;
    // Set before textChanged is connected, so the initial text emits no OnChange.
    setText("0.0");
    FButton = new TSpinButton(this);
    FButton->show();
    // Pressed arrives before clicked, so the field has the focus by the time the step is made.
    connect(FButton, &TSpinButton::Pressed, this, [this] {
        if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    });
    connect(FButton, &TSpinButton::OnUpClick, this, [this] { StepUp(); });
    connect(FButton, &TSpinButton::OnDownClick, this, [this] { StepDown(); });
    connect(this, &QLineEdit::textChanged, this, [this] { emit OnChange(); });
    UpdateEditRect();
}

TKyFloatSpinEdit::~TKyFloatSpinEdit()
{
    // Size changes during destruction no longer place the button.
    FButton = nullptr;
}

// FModel.Text is not kept up to date while the user types. Parsing therefore works on a copy that
// is given the current text.
FloatEntry TKyFloatSpinEdit::Model() const
{
    FloatEntry m = FModel;
    m.Text = text().toStdString();
    return m;
}

float TKyFloatSpinEdit::Value() const { return Model().Value(); }

void TKyFloatSpinEdit::SetValue(float v)
{
    const QString t = QString::fromStdString(FModel.FormatValue(v));
    // Rewriting equal text would needlessly drop the undo history, the selection and the caret
    // position.
    if (t != text()) setText(t);
}

int TKyFloatSpinEdit::IntValue() const { return Model().IntValue(); }

void TKyFloatSpinEdit::SetIntValue(int v) { SetValue(static_cast<float>(v)); }

void TKyFloatSpinEdit::SetEditorEnabled(bool on)
{
    FEditorEnabled = on;
    // Dropped text does not pass through keyPressEvent, so drops have to be switched off
    // separately.
    setAcceptDrops(on);
}

void TKyFloatSpinEdit::Beep() const { QApplication::beep(); }

bool TKyFloatSpinEdit::AcceptChar(QChar c) const
{
    const char16_t u = c.unicode();
    if (u > 255) return false; // single-byte characters only
    return ::AcceptChar(static_cast<unsigned char>(u), FModel.DecimalSeparator, FEditorEnabled);
}

void TKyFloatSpinEdit::StepUp()
{
    if (isReadOnly()) {
        Beep();
        return;
    }
    SetValue(Value() + FModel.Increment);
}

void TKyFloatSpinEdit::StepDown()
{
    if (isReadOnly()) {
        Beep();
        return;
    }
    SetValue(Value() - FModel.Increment);
}

void TKyFloatSpinEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Up) StepUp();
    if (e->key() == Qt::Key_Down) StepDown();
    // Handled ahead of the character check, so these shortcuts do not depend on what AcceptChar
    // says about the character they may carry.
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) {
        if (!EditingAllowed()) {
            e->accept(); // ignored without a sound
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Beep(); // Enter is never part of a number
        e->accept();
        return;
    }
    // Delete produces no character: it keeps its ordinary effect.
    if (e->key() != Qt::Key_Delete) {
        // Backspace is passed as character 8, so AcceptChar decides on it too. Keys without text,
        // such as the arrows, skip the loop and reach the line edit.
        const QString t = e->key() == Qt::Key_Backspace ? QString(QChar(8)) : e->text();
        for (QChar c : t) {
            if (!AcceptChar(c)) {
                Beep();
                e->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TKyFloatSpinEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // A mouse click is left out because it places the caret itself.
    if (FAutoSelect && e->reason() != Qt::MouseFocusReason) selectAll();
}

void TKyFloatSpinEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A context menu takes the focus only for a moment: no commit then.
    if (e->reason() != Qt::PopupFocusReason) SetValue(Value());
}

int TKyFloatSpinEdit::MinEditHeight() const
{
    const int hSys = QFontMetrics(QApplication::font()).height();
    const int hFont = QFontMetrics(font()).height();
    const int border = 1; // the height of a window border
    // With a field font 16 high and a system font 20 high this gives 16 + 4 + 4 + 2 = 26.
    return hFont + std::min(hSys, hFont) / 4 + 4 * border + 2;
}

void TKyFloatSpinEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    if (FButton == nullptr) return;
    if (height() < MinEditHeight()) {
        // This resize brings a new resize event, and that one places the button.
        resize(width(), MinEditHeight());
        return;
    }
    const int w = FButton->width();
    // A field 100 wide with a button 15 wide puts it at x = 83, with 2 pixels free at the right,
    // top and bottom.
    FButton->setGeometry(width() - w - 2, 2, w, height() - 4);
    UpdateEditRect();
}

void TKyFloatSpinEdit::UpdateEditRect()
{
    // Keeps the text from running under the button.
    if (FButton != nullptr) setTextMargins(0, 0, FButton->width() + 2, 0);
}

void TKyFloatSpinEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    if (!EditingAllowed()) {
        for (QAction* a : menu->actions()) {
            const QString n = a->objectName();
            if (n == "edit-paste" || n == "edit-cut" || n == "edit-delete") a->setEnabled(false);
        }
    }
    // popup returns while the menu is still open, so the menu has to delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void TKyFloatSpinEdit::mouseReleaseEvent(QMouseEvent* e)
{
    // The middle button pastes the selection on X11.
    if (e->button() == Qt::MiddleButton && !EditingAllowed()) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void TKyFloatSpinEdit::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange && height() < MinEditHeight()) resize(width(), MinEditHeight());
}
