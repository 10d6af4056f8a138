// Screenshots of the window for the documentation, and timings of the
// window's answers.
//   grovanta-shots DIR        writes DIR/window-*.png at the start size, at 1600 x 1000 and at the
//                             smallest size, and seeds-neighbours.png (four seeds whole and in detail)
//   grovanta-shots --timing   prints the seed step, carved page, gallery, 3D frame, proof sheet and
//                             large-draw responsiveness timings
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "engine/Raster.h"
#include "app/MainWindow.h"
#include "NumberField/NumberField.h"
#include "app/LayerView.h"
#include "app/CarvedPage.h"
#include "app/ReliefView3D.h"
#include "app/Pictures.h"
#include <QOpenGLContext>
#include <QOpenGLFunctions>

using namespace grovanta;

namespace {

QString Stats(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return QString("median %1 ms, max %2 ms over %3").arg(ms[ms.size() / 2], 0, 'f', 1).arg(ms.back(), 0, 'f', 1).arg(ms.size());
}

void SeedUp(MainWindow& form)
{
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(form.findChild<NumberField*>("seed"), &up);
}

// Milliseconds from `change` to `painted` repainted once `wait` returns;
// each step starts from a finished draw.
template <class Change, class Wait>
std::vector<double> TimeSteps(MainWindow& form, int steps, Change change, Wait wait, QWidget* painted)
{
    std::vector<double> ms;
    for (int i = 0; i < steps; ++i) {
        QElapsedTimer t;
        t.start();
        change(i);
        wait();
        painted->repaint();
        ms.push_back(t.nsecsElapsed() / 1e6);
        form.WaitForDraw();
    }
    return ms;
}

template <class T = QWidget> T* Named(MainWindow& form, const char* name) { return form.findChild<T*>(name); }

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Grovanta");
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // The pictures of a first run: none of the user's kept settings (size,
    // page, recent designs, folders).
    const QTemporaryDir settings;
    for (const QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(f, QSettings::UserScope, settings.path());
    const QStringList args = QApplication::arguments();
    MainWindow form(QStringList{args.value(0)});
    form.show();
    QApplication::processEvents();
    QTextStream out(stdout);

    if (args.contains("--timing")) {
        const QString only = args.value(args.indexOf("--timing") + 1); // seed, carved, gallery, 3d, proof or large; all when none
        // A seed step: the key press, the draw on its worker, the preview painted.
        if (only.isEmpty() || only == "seed") {
            Named<QTabWidget>(form, "pages")->setCurrentIndex(1);
            Named<NumberField>(form, "seed")->setFocus();
            QApplication::processEvents();
            const auto step = TimeSteps(form, 60, [&](int) { SeedUp(form); }, [&] { form.WaitForDraw(); },
                                        Named<LayerView>(form, "view-layer-1"));
            out << "seed step to painted preview (defaults, 3 layers): " << Stats(step) << " steps\n";
            // A field's change as the window draws it once the typing pauses
            // (the pause itself not counted): the panel width 24 and 25 in turn.
            const auto field = TimeSteps(
                form, 40,
                [&](int i) {
                    Named<NumberField>(form, "panel-width")->setValue(i % 2 == 0 ? 25.0f : 24.0f);
                    form.Redraw();
                },
                [&] { form.WaitForDraw(); }, Named<LayerView>(form, "view-layer-1"));
            out << "field change to painted layer page (start design): " << Stats(field) << " changes\n";
        }
        // The carved page: a seed step to the layer page and then the carved
        // picture painted.
        if (only.isEmpty() || only == "carved") {
            Named<QTabWidget>(form, "pages")->setCurrentWidget(Named(form, "carved"));
            Named<NumberField>(form, "seed")->setFocus();
            form.WaitForCarved();
            const auto carved = TimeSteps(
                form, 40, [&](int) { SeedUp(form); },
                [&] {
                    form.WaitForDraw();
                    form.WaitForCarved();
                },
                Named<LayerView>(form, "view-carved"));
            out << "seed step to painted carved page (defaults, fitted): " << Stats(carved) << " steps\n";
            const auto field = TimeSteps(
                form, 40,
                [&](int i) {
                    Named<NumberField>(form, "panel-width")->setValue(i % 2 == 0 ? 25.0f : 24.0f);
                    form.Redraw();
                },
                [&] {
                    form.WaitForDraw();
                    form.WaitForCarved();
                },
                Named<LayerView>(form, "view-carved"));
            out << "field change to painted carved page (start design, fitted): " << Stats(field) << " changes\n";
        }
        // The gallery: 16 thumbnails after a seed change, painted.
        if (only.isEmpty() || only == "gallery") {
            Named<QTabWidget>(form, "pages")->setCurrentWidget(Named(form, "seeds"));
            // A window that holds 4 x 4 thumbnails of the slider's first size.
            for (int width = 600; width < 1400; width += 10) {
                form.resize(width, 960);
                QApplication::processEvents();
                int shown = 0;
                for (QToolButton* b : form.findChildren<QToolButton*>())
                    shown += b->objectName().startsWith("seed-thumbnail-") && !b->isHidden();
                if (shown >= 16) break;
            }
            form.WaitForGallery();
            // A page of 16 new seeds, made and painted.
            const auto gallery = TimeSteps(
                form, 20,
                [&](int i) { Named<QPushButton>(form, i % 2 == 0 ? "seeds-next" : "seeds-previous")->click(); },
                [&] { form.WaitForGallery(); }, Named(form, "seeds"));
            int shown = 0;
            QSize icon;
            for (QToolButton* b : form.findChildren<QToolButton*>())
                if (b->objectName().startsWith("seed-thumbnail-") && !b->isHidden()) {
                    ++shown;
                    icon = b->iconSize();
                }
            out << shown << " gallery thumbnails of " << icon.width() << " x " << icon.height()
                << " (a page of seeds), painted: " << Stats(gallery) << " pages\n";
            form.resize(624, 771);
        }
        // A frame of the 3D view at 1920 x 1080 (where the display has OpenGL).
        if (only.isEmpty() || only == "3d") {
            Named<QTabWidget>(form, "pages")->setCurrentWidget(Named(form, "carved"));
            auto* page = Named<CarvedPage>(form, "carved");
            form.Redraw();
            form.WaitForDraw();
            page->Show3D(true);
            form.WaitForCarved();
            if (ReliefView3D* v = page->View3D()) {
                form.resize(form.width() + 1920 - v->width(), form.height() + 1080 - v->height());
                QApplication::processEvents();
                v->grabFramebuffer(); // (a view of a new size asks for a mesh of its size)
                form.WaitForCarved();
                v->grabFramebuffer(); // the mesh on the card
                // Turning (the user drags: plain frames), then still
                // (multisampled, finely filtered).
                std::vector<double> frames, still, grabbed;
                v->SetTurning(true);
                for (int i = 0; i < 30; ++i) {
                    v->Orbit(1, 0);
                    frames.push_back(v->TimeFrame());
                }
                v->SetTurning(false);
                for (int i = 0; i < 30; ++i) {
                    v->Orbit(1, 0);
                    still.push_back(v->TimeFrame());
                    QElapsedTimer t;
                    t.start();
                    v->grabFramebuffer();
                    grabbed.push_back(double(t.nsecsElapsed()) / 1e6);
                }
                out << "3D frame of the start design (" << v->width() << " x " << v->height() << ", "
                    << v->Triangles() << " triangles, " << v->Renderer() << "): while turning, drawn and finished "
                    << Stats(frames) << " frames; still (multisampled), drawn and finished " << Stats(still)
                    << " frames, drawn and read back " << Stats(grabbed) << " frames\n";
            } else {
                out << "3D frame: no OpenGL on this display\n";
            }
            page->Show3D(false);
            form.resize(624, 771);
        }
        // A proof sheet of 16 seeds of the start design, written whole.
        if (only.isEmpty() || only == "proof") {
            const QTemporaryDir sheets;
            std::vector<double> ms;
            std::vector<int> seeds(16);
            for (int k = 0; k < 16; ++k) seeds[size_t(k)] = 200 + k;
            for (int i = 0; i < 5; ++i) {
                QElapsedTimer t;
                t.start();
                const Status written = WriteProofSheet((sheets.path() + "/proof.pdf").toStdString(),
                                                       form.CurrentEntries(), "the start design", seeds);
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
                if (!written) out << "proof sheet not written: " << QString::fromStdString(written.Error()) << "\n";
            }
            out << "proof sheet of 16 seeds (start design, 5 pages): " << Stats(ms) << " sheets\n";
        }
        if (!only.isEmpty() && only != "large") return 0;
        // During a large draw: how long a tab switch waits for the window.
        Named<QTabWidget>(form, "pages")->setCurrentIndex(0);
        Named<QCheckBox>(form, "mm")->setChecked(true);
        Named<NumberField>(form, "panel-width")->setValue(3000);
        Named<NumberField>(form, "panel-height")->setValue(3000);
        Named<NumberField>(form, "border-x")->setValue(1000);
        Named<NumberField>(form, "border-y")->setValue(1000);
        Named<NumberField>(form, "groove-sets")->setValue(200);
        QElapsedTimer whole;
        whole.start();
        form.Redraw();
        std::vector<double> answer;
        for (int i = 0; form.DrawRunning() && i < 400; ++i) {
            QThread::msleep(20);
            QElapsedTimer t;
            t.start();
            Named<QTabWidget>(form, "pages")->setCurrentIndex(1 + i % 4);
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
    Named<QTabWidget>(form, "pages")->setCurrentIndex(0);
    form.Redraw();
    form.WaitForDraw();
    shot("window-controls.png");
    Named<QTabWidget>(form, "pages")->setCurrentIndex(1);
    shot("window-layer1.png");
    // Zoomed in to 4 screen pixels a raster pixel on a groove's edge in the
    // middle of the first layer: crisp pixels.
    {
        const Raster& r = form.ShownDrawing()->Image[0];
        const int x = r.Width() / 2;
        int y = r.Height() / 3;
        while (y + 1 < r.Height() && r.Pixel(x, y) == r.Pixel(x, y + 1)) ++y;
        LayerView* v = Named<LayerView>(form, "view-layer-1");
        const QPointF at((x - v->Origin().x()) * v->Zoom(), (y - v->Origin().y()) * v->Zoom());
        v->ZoomAbout(4 / v->Zoom(), at);
        v->PanBy(QPointF(v->width() / 2.0, v->height() / 2.0) - at);
    }
    shot("window-zoomed.png");
    Named<LayerView>(form, "view-layer-1")->FitPage();
    Named<QTabWidget>(form, "pages")->setCurrentWidget(Named(form, "all-layers"));
    shot("window-all-layers.png");
    Named<QTabWidget>(form, "pages")->setCurrentWidget(Named(form, "carved"));
    form.WaitForCarved();
    shot("window-carved.png");
    Named<QTabWidget>(form, "pages")->setCurrentWidget(Named(form, "seeds"));
    form.WaitForGallery();
    shot("window-seeds.png");
    Named<QTabWidget>(form, "pages")->setCurrentWidget(Named(form, "machining"));
    form.WaitForCarved();
    shot("window-machining.png");
    // A large window: the pages take its room; the gallery grows with it,
    // its detail switch shows each panel's middle 1:1.
    form.resize(1600, 1000);
    Named<QTabWidget>(form, "pages")->setCurrentIndex(0);
    shot("window-wide-controls.png");
    Named<QTabWidget>(form, "pages")->setCurrentWidget(Named(form, "machining"));
    shot("window-wide-machining.png");
    Named<QTabWidget>(form, "pages")->setCurrentWidget(Named(form, "seeds"));
    QApplication::processEvents();
    form.WaitForGallery();
    shot("window-wide-seeds.png");
    // Four neighbouring seeds, the current one first: whole, then in detail.
    QImage neighbours;
    {
        std::vector<QPixmap> whole, detail;
        // Each cell cut to its thumbnail and caption.
        auto grab = [&](std::vector<QPixmap>& into) {
            // The thumbnails of seeds 200 to 203, wherever the page has them.
            for (int seed = 200; seed < 204; ++seed) {
                QToolButton* b = nullptr;
                for (QToolButton* t : form.findChildren<QToolButton*>())
                    if (t->objectName().startsWith("seed-thumbnail-") && !t->isHidden() && t->property("seed").toInt() == seed)
                        b = t;
                if (b == nullptr) continue;
                const int w = std::min(b->width(), b->icon().actualSize(b->iconSize()).width() + 12);
                into.push_back(b->grab(QRect((b->width() - w) / 2, 0, w, b->height())));
            }
        };
        grab(whole);
        Named<QCheckBox>(form, "seeds-detail")->setChecked(true);
        form.WaitForGallery();
        QApplication::processEvents();
        shot("window-seeds-detail.png");
        grab(detail);
        const int shown = int(std::min(whole.size(), detail.size()));
        const QSize cell = shown > 0 ? whole[0].size() : QSize(1, 1);
        neighbours = QImage(cell.width() * std::max(1, shown), cell.height() * 2, QImage::Format_RGB32);
        neighbours.fill(form.palette().color(QPalette::Window));
        QPainter p(&neighbours);
        for (int k = 0; k < shown; ++k) {
            p.drawPixmap(k * cell.width(), 0, whole[size_t(k)]);
            p.drawPixmap(k * cell.width(), cell.height(), detail[size_t(k)]);
        }
    }
    neighbours.save(dir + "/seeds-neighbours.png");
    Named<QCheckBox>(form, "seeds-detail")->setChecked(false);
    // The 3D view under a grazing light from the top, as the panel hangs.
    if (auto* page = Named<CarvedPage>(form, "carved")) {
        form.resize(1240, 900);
        Named<QTabWidget>(form, "pages")->setCurrentWidget(page);
        page->Show3D(true);
        page->SetLight(90, 12);
        form.WaitForCarved();
        if (page->View3D() != nullptr) shot("window-3d.png");
        page->Show3D(false);
    }
    // The smallest window still shows the carved panel.
    form.resize(form.minimumSize());
    Named<QTabWidget>(form, "pages")->setCurrentWidget(Named(form, "carved"));
    QApplication::processEvents();
    form.WaitForCarved();
    shot("window-smallest-carved.png");
    // The Layout page: three doors side by side, the front carved below.
    form.resize(900, 900);
    Named<QCheckBox>(form, "mm")->setChecked(true);
    Named<NumberField>(form, "panel-width")->setValue(450);
    Named<NumberField>(form, "panel-height")->setValue(700);
    for (int k = 0; k < 3; ++k) Named<QPushButton>(form, "layout-add")->click();
    form.Redraw();
    form.WaitForDraw();
    Named<QTabWidget>(form, "pages")->setCurrentWidget(Named(form, "layout"));
    QApplication::processEvents();
    form.WaitForCarved();
    shot("window-layout.png");
    out << "wrote " << dir << "/window-controls.png, window-layer1.png, window-zoomed.png, window-all-layers.png, "
        << "window-carved.png, window-seeds.png, window-machining.png, window-wide-controls.png, "
        << "window-wide-machining.png, window-wide-seeds.png, window-seeds-detail.png, seeds-neighbours.png, "
        << "window-3d.png (with OpenGL), window-smallest-carved.png and window-layout.png\n";
    return 0;
}
