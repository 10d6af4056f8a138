#pragma once
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QPointF>
#include <memory>
#include <vector>

#include "cam/Outline.h"
#include "cam/Relief.h"

namespace grovanta {

// The carved panel in 3D: the relief model as a lit surface on a slab of
// the stock's thickness, seen in perspective. Dragging orbits, the wheel
// zooms; the light comes from an azimuth (degrees in the panel's plane, 0
// from the right, 90 from the top) at an elevation above the panel, so it
// can graze the texture. While dragging a coarser grid is drawn.
class ReliefView3D : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT
public:
    explicit ReliefView3D(QWidget* parent = nullptr);
    ~ReliefView3D() override;

    // Whether this display can make an OpenGL context at all (offscreen
    // platforms cannot): asked before the view is made.
    static bool Available();

    // The relief (design units; 0 the panel's top, cuts below) on a slab of
    // `thickness`, in `colour`. `door`: a shaped door's outline, from the
    // map's first column and last row (design units, y up), the slab cut to
    // it; empty, the map's rectangle.
    void SetRelief(const HeightMap& map, double thickness, QColor colour, const Outline& door = {});
    void SetColour(QColor colour);
    void SetLight(double azimuth, double elevation);
    void ResetView();
    void Orbit(double yawDegrees, double pitchDegrees);
    // Milliseconds to draw one frame and finish it, the triangles of the fine
    // grid and the OpenGL renderer's name (for the timing tool).
    double TimeFrame();
    size_t Triangles() const { return (FMesh.Fine.size() + FMesh.Sides.size()) / 3; }
    QString Renderer();

signals:
    void Painted();
    void Resized();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void Upload();
    struct Mesh {
        std::vector<float> Vertices; // x y z nx ny nz
        std::vector<unsigned> Fine, Coarse, Sides;
    };
    Mesh FMesh;
    bool FDirty = false;
    std::unique_ptr<QOpenGLShaderProgram> FProgram;
    QOpenGLBuffer FVertices{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer FFine{QOpenGLBuffer::IndexBuffer}, FCoarse{QOpenGLBuffer::IndexBuffer}, FSides{QOpenGLBuffer::IndexBuffer};
    int FVertexCount = 0;
    QColor FColour{214, 170, 118};
    double FAzimuth = 90, FElevation = 15;
    double FYaw = 0, FPitch = -35, FDistance = 3.3;
    bool FDragging = false;
    QPointF FDragFrom;
};

} // namespace grovanta
