#include "app/ReliefView3D.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace grovanta {

ReliefView3D::ReliefView3D(QWidget* parent) : QOpenGLWidget(parent)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    setFormat(format);
    // The wheel has no release: its turn ends when it rests.
    FWheelEnds = new QTimer(this);
    FWheelEnds->setSingleShot(true);
    FWheelEnds->setInterval(200);
    connect(FWheelEnds, &QTimer::timeout, this, [this] { SetTurning(false); });
    setMinimumSize(200, 150);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip("Drag left and right: turn the door. Up and down: tilt it. Wheel: nearer or farther. The light's "
               "direction and height are beside the view.");
}

ReliefView3D::~ReliefView3D()
{
    if (context() == nullptr) return;
    makeCurrent();
    FStill.reset();
    FRenderer.Release();
    doneCurrent();
}

bool ReliefView3D::Available()
{
    // Platforms without windows of their own may make contexts but draw no
    // OpenGL widget.
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return false;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return false;
    context.doneCurrent();
    return true;
}

void ReliefView3D::SetScene(std::shared_ptr<const ReliefScene> scene)
{
    FScene = std::move(scene);
    FRenderer.SetScene(FScene);
    update();
}

void ReliefView3D::SetGrey(bool grey)
{
    FView.Grey = grey;
    update();
}

void ReliefView3D::SetLight(double azimuth, double elevation)
{
    FView.Azimuth = azimuth;
    FView.Elevation = elevation;
    update();
}

void ReliefView3D::SetView(const SceneView& view)
{
    const bool grey = FView.Grey;
    FView = view;
    FView.Grey = grey;
    update();
}

void ReliefView3D::Orbit(double yaw, double pitch)
{
    FView.Yaw = std::remainder(FView.Yaw + yaw, 360.0);
    FView.Pitch = std::clamp(FView.Pitch + pitch, -80.0, 80.0);
    update();
}

void ReliefView3D::SetTurning(bool on)
{
    if (on == FTurning) return;
    FTurning = on;
    update();
}

void ReliefView3D::initializeGL() { FRenderer.Initialize(); }

void ReliefView3D::paintGL()
{
    const QSize pixels = size() * devicePixelRatio();
    const QColor back = palette().color(QPalette::Window);
    if (FTurning) {
        FRenderer.Draw(FView, pixels, back, QRectF(0, 0, 1, 1), false);
    } else {
        if (!FStill || FStill->size() != pixels) {
            QOpenGLFramebufferObjectFormat msaa;
            msaa.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
            msaa.setSamples(4);
            FStill = std::make_unique<QOpenGLFramebufferObject>(pixels, msaa);
        }
        FStill->bind();
        FRenderer.Draw(FView, pixels, back);
        FStill->release();
        QOpenGLFramebufferObject::blitFramebuffer(nullptr, FStill.get());
        context()->functions()->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    }
    if (FScene && !FScene->Labels.empty()) {
        QPainter painter(this);
        FRenderer.PaintLabels(painter, FView, size());
    }
}

QImage ReliefView3D::Picture(QSize size)
{
    makeCurrent();
    const QImage picture = FRenderer.Picture(FView, size, palette().color(QPalette::Window));
    doneCurrent();
    return picture;
}

double ReliefView3D::TimeFrame()
{
    makeCurrent();
    QElapsedTimer t;
    t.start();
    paintGL();
    context()->functions()->glFinish();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    doneCurrent();
    return ms;
}

QString ReliefView3D::Renderer()
{
    makeCurrent();
    const auto* name = reinterpret_cast<const char*>(context()->functions()->glGetString(GL_RENDERER));
    const QString r = name != nullptr ? QString::fromLatin1(name) : QString();
    doneCurrent();
    return r;
}

void ReliefView3D::mousePressEvent(QMouseEvent* e)
{
    FDragging = e->button() == Qt::LeftButton;
    FDragFrom = e->position();
    if (FDragging) SetTurning(true);
}

void ReliefView3D::mouseMoveEvent(QMouseEvent* e)
{
    if (!FDragging) return;
    const QPointF d = e->position() - FDragFrom;
    FDragFrom = e->position();
    Orbit(d.x() * 0.4, d.y() * 0.4);
}

void ReliefView3D::mouseReleaseEvent(QMouseEvent*)
{
    FDragging = false;
    SetTurning(false);
}

void ReliefView3D::wheelEvent(QWheelEvent* e)
{
    FView.Distance = std::clamp(FView.Distance * std::pow(0.9, e->angleDelta().y() / 120.0), 0.05, 3.0);
    SetTurning(true);
    FWheelEnds->start();
    update();
}

} // namespace grovanta
