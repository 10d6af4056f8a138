#include "app/FieldControls.h"

#include <QCheckBox>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QFile>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyleOptionFrame>

#include "NumberField/NumberField.h"
#include "app/DesignModel.h"
#include "app/WindowStyle.h"

namespace grovanta {

FieldControls::FieldControls(char sep, DesignModel& model, QObject* parent)
    : QObject(parent), FSeparator(sep), FModel(model), FStart(InitialEntries(sep))
{
}

void FieldControls::Written(const Field& f, QWidget* w)
{
    FModel.Edit(f, [&](Entries& e) {
        switch (f.Kind) {
        case FieldKind::Number: e.*(f.Entry) = static_cast<NumberField*>(w)->model(); break;
        case FieldKind::Switch:
        case FieldKind::Units: e.*(f.Flag) = static_cast<QCheckBox*>(w)->isChecked(); break;
        case FieldKind::Choice: f.SetChoice(e, static_cast<QComboBox*>(w)->currentIndex()); break;
        case FieldKind::Text: e.*(f.Text) = QFile::encodeName(static_cast<QLineEdit*>(w)->text()).toStdString(); break;
        }
    });
}

QWidget* FieldControls::Make(const char* key, QWidget* parent, int width, const QColor* colour, bool regular)
{
    const Field& f = *FindField(key);
    QWidget* w = nullptr;
    switch (f.Kind) {
    case FieldKind::Number: {
        const FloatEntry& start = FStart.*(f.Entry);
        auto* s = new NumberField(parent);
        s->setFormat(QString::fromStdString(start.FormatStr()));
        s->setMinimum(start.MinValue);
        s->setMaximum(start.MaxValue);
        s->setSingleStep(start.Increment);
        s->setText(QString::fromStdString(start.Text));
        if (regular) s->setFont(WindowFont(false));
        s->resize(width, 22);
        if (colour != nullptr) SetBackground(s, *colour, QPalette::Base);
        // Wide enough for every value of its range ("100.000" in a 57-pixel
        // field showed as "00.000"): grown to the right.
        int need = 0;
        for (float v : {s->minimum(), s->maximum()})
            need = std::max(need, s->fontMetrics().horizontalAdvance(QString::fromStdString(start.FormatValue(v))));
        if (const int room = TextRoom(s); room < need) s->resize(s->width() + need - room, s->height());
        s->setFixedSize(s->size());
        connect(s, &NumberField::valueChanged, this, [this, &f, s] { Written(f, s); });
        w = s;
        break;
    }
    case FieldKind::Switch:
    case FieldKind::Units: {
        auto* c = new QCheckBox(QString::fromLatin1(f.Label), parent);
        c->setChecked(f.StartInch != 0);
        if (colour != nullptr) SetBackground(c, *colour, QPalette::Window);
        connect(c, &QCheckBox::toggled, this, [this, &f, c] { Written(f, c); });
        w = c;
        break;
    }
    case FieldKind::Choice: {
        auto* c = new QComboBox(parent);
        for (int k = 0; k < f.ChoiceCount(); ++k) c->addItem(QString::fromLatin1(f.ChoiceLabel(k)));
        c->setCurrentIndex(int(f.StartInch));
        // The wheel changes a choice only once it has the focus; passing
        // over it, the wheel scrolls the page (a tool shape or a cut
        // direction must never change by the way).
        c->setFocusPolicy(Qt::StrongFocus);
        c->installEventFilter(this);
        connect(c, &QComboBox::currentIndexChanged, this, [this, &f, c] { Written(f, c); });
        w = c;
        break;
    }
    case FieldKind::Text: {
        auto* t = new QLineEdit(parent);
        t->setMinimumWidth(width);
        t->setText(QString::fromLatin1(f.StartText));
        connect(t, &QLineEdit::textChanged, this, [this, &f, t] { Written(f, t); });
        w = t;
        break;
    }
    }
    if (regular) w->setFont(WindowFont(false));
    w->setObjectName(QString::fromLatin1(f.Key));
    w->setToolTip(QString::fromStdString(FieldTooltip(f, false, FSeparator)));
    FControls.push_back({&f, w});
    return w;
}

QWidget* FieldControls::Find(std::string_view key) const
{
    for (const auto& [f, w] : FControls)
        if (key == f->Key) return w;
    return nullptr;
}

NumberField* FieldControls::Number(std::string_view key) const { return qobject_cast<NumberField*>(Find(key)); }
QCheckBox* FieldControls::Switch(std::string_view key) const { return qobject_cast<QCheckBox*>(Find(key)); }
QComboBox* FieldControls::Choice(std::string_view key) const { return qobject_cast<QComboBox*>(Find(key)); }
QLineEdit* FieldControls::Text(std::string_view key) const { return qobject_cast<QLineEdit*>(Find(key)); }

void FieldControls::Show(const Entries& e)
{
    if (QCheckBox* units = Switch("mm")) units->setChecked(e.Millimetres);
    {
        const QSignalBlocker quiet(Number("seed"));
        for (const auto& [f, w] : FControls)
            if (f->Kind == FieldKind::Number) {
                auto* s = static_cast<NumberField*>(w);
                const QString text = QString::fromStdString((e.*(f->Entry)).Text);
                if (s->text() != text) s->setText(text);
            }
    }
    for (const auto& [f, w] : FControls) switch (f->Kind) {
        case FieldKind::Switch: static_cast<QCheckBox*>(w)->setChecked(e.*(f->Flag)); break;
        case FieldKind::Choice: static_cast<QComboBox*>(w)->setCurrentIndex(f->ChoiceOf(e)); break;
        case FieldKind::Text: static_cast<QLineEdit*>(w)->setText(QFile::decodeName(QByteArray::fromStdString(e.*(f->Text)))); break;
        case FieldKind::Number:
        case FieldKind::Units: break;
        }
    FModel.Reset(e); // (the seed, shown in silence, and fields without a control)
}

void FieldControls::ConvertLengths(bool mm)
{
    // The model's conversion of each entry; the controls take the resulting
    // texts in the same order, each raising its own change event.
    const long double factor = UnitSwitchFactor(mm);
    for (const Field* f : LengthFields()) {
        NumberField* spin = Number(f->Key);
        if (spin == nullptr) continue;
        FloatEntry m = spin->model();
        ScaleSpinValue(m, factor);
        const QString text = QString::fromStdString(m.Text);
        if (text != spin->text()) spin->setText(text);
        spin->setToolTip(QString::fromStdString(FieldTooltip(*f, mm, FSeparator)));
    }
}

int FieldControls::TextRoom(const QLineEdit* edit)
{
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    panel.features = QStyleOptionFrame::None;
    const QRect r = edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit);
    const QMargins m = edit->textMargins();
    return r.width() - m.left() - m.right() - 4; // the edit keeps 2 pixels clear on each side
}

bool FieldControls::eventFilter(QObject* watched, QEvent* e)
{
    auto* choice = qobject_cast<QComboBox*>(watched);
    if (e->type() != QEvent::Wheel || choice == nullptr || choice->hasFocus()) return QObject::eventFilter(watched, e);
    for (QWidget* up = choice->parentWidget(); up != nullptr; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
            QCoreApplication::sendEvent(area->verticalScrollBar(), e);
            break;
        }
    return true;
}

} // namespace grovanta
