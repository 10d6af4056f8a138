#pragma once
#include <QColor>
#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QString>
#include <memory>

#include "app/ReliefScene.h"

class QPainter;

namespace grovanta {

// Where the scene is seen from and lit from. A turntable: the door turns
// about its vertical axis (yaw, degrees, positive turns its face to the
// right) and tilts towards the viewer (pitch, positive: seen from above),
// its up always up. The light comes from an azimuth in the panel's plane
// (0 from the right, 90 from the top) at an elevation above its face.
// Distance: from the door's middle, as a share of the distance that fits
// the door (seen face on) in the picture with a margin.
struct SceneView {
    double Yaw = 20, Pitch = 6, Distance = 1;
    double Azimuth = 90, Elevation = 15;
    bool Grey = false;
    bool operator==(const SceneView&) const = default;
};

// The views a click away, by name: "Hanging" (as it hangs on a wall, seen
// a little from one side), "Front" (face on), both under `from`'s light,
// and "Raking left" and "Raking top" (face on under a light that grazes it
// from the left or the top). The rest as `from`.
SceneView NamedView(const QString& name, SceneView from);
QStringList ViewNames();

// Draws a scene with OpenGL: the top shaded per pixel from the relief's
// texture (its normals, how open it is, the grain), a low key light with a
// fill from the viewer and the sky's light, and a tone curve that rolls
// highlights off instead of clipping them. Every call with the context that
// made its resources current.
class ReliefRenderer : protected QOpenGLFunctions {
public:
    ReliefRenderer() = default;
    ReliefRenderer(const ReliefRenderer&) = delete;
    ReliefRenderer& operator=(const ReliefRenderer&) = delete;
    ~ReliefRenderer(); // Release() first, with the context current

    void Initialize();
    void Release();
    void SetScene(std::shared_ptr<const ReliefScene> scene);
    const ReliefScene* Scene() const { return FScene.get(); }
    // Into the framebuffer bound now, `pixels` large. `tile`: the part of
    // the whole picture this draw covers (for pictures drawn in tiles).
    // `fine`: the texture filtered along a slanted view too (a still
    // frame's; slower).
    void Draw(const SceneView& view, QSize pixels, QColor background, const QRectF& tile = QRectF(0, 0, 1, 1),
              bool fine = true);
    // A picture of `size` (up to 4096 a side), drawn multisampled in tiles,
    // the slabs' names on it.
    QImage Picture(const SceneView& view, QSize size, QColor background);
    // The slabs' names where `view` shows their middles.
    void PaintLabels(QPainter& painter, const SceneView& view, QSize pixels) const;
    QMatrix4x4 Transform(const SceneView& view, QSize pixels) const;
    // The scene as the camera sees it (before the projection).
    QMatrix4x4 Camera(const SceneView& view, QSize pixels) const;
    size_t Triangles() const { return FScene ? FScene->Triangles.size() / 3 : 0; }

private:
    void Upload();
    std::shared_ptr<const ReliefScene> FScene;
    bool FDirty = false, FReady = false;
    std::unique_ptr<QOpenGLShaderProgram> FProgram;
    QOpenGLBuffer FVertices{QOpenGLBuffer::VertexBuffer}, FIndices{QOpenGLBuffer::IndexBuffer};
    std::unique_ptr<QOpenGLTexture> FTexture;
    int FIndexCount = 0;
};

// A picture of the scene without a window: its own OpenGL context on an
// offscreen surface. Null, with `error` said, where there is no OpenGL.
QImage RenderScene(std::shared_ptr<const ReliefScene> scene, const SceneView& view, QSize size, QColor background,
                   QString* error);

} // namespace grovanta
