#pragma once
// The window's look: its fonts, the two axis colours, group boxes with the
// title on the frame line, plain backgrounds.
#include <QColor>
#include <QFont>
#include <QGroupBox>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

namespace grovanta {

inline const QColor kAlongX(255, 255, 0); // yellow: quantities along X
inline const QColor kAlongY(0, 255, 0);   // green: quantities along Y

// Tahoma (or the nearest font here) at 11 pixels, the window's font.
QFont WindowFont(bool bold, int pixels = 11);

// A plain background colour under a widget (check boxes: behind the box and its text).
void SetBackground(QWidget* w, const QColor& c, QPalette::ColorRole role);

// A label sized to its text at (x, y).
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, bool regular = false);

// A group box drawn with its title on the frame line, so that the places of
// its contents (measured from the box's top) leave the title free.
class FramedGroupBox : public QGroupBox {
public:
    FramedGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace grovanta
