/*
 * Turns a relief scene into pixels with OpenGL, into whatever framebuffer is bound or into a
 * picture of its own. A scene is only stored when it is set; the next draw uploads its mesh and
 * texture, then shades them with one shader program. The camera is worked out from the scene's
 * size, the view and the picture's size, and the same transform places the mesh and the labels, so
 * the names stay on their slabs. Large pictures are drawn tile by tile and joined. Initialization
 * must come before drawing, and release while the same context is still current.
 */
#include "app/ReliefRenderer.h"

#include <QFontMetrics>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLPixelTransferOptions>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "base/ExtMath.h"

namespace grovanta {

namespace {

// The normal is zero on the relief's top and a real one on the slabs' sides. The fragment shader
// tells them apart by its length: below 0.25 when squared, it reads normal and openness from the
// texture instead.
const char* const kVertexShader = R"(
attribute vec3 position;
attribute vec2 uv;
attribute vec3 normal;
uniform mat4 mvp;
varying vec2 texel;
varying vec3 flatNormal;
varying vec3 at;
void main()
{
    texel = uv;
    flatNormal = normal;
    at = position;
    gl_Position = mvp * vec4(position, 1.0);
}
)";

// In linear light: a key light, a fill from the viewer and the sky's light,
// the last two kept out of the grooves' bottoms by how open the surface is
// there, so that what faces away from the key keeps its form. A tone curve,
// straight up to 0.6 and then a shoulder that nears 1 without reaching it,
// keeps the highlights from clipping.
const char* const kFragmentShader = R"(
uniform sampler2D relief;
uniform vec3 light;
uniform vec3 eye;
uniform vec3 early;
uniform vec3 late;
uniform float key;
varying vec2 texel;
varying vec3 flatNormal;
varying vec3 at;
vec3 Tone(vec3 x)
{
    vec3 over = max(x - vec3(0.6), vec3(0.0));
    return min(x, vec3(0.6)) + 0.4 * (vec3(1.0) - exp(-over / 0.4));
}
vec3 Shade(vec4 r)
{
    vec3 n;
    float open;
    if (dot(flatNormal, flatNormal) < 0.25) {
        vec2 xy = r.xy * 2.0 - vec2(1.0);
        n = normalize(vec3(xy, sqrt(max(0.0, 1.0 - dot(xy, xy)))));
        open = r.z;
    } else {
        n = normalize(flatNormal);
        open = 1.0;
    }
    vec3 albedo = mix(early, late, r.w);
    vec3 v = normalize(eye - at);
    float direct = key * max(dot(n, light), 0.0);
    float fill = 0.16 * max(dot(n, v), 0.0);
    float sky = 0.2 * (0.75 + 0.25 * n.z);
    vec3 h = normalize(light + v);
    float sheen = 0.05 * key * pow(max(dot(n, h), 0.0), 30.0);
    vec3 lit = albedo * (direct * mix(1.0, open, 0.4) + (fill + sky) * open) + vec3(sheen * open);
    return pow(Tone(lit), vec3(1.0 / 2.2));
}
void main()
{
    gl_FragColor = vec4(Shade(texture2D(relief, texel)), 1.0);
}
)";

// Undoes the display's gamma, so that the shader mixes and lights the colours in linear light; its
// closing pow(1/2.2) is the inverse. A grey of 196 becomes about 0.56.
QVector3D Linear(QColor c)
{
    return {float(std::pow(c.redF(), 2.2)), float(std::pow(c.greenF(), 2.2)), float(std::pow(c.blueF(), 2.2))};
}

// Bounds the multisampled framebuffer whatever the picture's size: 4096 x 4096 takes 16 tiles.
constexpr int kTile = 1024;
constexpr int kLargest = 4096;

} // namespace

// NamedView compares against these very strings, so a name changed here must be changed there too.
QStringList ViewNames() { return {"Hanging", "Front", "Raking left", "Raking top"}; }

// What isn't set here stays as the caller had it: Grey in each case, and the light unless the name
// starts with "Raking". An unknown name gives the face-on view.
SceneView NamedView(const QString& name, SceneView v)
{
    const SceneView hanging;
    v.Yaw = name == "Hanging" ? hanging.Yaw : 0;
    v.Pitch = name == "Hanging" ? hanging.Pitch : 0;
    v.Distance = hanging.Distance;
    if (name.startsWith("Raking")) {
        v.Azimuth = name == "Raking left" ? 180 : 90;
        v.Elevation = 7;
    }
    return v;
}

ReliefRenderer::~ReliefRenderer() = default;

