/*
 * Gives the window's widgets their fonts, backgrounds and custom painting. Backgrounds go through
 * the palette, except for check boxes, where an event filter fills the widget ahead of its own
 * painting. The label keeps its full text and cuts it afresh at each paint, so a resize needs no
 * extra step. The group box replaces the style's drawing entirely.
 */
#include "app/WindowStyle.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>

namespace grovanta {

namespace {

// Paints a plain background colour under a widget before the widget paints.
class BackgroundPainter : public QObject {
public:
    BackgroundPainter(const QColor& c, QObject* parent) : QObject(parent), FColour(c) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            auto* w = static_cast<QWidget*>(watched);
            // The temporary painter ends with this statement, before the widget opens its own on
            // the same surface.
            QPainter(w).fillRect(w->rect(), FColour);
        }
        // False passes the event on, so the widget still paints itself over the fill.
        return false;
    }

private:
    QColor FColour;
};

} // namespace

QFont WindowFont(bool bold, int pixels)
{
    QFont f;
    f.setFamilies({"Tahoma", "Liberation Sans", "Arial", "DejaVu Sans"});
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void SetBackground(QWidget* w, const QColor& c, QPalette::ColorRole role)
{
    if (qobject_cast<QCheckBox*>(w) != nullptr) { // the style colours only the box from the palette
        // The widget owns its filter, which is deleted with it.
        w->installEventFilter(new BackgroundPainter(c, w));
        return;
    }
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

ElidedLabel::ElidedLabel(Qt::TextElideMode elide, QWidget* parent) : QLabel(parent), FElide(elide)
{
    // Ignored makes a layout disregard the hinted width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::SetText(const QString& text)
{
    setText(text);
    setToolTip(text);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("M\u2026")), fontMetrics().height()};
}

QSize ElidedLabel::sizeHint() const { return minimumSizeHint(); }

QString ElidedLabel::Shown() const
{
    const QRect r = contentsRect();
    return fontMetrics().elidedText(text(), FElide, r.width());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, Shown());
}

void FramedGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    // The frame starts half a text height down: at height 14 its line is at y = 7, mid-title.
    const int top = fm.height() / 2;
    p.setPen(palette().color(QPalette::Mid));
    // An outline reaches one pixel past its rectangle's size, hence the -1: at width 100 this one
    // spans 0 to 99, the inner one 1 to 98.
    p.drawRect(QRect(0, top, width() - 1, height() - top - 1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(QRect(1, top + 1, width() - 3, height() - top - 3));
    const QRect text(8, 0, fm.horizontalAdvance(title()) + 2, fm.height());
    // Erases both frame lines behind the title, so it must follow them.
    p.fillRect(text, palette().window());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, title());
}

} // namespace grovanta
