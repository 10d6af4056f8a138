// Screenshots of the window for the documentation, and timings of the
// window's answers.
//   grovanta-shots DIR        writes DIR/window-controls.png, window-layer1.png, window-zoomed.png,
//                             window-all-layers.png, window-seeds.png and window-machining.png
//   grovanta-shots --timing   prints the seed step, gallery and large-draw responsiveness timings
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "Raster.h"
#include "TForm3.h"
#include "TKyFloatSpinEdit.h"
#include "TLayerView.h"

namespace {

QString Stats(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return QString("median %1 ms, max %2 ms over %3").arg(ms[ms.size() / 2], 0, 'f', 1).arg(ms.back(), 0, 'f', 1).arg(ms.size());
}

void SeedUp(TForm3& form)
{
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(form.SeedCtl, &up);
}

// Milliseconds from a seed step to `painted` repainted once `wait` returns;
// each step starts from a finished draw.
template <class Wait> std::vector<double> TimeSeedSteps(TForm3& form, int steps, Wait wait, QWidget* painted)
{
    std::vector<double> ms;
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer t;
        t.start();
        SeedUp(form);
        wait();
        painted->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
        form.WaitForDraw();
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Grovanta");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    const QStringList args = QApplication::arguments();
    TForm3 form(QStringList{args.value(0)});
    form.show();
    QApplication::processEvents();
    QTextStream out(stdout);

    if (args.contains("--timing")) {
        const QString only = args.value(args.indexOf("--timing") + 1); // seed, gallery or large; all when none
        // A seed step: the key press, the draw on its worker, the preview painted.
        if (only.isEmpty() || only == "seed") {
            form.Controls->setCurrentIndex(1);
            form.SeedCtl->setFocus();
            QApplication::processEvents();
            const auto step = TimeSeedSteps(form, 60, [&] { form.WaitForDraw(); }, form.Image1);
            out << "seed step to painted preview (defaults, 3 layers): " << Stats(step) << " steps\n";
        }
        // The gallery: 16 thumbnails after a seed change, painted.
        if (only.isEmpty() || only == "gallery") {
            form.Controls->setCurrentWidget(form.SeedsPage);
            form.WaitForGallery();
            const auto gallery = TimeSeedSteps(form, 20, [&] { form.WaitForGallery(); }, form.SeedsPage);
            out << "16 gallery thumbnails after a seed step, painted: " << Stats(gallery) << " steps\n";
        }
        if (!only.isEmpty() && only != "large") return 0;
        // During a large draw: how long a tab switch waits for the window.
        form.Controls->setCurrentIndex(0);
        form.UseMMCtl->setChecked(true);
        form.PanelXCtl->SetValue(3000);
        form.PanelYCtl->SetValue(3000);
        form.LR_BorderCtl->SetValue(1000);
        form.TB_BorderCtl->SetValue(1000);
        form.GrooveSetsCtl->SetValue(200);
        QElapsedTimer whole;
        whole.start();
        form.WaveGenCtlClick();
        std::vector<double> answer;
        for (int i = 0; form.DrawRunning() && i < 400; ++i) {
            QThread::msleep(20);
            QElapsedTimer t;
            t.start();
            form.Controls->setCurrentIndex(1 + i % 4);
            QApplication::processEvents();
            answer.push_back(t.nsecsElapsed() / 1e6);
        }
        form.WaitForDraw();
        out << "tab switch during a large draw (" << whole.elapsed() << " ms, mm 3000 x 3000, borders 1000, 200 sets): "
            << Stats(answer) << " switches\n";
        return 0;
    }

    const QString dir = args.size() > 1 ? args[1] : QStringLiteral(".");
    auto shot = [&](const QString& name) {
        QApplication::processEvents();
        form.grab().save(dir + "/" + name);
    };
    form.Controls->setCurrentIndex(0);
    form.WaveGenCtlClick();
    form.WaitForDraw();
    shot("window-controls.png");
    form.Controls->setCurrentIndex(1);
    shot("window-layer1.png");
    // Zoomed in to 4 screen pixels a raster pixel on a groove's edge in the
    // middle of the first layer: crisp pixels.
    {
        const Raster& r = form.CurrentDrawing().Image[0];
        const int x = r.Width() / 2;
        int y = r.Height() / 3;
        while (y + 1 < r.Height() && r.Pixel(x, y) == r.Pixel(x, y + 1)) ++y;
        TLayerView* v = form.Image1;
        const QPointF at((x - v->Origin().x()) * v->Zoom(), (y - v->Origin().y()) * v->Zoom());
        v->ZoomAbout(4 / v->Zoom(), at);
        v->PanBy(QPointF(v->width() / 2.0, v->height() / 2.0) - at);
    }
    shot("window-zoomed.png");
    form.Image1->FitPage();
    form.Controls->setCurrentWidget(form.AllLayersPage);
    shot("window-all-layers.png");
    form.Controls->setCurrentWidget(form.SeedsPage);
    form.WaitForGallery();
    shot("window-seeds.png");
    form.Controls->setCurrentWidget(form.MachiningPage);
    shot("window-machining.png");
    out << "wrote " << dir << "/window-controls.png, window-layer1.png, window-zoomed.png, window-all-layers.png, "
        << "window-seeds.png and window-machining.png\n";
    return 0;
}