void ReliefRenderer::Initialize()
{
    initializeOpenGLFunctions();
    FProgram = std::make_unique<QOpenGLShaderProgram>();
    FProgram->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
    FProgram->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    // Locations take effect at linking, so they are bound before it. Draw feeds attributes 0, 1
    // and 2 by number.
    FProgram->bindAttributeLocation("position", 0);
    FProgram->bindAttributeLocation("uv", 1);
    FProgram->bindAttributeLocation("normal", 2);
    FProgram->link();
    FVertices.create();
    FIndices.create();
    FReady = true;
    // New buffers are empty, so a scene set earlier has to be uploaded again.
    FDirty = true;
}

// A second call does nothing. The scene itself is kept, and a later Initialize() has it uploaded
// anew.
void ReliefRenderer::Release()
{
    if (!FReady) return;
    FVertices.destroy();
    FIndices.destroy();
    FTexture.reset();
    FProgram.reset();
    FReady = false;
}

// Makes no OpenGL call; Draw uploads the scene when it next runs.
void ReliefRenderer::SetScene(std::shared_ptr<const ReliefScene> scene)
{
    FScene = std::move(scene);
    FDirty = true;
}

void ReliefRenderer::Upload()
{
    // Cleared before the early return, so that an empty scene isn't tried again at each frame. The
    // index count of 0 then tells Draw to stop after clearing the background.
    FDirty = false;
    FIndexCount = 0;
    FTexture.reset();
    if (!FScene || FScene->Empty() || FScene->Texture.empty()) return;
    FVertices.bind();
    FVertices.allocate(FScene->Vertices.data(), int(FScene->Vertices.size() * sizeof(float)));
    FIndices.bind();
    FIndices.allocate(FScene->Triangles.data(), int(FScene->Triangles.size() * sizeof(unsigned)));
    FIndexCount = int(FScene->Triangles.size());
    const auto& levels = FScene->Texture;
    FTexture = std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D);
    // Format, size and number of levels must be set before the storage is allocated. The levels
    // come ready made from the scene, each half the one before as OpenGL expects, so none are
    // generated here.
    FTexture->setFormat(QOpenGLTexture::RGBA16_UNorm);
    FTexture->setSize(levels[0].Width, levels[0].Height);
    FTexture->setMipLevels(int(levels.size()));
    FTexture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt16);
    QOpenGLPixelTransferOptions packed;
    packed.setAlignment(2);
    for (size_t k = 0; k < levels.size(); ++k)
        FTexture->setData(int(k), QOpenGLTexture::RGBA, QOpenGLTexture::UInt16, levels[k].Texels.data(), &packed);
    FTexture->setMinMagFilters(QOpenGLTexture::LinearMipMapLinear, QOpenGLTexture::Linear);
    FTexture->setWrapMode(QOpenGLTexture::ClampToEdge);
}

namespace {

constexpr double kFieldOfView = 35; // degrees, top to bottom

// How far the camera stands: the door face on fits the picture with a
// margin all round, times the view's share.
double CameraDistance(const ReliefScene* scene, const SceneView& view, QSize pixels)
{
    const double aspect = double(pixels.width()) / std::max(1, pixels.height());
    // With no scene the door counts as 2 x 2, the length MakeReliefScene scales the longer side
    // to.
    const double w = scene != nullptr && scene->Width > 0 ? scene->Width : 2.0;
    const double h = scene != nullptr && scene->Height > 0 ? scene->Height : 2.0;
    // Dividing the width by the aspect gives the picture height at which that width fits, so the
    // larger demand wins. A 2 x 2 door in a square picture: 1.3 * 2 / (2 * tan 17.5°), about 4.12.
    const double fit = 1.3 * std::max(h, w / aspect) / (2 * std::tan(kFieldOfView / 2 * kPiDouble / 180));
    return fit * view.Distance;
}

} // namespace

// Each call multiplies on the right, so a point is turned by the yaw first, then tilted, then
// moved away from the camera. In this order the yaw stays about the door's own vertical axis.
QMatrix4x4 ReliefRenderer::Camera(const SceneView& view, QSize pixels) const
{
    QMatrix4x4 m;
    m.translate(0, 0, -float(CameraDistance(FScene.get(), view, pixels)));
    m.rotate(float(view.Pitch), 1, 0, 0);
    m.rotate(float(view.Yaw), 0, 1, 0);
    return m;
}

