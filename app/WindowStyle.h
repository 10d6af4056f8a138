#pragma once
// The window's look: its fonts, the two axis colours, group boxes with the
// title on the frame line, plain backgrounds.
#include <QColor>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QString>

class QWidget;

namespace grovanta {

inline const QColor kAlongX(255, 255, 0); // yellow: quantities along X
inline const QColor kAlongY(0, 255, 0);   // green: quantities along Y

// Tahoma (or the nearest font here) at 11 pixels, the window's font.
QFont WindowFont(bool bold, int pixels = 11);

// A plain background colour under a widget (check boxes: behind the box and its text).
void SetBackground(QWidget* w, const QColor& c, QPalette::ColorRole role);

// A one-line label that shows as much of its text as its width allows,
// cut with an ellipsis (`elide`), the whole text in its tooltip. It asks
// for little room, so a long text never widens the window.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(Qt::TextElideMode elide, QWidget* parent);
    void SetText(const QString& text); // the text and its tooltip
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The text as painted now.
    QString Shown() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Qt::TextElideMode FElide;
};

// A group box drawn with its title on the frame line, so that the places of
// its contents (measured from the box's top) leave the title free.
class FramedGroupBox : public QGroupBox {
public:
    FramedGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace grovanta
