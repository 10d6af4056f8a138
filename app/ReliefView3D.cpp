#include "app/ReliefView3D.h"

#include "base/ExtMath.h"
#include "cam/ReliefSolid.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace grovanta {

namespace {

const char* const kVertexShader = R"(
attribute vec3 position;
attribute vec3 normal;
uniform mat4 mvp;
varying vec3 lit;
void main()
{
    lit = normal;
    gl_Position = mvp * vec4(position, 1.0);
}
)";

// Lambert's law with a little ambient light; a flat top under the light at
// any height shows about the material's own colour, so that a grazing
// light darkens only what faces away from it.
const char* const kFragmentShader = R"(
varying vec3 lit;
uniform vec3 light;
uniform vec3 colour;
void main()
{
    float facing = max(dot(normalize(lit), light), 0.0) / max(light.z, 0.2);
    gl_FragColor = vec4(min(colour * (0.2 + 0.8 * 0.9 * facing), vec3(1.0)), 1.0);
}
)";

} // namespace

ReliefView3D::ReliefView3D(QWidget* parent) : QOpenGLWidget(parent)
{
    setMinimumSize(200, 150);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip("Drag: turn the panel. Wheel: nearer or farther. The light's direction and height are beside the "
               "view.");
}

ReliefView3D::~ReliefView3D()
{
    if (context() == nullptr) return;
    makeCurrent();
    FVertices.destroy();
    FFine.destroy();
    FCoarse.destroy();
    FSides.destroy();
    FProgram.reset();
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

void ReliefView3D::SetRelief(const HeightMap& map, double thickness, QColor colour, const Outline& door)
{
    FColour = colour;
    Mesh m;
    const int w = map.Width, h = map.Height;
    if (w < 2 || h < 2) {
        FMesh = Mesh{};
        FDirty = true;
        update();
        return;
    }
    // Centred on the origin, the longer side 2 long, the depth to the same scale.
    const double ppu = map.PixelsPerUnit;
    const double scale = 2.0 / (std::max(w, h) / ppu);
    const float x0 = float(-(w - 1) / 2.0 / ppu * scale), y0 = float((h - 1) / 2.0 / ppu * scale);
    const float step = float(scale / ppu);
    auto z = [&](int c, int r) { return map.At(std::clamp(c, 0, w - 1), std::clamp(r, 0, h - 1)); };
    m.Vertices.reserve(size_t(w) * size_t(h) * 6);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Slopes in design units by central differences; rows run down the panel.
            const double gx = (z(c + 1, r) - z(c - 1, r)) * ppu / 2, gy = (z(c, r - 1) - z(c, r + 1)) * ppu / 2;
            const double n = std::sqrt(gx * gx + gy * gy + 1);
            for (double v : {double(x0 + c * step), double(y0 - r * step), z(c, r) * scale, -gx / n, -gy / n, 1 / n})
                m.Vertices.push_back(float(v));
        }
    auto cells = [&](std::vector<unsigned>& out, int stride) {
        for (int r = 0; r < h - 1; r += stride)
            for (int c = 0; c < w - 1; c += stride) {
                const int r1 = std::min(r + stride, h - 1), c1 = std::min(c + stride, w - 1);
                const unsigned a = unsigned(r * w + c), b = unsigned(r * w + c1), d = unsigned(r1 * w + c),
                               e = unsigned(r1 * w + c1);
                for (unsigned i : {a, d, b, b, d, e}) out.push_back(i);
            }
    };
    if (!door.empty()) {
        // A shaped door: the solid the STL file holds, its top lit as the
        // grid's (the normals of its nearest sample), its sides and bottom
        // flat; while turning, the same.
        auto add = [&m](float x, float y, float zz, float nx, float ny, float nz) {
            for (float v : {x, y, zz, nx, ny, nz}) m.Vertices.push_back(v);
            return unsigned(m.Vertices.size() / 6 - 1);
        };
        const ReliefSolid solid(map, (map.Left + 0.5) / ppu, map.PageHeight - (map.Top + h - 0.5) / ppu, (w - 1) / ppu,
                                (h - 1) / ppu, thickness, map.kTolerancePixels / ppu, door);
        solid.Facets([&](const SolidFacet& f) {
            const bool top = f.Normal.Z > 0.01f;
            for (const SolidPoint& v : {f.A, f.B, f.C}) {
                const float x = x0 + v.X * float(scale), y = -y0 + v.Y * float(scale), zz = float((v.Z - thickness) * scale);
                if (!top) {
                    m.Sides.push_back(add(x, y, zz, f.Normal.X, f.Normal.Y, f.Normal.Z));
                    continue;
                }
                const int c = std::clamp(int(std::lround(v.X * ppu)), 0, w - 1);
                const int r = std::clamp(h - 1 - int(std::lround(v.Y * ppu)), 0, h - 1);
                m.Fine.push_back(unsigned(size_t(r) * size_t(w) + size_t(c)));
                if (std::fabs(m.Vertices[m.Fine.back() * 6] - x) > step / 2 ||
                    std::fabs(m.Vertices[m.Fine.back() * 6 + 1] - y) > step / 2)
                    m.Fine.back() = add(x, y, zz, 0, 0, 1); // (a corner on the outline)
            }
        });
        m.Coarse = m.Fine;
        FMesh = std::move(m);
        FDirty = true;
        update();
        return;
    }
    cells(m.Fine, 1);
    cells(m.Coarse, std::max(2, std::max(w, h) / 128));
    // The slab's four sides: the top's edge down to the stock's bottom, each
    // side with its own outward normal.
    const float bottom = float(-thickness * scale);
    auto side = [&](int c0, int r0, int dc, int dr, int n, float nx, float ny) {
        const unsigned first = unsigned(m.Vertices.size() / 6);
        for (int k = 0; k < n; ++k) {
            const int c = c0 + dc * k, r = r0 + dr * k;
            for (float v : {x0 + c * step, y0 - r * step, float(z(c, r) * scale), nx, ny, 0.0f}) m.Vertices.push_back(v);
            for (float v : {x0 + c * step, y0 - r * step, bottom, nx, ny, 0.0f}) m.Vertices.push_back(v);
        }
        for (int k = 0; k + 1 < n; ++k) {
            const unsigned t = first + unsigned(2 * k);
            for (unsigned i : {t, t + 1, t + 2, t + 2, t + 1, t + 3}) m.Sides.push_back(i);
        }
    };
    side(0, h - 1, 1, 0, w, 0, -1);  // front (bottom edge of the panel)
    side(0, 0, 1, 0, w, 0, 1);       // back
    side(0, 0, 0, 1, h, -1, 0);      // left
    side(w - 1, 0, 0, 1, h, 1, 0);   // right
    FMesh = std::move(m);
    FDirty = true;
    update();
}