QMatrix4x4 ReliefRenderer::Transform(const SceneView& view, QSize pixels) const
{
    QMatrix4x4 m;
    const double distance = CameraDistance(FScene.get(), view, pixels);
    // The near and far planes follow the distance, so that the door stays between them at
    // different zooms: at 4.12 they lie at about 0.08 and 26.5.
    m.perspective(float(kFieldOfView), float(pixels.width()) / float(std::max(1, pixels.height())),
                  float(distance / 50), float(distance * 4 + 10));
    m *= Camera(view, pixels);
    // Seen from a side, the nearer half looks larger: the picture is moved
    // so that the door's box, as it is seen, sits in its middle.
    if (FScene && FScene->Width > 0) {
        double low[2] = {1e9, 1e9}, high[2] = {-1e9, -1e9};
        for (const float x : {-FScene->Width / 2, FScene->Width / 2})
            for (const float y : {-FScene->Height / 2, FScene->Height / 2})
                for (const float z : {0.0f, -FScene->Thickness}) {
                    // map() divides by w, so these are picture coordinates from -1 to 1. The
                    // door's face lies at z = 0 and its back at -Thickness.
                    const QVector3D p = m.map(QVector3D(x, y, z));
                    for (int k = 0; k < 2; ++k) {
                        low[k] = std::min(low[k], double(p[k]));
                        high[k] = std::max(high[k], double(p[k]));
                    }
                }
        const float cx = float((low[0] + high[0]) / 2), cy = float((low[1] + high[1]) / 2);
        // The values are given row by row. The shift acts before the division by w, and so moves
        // the finished picture by exactly -cx and -cy without changing its perspective.
        const QMatrix4x4 shift(1, 0, 0, -cx, 0, 1, 0, -cy, 0, 0, 1, 0, 0, 0, 0, 1);
        m = shift * m;
    }
    return m;
}

