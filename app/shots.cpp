// Screenshots of the window for the documentation, and a timing of seed
// steps from the key press to the painted preview.
//   grovanta-shots DIR        writes DIR/window-controls.png, window-layer1.png and window-machining.png
//   grovanta-shots --timing   prints the median and maximum step time
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTextStream>
#include <algorithm>
#include <vector>

#include "TForm3.h"
#include "TKyFloatSpinEdit.h"
#include "TLayerView.h"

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
        form.Controls->setCurrentIndex(1);
        form.SeedCtl->setFocus();
        QApplication::processEvents();
        std::vector<double> ms;
        for (int i = 0; i < 60; ++i) {
            QElapsedTimer t;
            t.start();
            QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
            QApplication::sendEvent(form.SeedCtl, &up);
            // Every visible preview painted before the clock stops.
            form.Image1->repaint();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        out << "seed step to painted preview (defaults, 3 layers): median " << ms[ms.size() / 2] << " ms, max "
            << ms.back() << " ms over " << ms.size() << " steps\n";
        return 0;
    }

    const QString dir = args.size() > 1 ? args[1] : QStringLiteral(".");
    form.Controls->setCurrentIndex(0);
    form.WaveGenCtlClick();
    QApplication::processEvents();
    form.grab().save(dir + "/window-controls.png");
    form.Controls->setCurrentIndex(1);
    QApplication::processEvents();
    form.grab().save(dir + "/window-layer1.png");
    form.Controls->setCurrentWidget(form.MachiningPage);
    QApplication::processEvents();
    form.grab().save(dir + "/window-machining.png");
    out << "wrote " << dir << "/window-controls.png, window-layer1.png and window-machining.png\n";
    return 0;
}
