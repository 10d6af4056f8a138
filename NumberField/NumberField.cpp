/*
 * Implements a one-line entry for a real number with a pair of step buttons inside its right edge.
 * The widget's text is the value: reading parses it through a copy of the model, and writing
 * formats a number back into it. Keys are checked before the line edit sees them, while steps and
 * leaving the field both go through setValue, so the text ends up in the model's format. Read-only
 * stops typing and steps alike, whereas a disabled editor stops typing, cut, paste and drops but
 * leaves the steps working.
 */
#include "NumberField/NumberField.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QToolButton>

namespace grovanta {

char LocaleDecimalSeparator()
{
    const QString p = QLocale().decimalPoint();
    // The model holds the separator as one char, so a locale whose separator is longer or outside
    // ASCII falls back to the point.
    return p.size() == 1 && p[0].unicode() < 128 ? static_cast<char>(p[0].unicode()) : '.';
}

// Auto-repeat makes a held button emit pressed and clicked again and again, so the pressed handler
// must tolerate repeats. NoFocus keeps a click from moving the focus off the field, which would
// reformat the text before the step.
StepButtons::StepButtons(QWidget* parent) : QWidget(parent)
{
    FUp = new QToolButton(this);
    FDown = new QToolButton(this);
    for (QToolButton* b : {FUp, FDown}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(100);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        connect(b, &QToolButton::pressed, this, &StepButtons::pressed);
    }
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    connect(FUp, &QToolButton::clicked, this, &StepButtons::upClicked);
    connect(FDown, &QToolButton::clicked, this, &StepButtons::downClicked);
    resize(15, 17);
}

void StepButtons::resizeEvent(QResizeEvent*)
{
    // The lower button takes the odd pixel: a height of 17 gives 8 above and 9 below.
    const int half = height() / 2;
    FUp->setGeometry(0, 0, width(), half);
    FDown->setGeometry(0, half, width(), height() - half);
}

NumberField::NumberField(QWidget* parent) : QLineEdit(parent)
{
    FModel.DecimalSeparator = LocaleDecimalSeparator();
    FModel.SetFormatStr("%.3f");
    FModel.Increment = 1;
    // Set before textChanged is connected below, so the starting text emits no valueChanged.
    setText("0.0");
    FButton = new StepButtons(this);
    FButton->show();
    connect(FButton, &StepButtons::pressed, this, [this] {
        if (!hasFocus()) setFocus(Qt::OtherFocusReason);
    });
    connect(FButton, &StepButtons::upClicked, this, [this] { stepUp(); });
    connect(FButton, &StepButtons::downClicked, this, [this] { stepDown(); });
    connect(this, &QLineEdit::textChanged, this, [this] { emit valueChanged(); });
    updateEditRect();
}

// The button is a child widget, which Qt deletes with the field, so only the pointer is cleared
// here.
NumberField::~NumberField()
{
    // Size changes during destruction no longer place the button.
    FButton = nullptr;
}

FloatEntry NumberField::model() const
{
    // FModel's own Text is not kept up to date; the copy gets the widget's text before anything
    // parses it.
    FloatEntry m = FModel;
    m.Text = text().toStdString();
    return m;
}

float NumberField::value() const { return model().Value(); }

void NumberField::setValue(float v)
{
    const QString t = QString::fromStdString(FModel.FormatValue(v));
    // An unconditional setText would drop the undo history and move the caret even when the value
    // reads the same.
    if (t != text()) setText(t);
}


// A float holds integers exactly only up to 16777216, so 16777217 becomes 16777216.
void NumberField::setIntValue(int v) { setValue(static_cast<float>(v)); }

void NumberField::setEditorEnabled(bool on)
{
    FEditorEnabled = on;
    // A drop inserts text without a key press, so it has to be switched off separately.
    setAcceptDrops(on);
}

void NumberField::beep() const { QApplication::beep(); }

bool NumberField::acceptChar(QChar c) const
{
    const char16_t u = c.unicode();
    // Without this test the cast below would keep only the low byte: U+0131 (305) would turn into
    // 49, the digit 1.
    if (u > 255) return false; // single-byte characters only
    return grovanta::AcceptChar(static_cast<unsigned char>(u), FModel.DecimalSeparator, FEditorEnabled);
}

void NumberField::stepUp()
{
    if (isReadOnly()) {
        beep();
        return;
    }
    // Starts from the text as it stands, so a half-typed entry is parsed, stepped and reformatted
    // in one go. The limits are applied in setValue, not here.
    setValue(value() + FModel.Increment);
}

void NumberField::stepDown()
{
    if (isReadOnly()) {
        beep();
        return;
    }
    setValue(value() - FModel.Increment);
}

void NumberField::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Up) stepUp();
    if (e->key() == Qt::Key_Down) stepDown();
    // Handled ahead of the character loop, so that the control character a shortcut may carry as
    // its text is not put to acceptChar.
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)) {
        if (!editingAllowed()) {
            e->accept(); // ignored without a sound
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        beep(); // Enter is never part of a number
        e->accept();
        return;
    }
    // Delete produces no character: it keeps its ordinary effect.
    if (e->key() != Qt::Key_Delete) {
        // Backspace is put to acceptChar as character 8, so the same rule decides on it as on
        // typed characters.
        const QString t = e->key() == Qt::Key_Backspace ? QString(QChar(8)) : e->text();
        // One refused character refuses the whole event; keys without text pass straight through
        // to the line edit.
        for (QChar c : t) {
            if (!acceptChar(c)) {
                beep();
                e->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(e);
}

namespace {

// The focus comes back from the field's own context menu, or with its
// window: the user did not enter the field (nor leave it, going out).
bool SameVisit(Qt::FocusReason r) { return r == Qt::PopupFocusReason || r == Qt::ActiveWindowFocusReason; }

} // namespace

void NumberField::focusInEvent(QFocusEvent* e)
{
    // Both are read before the base class runs, because its handling of Tab selects everything and
    // moves the caret.
    const int caret = cursorPosition();
    const bool hadSelection = hasSelectedText();
    QLineEdit::focusInEvent(e);
    const Qt::FocusReason r = e->reason();
    if (SameVisit(r)) return; // the selection and the caret stay as they were
    // A mouse click is left out because it places the caret itself.
    if (FAutoSelect && r != Qt::MouseFocusReason) {
        selectAll();
    } else if (!FAutoSelect && !hadSelection && (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason)) {
        deselect(); // the line edit's own select-all on Tab
        setCursorPosition(caret);
    }
}

void NumberField::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Reads the text and writes it back clamped and formatted. Opening the context menu or
    // switching windows leaves a half-typed entry alone.
    if (!SameVisit(e->reason())) setValue(value());
}

int NumberField::minEditHeight() const
{
    const int hSys = QFontMetrics(QApplication::font()).height();
    const int hFont = QFontMetrics(font()).height();
    const int border = 1; // the height of a window border
    // The padding is a quarter of the smaller font height, so a large field font does not inflate
    // it. With 16 for both fonts the result is 16 + 4 + 4 + 2 = 26; with a field font of 32 it is
    // 42.
    return hFont + std::min(hSys, hFont) / 4 + 4 * border + 2;
}

void NumberField::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    if (FButton == nullptr) return;
    // Growing the field brings another resize event, and that one places the button, so this one
    // stops here.
    if (height() < minEditHeight()) {
        resize(width(), minEditHeight());
        return;
    }
    const int w = FButton->width();
    FButton->setGeometry(width() - w - 2, 2, w, height() - 4);
    updateEditRect();
}

void NumberField::updateEditRect()
{
    // Keeps the text clear of the button: a button 15 wide reserves 17 pixels.
    if (FButton != nullptr) setTextMargins(0, 0, FButton->width() + 2, 0);
}

QMenu* NumberField::contextMenu()
{
    // Made here rather than taken from the line edit: its actions carry no
    // names to find them by, and its Paste would bypass the refusal.
    auto* menu = new QMenu(this);
    auto add = [&](const QString& text, const QKeySequence& key, const char* name, bool enabled, auto&& act) {
        // The shortcut is only shown, in the menu's right-hand column after the tab; the keys
        // themselves are handled in keyPressEvent.
        const QString shortcut = key.isEmpty() ? QString() : '\t' + key.toString(QKeySequence::NativeText);
        QAction* a = menu->addAction(text + shortcut);
        a->setObjectName(name);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, act);
    };
    const bool selected = hasSelectedText(), writable = !isReadOnly(), editing = editingAllowed();
    const bool clip = QApplication::clipboard() != nullptr && !QApplication::clipboard()->text().isEmpty();
    add(tr("&Undo"), QKeySequence(QKeySequence::Undo), "edit-undo", writable && isUndoAvailable(), [this] { undo(); });
    add(tr("&Redo"), QKeySequence(QKeySequence::Redo), "edit-redo", writable && isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add(tr("Cu&t"), QKeySequence(QKeySequence::Cut), "edit-cut", editing && selected, [this] { cut(); });
    add(tr("&Copy"), QKeySequence(QKeySequence::Copy), "edit-copy", selected, [this] { copy(); });
    add(tr("&Paste"), QKeySequence(QKeySequence::Paste), "edit-paste", editing && clip, [this] { paste(); });
    add(tr("Delete"), QKeySequence(), "edit-delete", writable && selected, [this] { del(); });
    menu->addSeparator();
    add(tr("Select All"), QKeySequence(QKeySequence::SelectAll), "select-all",
        !text().isEmpty() && selectedText() != text(), [this] { selectAll(); });
    return menu;
}

void NumberField::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = contextMenu();
    // popup returns at once, so the menu cannot be deleted here and frees itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void NumberField::mouseReleaseEvent(QMouseEvent* e)
{
    // The middle button pastes the selection on X11.
    if (e->button() == Qt::MiddleButton && !editingAllowed()) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void NumberField::changeEvent(QEvent* e)
{
    QLineEdit::changeEvent(e);
    // Only grows the field; a smaller font leaves the height as it is.
    if (e->type() == QEvent::FontChange && height() < minEditHeight()) resize(width(), minEditHeight());
}

} // namespace grovanta