void ReliefRenderer::Draw(const SceneView& view, QSize pixels, QColor background, const QRectF& tile, bool fine)
{
    glViewport(0, 0, pixels.width(), pixels.height());
    glClearColor(float(background.redF()), float(background.greenF()), float(background.blueF()), 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Done here because the context is sure to be needed current for drawing anyway.
    if (FDirty) Upload();
    if (FIndexCount == 0 || !FProgram->isLinked()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // The whole picture's projection, narrowed to the tile.
    const QSize whole(int(std::lround(pixels.width() / tile.width())), int(std::lround(pixels.height() / tile.height())));
    // The tile's y runs down from the top, OpenGL's runs up, hence the swap of bottom and top. The
    // top right quarter (0.5, 0, 0.5, 0.5) gives a = 0, b = 1, c = 0, d = 1, which the matrix
    // below stretches to -1..1 both ways.
    const double a = 2 * tile.left() - 1, b = 2 * tile.right() - 1, c = 1 - 2 * tile.bottom(), d = 1 - 2 * tile.top();
    QMatrix4x4 narrow;
    narrow.scale(float(2 / (b - a)), float(2 / (d - c)), 1);
    narrow.translate(float(-(a + b) / 2), float(-(c + d) / 2), 0);
    // Camera and transform take the whole picture's size, not the tile's; otherwise each tile
    // would get its own framing and the seams would show.
    const QMatrix4x4 placed = Transform(view, whole);
    // The eye is taken back into the scene's coordinates, where the normals and the light are. The
    // light therefore stays fixed to the panel while the view turns.
    const QVector3D eyeAt = Camera(view, whole).inverted().map(QVector3D(0, 0, 0));
    const double az = view.Azimuth * kPiDouble / 180, el = view.Elevation * kPiDouble / 180;
    FProgram->bind();
    FProgram->setUniformValue("mvp", narrow * placed);
    FProgram->setUniformValue("light", QVector3D(float(std::cos(az) * std::cos(el)), float(std::sin(az) * std::cos(el)),
                                                 float(std::sin(el))));
    FProgram->setUniformValue("eye", eyeAt);
    // A flat face receives key * sin(elevation): a steady 0.8 down to about 20 degrees. Below that
    // the key stops growing at about 2.29, so a flat face darkens, to about 0.59 at 15 degrees and
    // 0.28 at 7.
    FProgram->setUniformValue("key", float(0.8 / std::max(std::sin(el), 0.35)));
    const QColor early = view.Grey ? QColor(196, 196, 196) : QColor(214, 170, 118);
    // Equal colours make the grain vanish from a grey view.
    const QColor late = view.Grey ? early : QColor(176, 126, 78);
    FProgram->setUniformValue("early", Linear(early));
    FProgram->setUniformValue("late", Linear(late));
    FProgram->setUniformValue("relief", 0);
    FTexture->bind(0);
    // Filtered along the slant of a panel seen at an angle: for a still
    // frame (a software renderer takes half as long again for it).
    FTexture->setMaximumAnisotropy(fine ? 4.0f : 1.0f);
    FVertices.bind();
    FIndices.bind();
    // Eight floats a vertex, in the order MakeReliefScene writes them: position, texture place,
    // normal. The offsets below must change with that order.
    const int stride = ReliefScene::kFloats * sizeof(float);
    for (int k = 0; k < 3; ++k) FProgram->enableAttributeArray(k);
    FProgram->setAttributeBuffer(0, GL_FLOAT, 0, 3, stride);
    FProgram->setAttributeBuffer(1, GL_FLOAT, 3 * sizeof(float), 2, stride);
    FProgram->setAttributeBuffer(2, GL_FLOAT, 5 * sizeof(float), 3, stride);
    glDrawElements(GL_TRIANGLES, GLsizei(FIndexCount), GL_UNSIGNED_INT, nullptr);
    for (int k = 0; k < 3; ++k) FProgram->disableAttributeArray(k);
    FTexture->release(0);
    FProgram->release();
}

// `pixels` is the whole picture's size, never a tile's. The names are painted over the finished
// picture without a depth test.
void ReliefRenderer::PaintLabels(QPainter& painter, const SceneView& view, QSize pixels) const
{
    if (!FScene || FScene->Labels.empty()) return;
    const QMatrix4x4 m = Transform(view, pixels);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    // A fortieth of the height within limits: 720 gives 18, while 4096 would give 102 and is held
    // at 64.
    font.setPixelSize(std::clamp(pixels.height() / 40, 11, 64));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    for (const ReliefScene::Label& l : FScene->Labels) {
        const QVector3D at = m.map(QVector3D(l.X, l.Y, 0));
        // From -1..1 to pixels, with y turned over because the painter counts down from the top.
        const QPointF p((at.x() + 1) / 2 * pixels.width(), (1 - at.y()) / 2 * pixels.height());
        const QString text = QString::fromStdString(l.Text);
        QRectF box = metrics.boundingRect(text);
        box.moveCenter(p);
        box.adjust(-4, -2, 4, 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(QColor(40, 30, 20));
        painter.drawText(box, Qt::AlignCenter, text);
    }
}

QImage ReliefRenderer::Picture(const SceneView& view, QSize size, QColor background)
{
    size = size.boundedTo(QSize(kLargest, kLargest)).expandedTo(QSize(16, 16));
    QImage out(size, QImage::Format_RGB32);
    out.fill(background);
    QOpenGLFramebufferObjectFormat msaa;
    msaa.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    msaa.setSamples(4);
    const int tileW = std::min(size.width(), kTile), tileH = std::min(size.height(), kTile);
    QOpenGLFramebufferObject drawn(tileW, tileH, msaa), resolved(tileW, tileH);
    QPainter paint(&out);
    // The last tile of a row or column may run past the edge, where the painter cuts it off. At a
    // width of 1500 the second tile starts at 1024 and still covers 1024 pixels, so the scale is
    // the same in each tile.
    for (int y = 0; y < size.height(); y += tileH)
        for (int x = 0; x < size.width(); x += tileW) {
            // Bound anew for each tile, as the blit and the reading back below may change the
            // binding.
            drawn.bind();
            const QRectF tile(double(x) / size.width(), double(y) / size.height(), double(tileW) / size.width(),
                              double(tileH) / size.height());
            Draw(view, QSize(tileW, tileH), background, tile, true);
            QOpenGLFramebufferObject::blitFramebuffer(&resolved, &drawn);
            // The image is flipped on reading, since OpenGL's rows start at the bottom.
            paint.drawImage(x, y, resolved.toImage(true));
        }
    QOpenGLFramebufferObject::bindDefault();
    // After the last tile, so that a name lying across a seam isn't painted over.
    PaintLabels(paint, view, size);
    paint.end();
    return out;
}

QImage RenderScene(std::shared_ptr<const ReliefScene> scene, const SceneView& view, QSize size, QColor background,
                   QString* error)
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) {
        if (error != nullptr) *error = "this display offers no OpenGL (run it under xvfb-run where there is no display)";
        return QImage();
    }
    QImage picture;
    {
        // The inner block ends the renderer's life while the context is still current, which its
        // OpenGL objects need in order to be freed.
        ReliefRenderer renderer;
        renderer.Initialize();
        renderer.SetScene(std::move(scene));
        picture = renderer.Picture(view, size, background);
        renderer.Release();
    }
    context.doneCurrent();
    return picture;
}

} // namespace grovanta
