#pragma once
#include <QOpenGLWidget>
#include <QPointF>
#include <QTimer>

class QOpenGLFramebufferObject;
#include <memory>

#include "app/ReliefRenderer.h"

namespace grovanta {

// The carved panel in 3D: the scene of its relief, seen in perspective on
// a turntable. Dragging left and right turns it about its vertical axis,
// up and down tilts it (its up stays up); the wheel brings it nearer. The
// light comes from an azimuth in the panel's plane at an elevation above
// it, so it can graze the texture. A still frame is drawn multisampled
// and finely filtered; while the user turns it or moves the light, frames
// are drawn plainly, in a third of the time, and the still one follows.
class ReliefView3D : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit ReliefView3D(QWidget* parent = nullptr);
    ~ReliefView3D() override;

    // Whether this display can make an OpenGL context at all (offscreen
    // platforms cannot): asked before the view is made.
    static bool Available();

    // The scene to show (null: nothing).
    void SetScene(std::shared_ptr<const ReliefScene> scene);
    std::shared_ptr<const ReliefScene> Scene() const { return FScene; }
    void SetGrey(bool grey);
    void SetLight(double azimuth, double elevation);
    // The camera and the light of a named view (see NamedView).
    void SetView(const SceneView& view);
    const SceneView& View() const { return FView; }
    void Orbit(double yawDegrees, double pitchDegrees);
    // While on, frames are drawn plainly (the user turns the view or moves
    // the light); off, the still frame is drawn.
    void SetTurning(bool on);
    bool Turning() const { return FTurning; }
    // A picture of the view as it is at `size` (up to 4096 a side).
    QImage Picture(QSize size);
    // Milliseconds to draw one frame and finish it, and the OpenGL
    // renderer's name (for the timing tool).
    double TimeFrame();
    size_t Triangles() const { return FScene ? FScene->Triangles.size() / 3 : 0; }
    QString Renderer();

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    ReliefRenderer FRenderer;
    std::unique_ptr<QOpenGLFramebufferObject> FStill; // multisampled, the view's size
    QTimer* FWheelEnds;
    bool FTurning = false;
    std::shared_ptr<const ReliefScene> FScene;
    SceneView FView;
    bool FDragging = false;
    QPointF FDragFrom;
};

} // namespace grovanta
