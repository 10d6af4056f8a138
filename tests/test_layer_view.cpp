// The layer views: turned and large pages shown as the panel hangs.
#include "tests/GuiTestUtil.h"

using namespace grovanta;
using namespace guitest;

namespace fs = std::filesystem;

// An upright texture's rasters turned a quarter counterclockwise on screen:
// raster pixel (c, r) shows at (r, width - 1 - c); the window draws the
// turned pattern and every page shows it upright.
TEST(LayerView, AnUprightTextureIsShownAsThePanelHangs)
{
    Raster r;
    ASSERT_TRUE(r.Resize(40, 20));
    r.SetPixel(5, 3, true);
    r.SetPixel(30, 15, true);
    LayerView v;
    v.resize(20, 40);
    v.SetRaster(&r, nullptr, true);
    EXPECT_DOUBLE_EQ(v.Zoom(), 1);
    const QImage& shown = v.Scaled();
    ASSERT_EQ(shown.size(), QSize(20, 40));
    int black = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) black += qGray(shown.pixel(x, y)) < 128;
    EXPECT_EQ(black, 2);
    EXPECT_LT(qGray(shown.pixel(3, 34)), 128);
    EXPECT_LT(qGray(shown.pixel(15, 9)), 128);

    Window w;
    MainWindow& f = w.form;
    Spin(f, "panel-width")->setValue(18);
    Spin(f, "panel-height")->setValue(30);
    Named<QComboBox>(f, "orientation")->setCurrentIndex(1);
    f.Redraw();
    f.WaitForDraw();
    EXPECT_EQ(f.ShownDrawing()->Grooves.PanelWidth, 30) << "drawn for the panel turned";
    EXPECT_EQ(f.ShownDrawing()->Image[0].Width(), 3200);
    f.resize(800, 900);
    f.show();
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "layer-1"));
    QApplication::processEvents();
    const QImage& page = Named<LayerView>(f, "view-layer-1")->Scaled();
    EXPECT_GT(page.height(), page.width() * 3 / 2) << "upright: 20 wide, 32 high";
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "carved"));
    f.WaitForCarved();
    const QImage& carved = Named<LayerView>(f, "view-carved")->Picture();
    EXPECT_GT(carved.height(), carved.width() * 3 / 2);
}

TEST(LayerView, AWholeLargePageIsShownFromItsOverview)
{
    // A raster too large to read on every change of the view: fitted, the
    // view shows its overview, within a few grey steps of the exact mean.
    Raster r;
    ASSERT_TRUE(r.Resize(9000, 450));
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) r.SetPixel(x, y, (x / 40 + y / 30) % 3 == 0 || (x * 7 + y * 3) % 11 == 0);
    const Overview o = MakeOverview(r);
    ASSERT_GT(o.Factor, 1);
    LayerView v;
    v.resize(600, 60);
    v.SetRaster(&r, &o);
    const QImage& shown = v.Scaled();
    ASSERT_FALSE(shown.isNull());
    const double step = 1 / v.Zoom();
    ASSERT_GE(step, o.Factor);
    std::vector<uint8_t> exact(size_t(shown.width()) * shown.height());
    DownsampleGrayRegion(r, 0, 0, step, shown.width(), shown.height(), exact.data(), size_t(shown.width()));
    int worst = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            worst = std::max(worst, std::abs(qGray(shown.pixel(x, y)) - exact[size_t(y) * shown.width() + x]));
    EXPECT_LE(worst, 40); // the spans differ by less than one overview pixel at their ends
    // Zoomed in far enough, the raster itself: exact.
    v.ZoomAbout(2.0 / o.Factor / v.Zoom(), QPointF(300, 30)); // a step of half an overview pixel
    const QImage& close = v.Scaled();
    std::vector<uint8_t> near(size_t(close.width()) * close.height());
    DownsampleGrayRegion(r, v.Origin().x(), v.Origin().y(), 1 / v.Zoom(), close.width(), close.height(), near.data(),
                         size_t(close.width()));
    for (int y = 0; y < close.height(); y += 3)
        for (int x = 0; x < close.width(); x += 3) ASSERT_EQ(qGray(close.pixel(x, y)), near[size_t(y) * close.width() + x]);
}