void ReliefView3D::SetColour(QColor colour)
{
    FColour = colour;
    update();
}

void ReliefView3D::SetLight(double azimuth, double elevation)
{
    FAzimuth = azimuth;
    FElevation = elevation;
    update();
}

void ReliefView3D::ResetView()
{
    // As it hangs: face on, seen a little from below and to the side.
    FYaw = 0;
    FPitch = -35;
    FDistance = 3.3;
    update();
}

void ReliefView3D::Orbit(double yaw, double pitch)
{
    FYaw += yaw;
    FPitch = std::clamp(FPitch + pitch, -89.0, 89.0);
    update();
}

void ReliefView3D::initializeGL()
{
    initializeOpenGLFunctions();
    FProgram = std::make_unique<QOpenGLShaderProgram>();
    FProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
    FProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    FProgram->bindAttributeLocation("position", 0);
    FProgram->bindAttributeLocation("normal", 1);
    FProgram->link();
    for (QOpenGLBuffer* b : {&FVertices, &FFine, &FCoarse, &FSides}) b->create();
    glEnable(GL_DEPTH_TEST);
    FDirty = true;
}

void ReliefView3D::Upload()
{
    FDirty = false;
    FVertexCount = int(FMesh.Vertices.size() / 6);
    FVertices.bind();
    FVertices.allocate(FMesh.Vertices.data(), int(FMesh.Vertices.size() * sizeof(float)));
    for (auto [buffer, indices] : {std::pair{&FFine, &FMesh.Fine}, {&FCoarse, &FMesh.Coarse}, {&FSides, &FMesh.Sides}}) {
        buffer->bind();
        buffer->allocate(indices->data(), int(indices->size() * sizeof(unsigned)));
    }
}

void ReliefView3D::resizeGL(int, int) { emit Resized(); }

void ReliefView3D::paintGL()
{
    const QColor back = palette().color(QPalette::Window);
    glClearColor(float(back.redF()), float(back.greenF()), float(back.blueF()), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (FDirty) Upload();
    if (FVertexCount == 0 || !FProgram->isLinked()) return;
    QMatrix4x4 mvp;
    mvp.perspective(35, float(width()) / float(std::max(1, height())), 0.05f, 20);
    mvp.translate(0, 0, -float(FDistance));
    mvp.rotate(float(FPitch), 1, 0, 0);
    mvp.rotate(float(FYaw), 0, 0, 1);
    const double a = FAzimuth * kPiDouble / 180, e = FElevation * kPiDouble / 180;
    FProgram->bind();
    FProgram->setUniformValue("mvp", mvp);
    FProgram->setUniformValue("light", QVector3D(float(std::cos(a) * std::cos(e)), float(std::sin(a) * std::cos(e)),
                                                 float(std::sin(e))));
    FProgram->setUniformValue("colour", QVector3D(float(FColour.redF()), float(FColour.greenF()), float(FColour.blueF())));
    FVertices.bind();
    FProgram->enableAttributeArray(0);
    FProgram->enableAttributeArray(1);
    FProgram->setAttributeBuffer(0, GL_FLOAT, 0, 3, 6 * sizeof(float));
    FProgram->setAttributeBuffer(1, GL_FLOAT, 3 * sizeof(float), 3, 6 * sizeof(float));
    const bool coarse = FDragging;
    (coarse ? FCoarse : FFine).bind();
    glDrawElements(GL_TRIANGLES, GLsizei((coarse ? FMesh.Coarse : FMesh.Fine).size()), GL_UNSIGNED_INT, nullptr);
    FSides.bind();
    glDrawElements(GL_TRIANGLES, GLsizei(FMesh.Sides.size()), GL_UNSIGNED_INT, nullptr);
    FProgram->disableAttributeArray(0);
    FProgram->disableAttributeArray(1);
    FProgram->release();
    emit Painted();
}

double ReliefView3D::TimeFrame()
{
    makeCurrent();
    QElapsedTimer t;
    t.start();
    paintGL();
    glFinish();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    doneCurrent();
    return ms;
}

QString ReliefView3D::Renderer()
{
    makeCurrent();
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const QString r = name != nullptr ? QString::fromLatin1(name) : QString();
    doneCurrent();
    return r;
}

void ReliefView3D::mousePressEvent(QMouseEvent* e)
{
    FDragging = e->button() == Qt::LeftButton;
    FDragFrom = e->position();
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
    update(); // the fine grid again
}

void ReliefView3D::wheelEvent(QWheelEvent* e)
{
    FDistance = std::clamp(FDistance * std::pow(0.9, e->angleDelta().y() / 120.0), 0.3, 10.0);
    update();
}

} // namespace grovanta
