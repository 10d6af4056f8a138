// The main window: its pages, fields, saves and drawing, as a user meets them.
#include "tests/GuiTestUtil.h"
#include "app/Pictures.h"
#include "model/LayoutFile.h"
#include <QSlider>
#include <QMouseEvent>
#include "app/ReliefView3D.h"
#include "base/ExtMath.h"

using namespace grovanta;
using namespace guitest;

namespace fs = std::filesystem;

TEST(Window, StartupInInches)
{
    Window w;
    MainWindow& f = w.form;
    EXPECT_EQ(f.windowTitle(), "Zanthrop Grovanta 20130206");
    EXPECT_EQ(Named<QLabel>(f, "spacing")->text(), "Groove Spacing : 0.333 inch");
    EXPECT_FALSE(Check(f, "mm")->isChecked());
    EXPECT_EQ(Spin(f, "panel-width")->text(), "24.000");
    EXPECT_EQ(Spin(f, "min-cycle-width")->text(), "4.0");
    EXPECT_EQ(Spin(f, "seed")->text(), "200");
    EXPECT_EQ(Named<QLineEdit>(f, "basename")->text(), "SaveFile");
    EXPECT_TRUE(f.SavePath().endsWith('/'));
    EXPECT_FALSE(f.SavePath().contains("c:"));
    EXPECT_EQ(Named<QTabWidget>(f, "pages")->currentIndex(), 0);
    // Before the first draw the memo holds the notes, line for line.
    QStringList notes;
    for (const std::string& line : NotesText()) notes << QString::fromStdString(line);
    EXPECT_EQ(Named<QPlainTextEdit>(f, "notes")->toPlainText(), notes.join('\n'));
    EXPECT_EQ(f.DrawCount(), 0); // start-up does not draw
    EXPECT_EQ(f.Parameters().Units, Unit::Inch);
    // Every row of the field table has its control, named by its key.
    for (const Field& field : kFields)
        EXPECT_NE(f.findChild<QWidget*>(QString::fromLatin1(field.Key)), nullptr) << field.Key;
}

TEST(Window, MetricStartupArgument)
{
    struct Case {
        QStringList args;
        bool mm;
    } cases[] = {
        // How the argument is found is the scanner's (its own tests); the
        // window takes exactly "TRUE" after it.
        {{"grovanta"}, false},
        {{"grovanta", "mm=TRUE"}, true},
        {{"grovanta", "mm=TRUE1"}, false},
    };
    for (const Case& c : cases) {
        Window w(c.args);
        EXPECT_EQ(Check(w.form, "mm")->isChecked(), c.mm) << c.args.join(' ').toStdString();
        if (c.mm) {
            EXPECT_EQ(Named<QLabel>(w.form, "spacing")->text(), "Groove Spacing : 7.576 mm");
            EXPECT_EQ(Spin(w.form, "panel-width")->text(), "500.000");
            EXPECT_EQ(Spin(w.form, "max-cycle-width")->text(), "200.0");
            EXPECT_EQ(Spin(w.form, "groove-sets")->text(), "22");
            EXPECT_EQ(Spin(w.form, "seed")->text(), "200");
            EXPECT_EQ(w.form.Parameters().GrooveSets, 22);
        } else {
            EXPECT_EQ(Named<QLabel>(w.form, "spacing")->text(), "Groove Spacing : 0.333 inch");
        }
    }
}

TEST(Window, TypingUpdatesOnlyWhatIsWired)
{
    Window w;
    MainWindow& f = w.form;
    Spin(f, "panel-width")->selectAll();
    QTest::keyClicks(Spin(f, "panel-width"), "30");
    EXPECT_EQ(Spin(f, "panel-width")->text(), "30");
    EXPECT_EQ(f.Parameters().PanelWidth, 24); // enters at the next read
    EXPECT_EQ(Named<QLabel>(f, "spacing")->text(), "Groove Spacing : 0.333 inch");
    Spin(f, "panel-height")->selectAll();
    QTest::keyClicks(Spin(f, "panel-height"), "48");
    EXPECT_EQ(Named<QLabel>(f, "spacing")->text(), "Groove Spacing : 0.667 inch");
    EXPECT_EQ(f.Parameters().PanelWidth, 30); // that read took the panel width too
    Check(f, "three-layers")->setChecked(false);
    EXPECT_EQ(Named<QLabel>(f, "spacing")->text(), "Groove Spacing : 1.000 inch");
    EXPECT_EQ(f.DrawCount(), 0);
}

TEST(Window, EverySeedChangeRedraws)
{
    Window w;
    MainWindow& f = w.form;
    QTest::keyClick(Spin(f, "seed"), Qt::Key_End);
    QTest::keyClick(Spin(f, "seed"), Qt::Key_1); // "2001"
    f.WaitForDraw();
    EXPECT_EQ(f.DrawCount(), 1);
    EXPECT_EQ(f.Parameters().Seed, 2001);
    EXPECT_TRUE(Named<QPlainTextEdit>(f, "notes")->toPlainText().startsWith("Random Seed : 2001"));
    QTest::keyClick(Spin(f, "seed"), Qt::Key_Up);
    f.WaitForDraw();
    EXPECT_EQ(Spin(f, "seed")->text(), "2002");
    EXPECT_EQ(f.DrawCount(), 2);
    Spin(f, "seed")->stepButtons()->upButton()->click();
    f.WaitForDraw();
    EXPECT_EQ(f.DrawCount(), 3);
    EXPECT_GT((*f.ShownDrawing()).Image[0].CountBlack(), 0u);
    EXPECT_FALSE(Named<LayerView>(f, "view-layer-1")->Scaled().isNull());
}

TEST(Window, UnitSwitchThroughTheWidgets)
{
    Window w;
    MainWindow& f = w.form;
    QTest::mouseClick(Check(f, "mm"), Qt::LeftButton);
    ASSERT_TRUE(Check(f, "mm")->isChecked());
    // The conversion itself is the model's (its own tests); here: every
    // length field takes it, the others stay.
    const Entries converted = [] {
        Entries e = InitialEntries();
        ConvertLengthEntries(e, true);
        return e;
    }();
    for (const Field* field : LengthFields())
        EXPECT_EQ(Spin(f, field->Key)->text().toStdString(), (converted.*(field->Entry)).Text) << field->Key;
    EXPECT_EQ(Spin(f, "groove-sets")->text(), "24");
    EXPECT_EQ(f.Parameters().Units, Unit::Millimetre);
    EXPECT_EQ(Named<QLabel>(f, "spacing")->text(), "Groove Spacing : 8.467 mm");
    Check(f, "mm")->setChecked(false);
    EXPECT_EQ(Spin(f, "panel-width")->text(), "24.000");
    EXPECT_EQ(Spin(f, "min-height")->text(), "0.350");
    EXPECT_EQ(Named<QLabel>(f, "spacing")->text(), "Groove Spacing : 0.333 inch");
}

TEST(Window, SaveAllWritesWhatTheCommandLineWrites)
{
    Window w;
    MainWindow& f = w.form;
    TempDir gui, cli;
    SaveInto(f, gui, "Panel");
    EXPECT_EQ(f.SavePath(), gui.Prefix());
    EXPECT_EQ(Named<QLineEdit>(f, "basename")->text(), "Panel");
    Spin(f, "seed")->setValue(777);
    Spin(f, "wobbles-per-line")->setValue(2);
    Spin(f, "wobble-amplitude")->setValue(30);
    Check(f, "variable-heights")->setChecked(true);
    Named<QPlainTextEdit>(f, "notes")->setPlainText("typed by the user"); // replaced by the fresh report
    f.SaveAll();
    f.WaitForDraw();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();

    ASSERT_EQ(testutil::RunCli("--seed 777 --wobbles-per-line 2 --wobble-amplitude 30 "
                                   "--variable-heights yes --basename Panel",
                                   cli.path)
                  .code,
              0);
    int files = 0;
    for (const auto& e : fs::directory_iterator(cli.path)) {
        ++files;
        const std::string name = e.path().filename().string();
        EXPECT_EQ(ReadFile(e.path()), ReadFile(gui.path / name)) << name;
    }
    EXPECT_EQ(files, 8);

    // Cancelling the dialog changes nothing.
    f.ChooseFile = [](const QString&) { return QString(); };
    f.SelectSavePath();
    EXPECT_EQ(f.SavePath(), gui.Prefix());
}

TEST(Window, SaveFailureIsReportedAndTheWindowGoesOn)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "missing/S");
    f.SaveAll();
    f.WaitForDraw();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains(dir.Prefix() + "missing/S.txt")) << w.errors[0].toStdString();
    EXPECT_TRUE(w.errors[0].contains("No such file or directory"));
    EXPECT_GT(f.DrawCount(), 0);
}

TEST(Window, ShowMaterialErasesGroovesInsideTheDrawnPanel)
{
    Window w;
    MainWindow& f = w.form;
    f.Redraw();
    f.WaitForDraw();
    const Raster& r = (*f.ShownDrawing()).Image[1];
    const uint64_t before = r.CountBlack();
    // Fields changed after the draw do not move the frame: it belongs to
    // the drawn pattern (a 24 inch panel, not 12).
    Spin(f, "panel-height")->setValue(12);
    QTest::mouseClick(Named<QPushButton>(f, "show-material"), Qt::LeftButton);
    EXPECT_LT(r.CountBlack(), before / 4);
    for (int y = 101; y < 2499; y += 11)
        for (int x = 101; x < 2499; x += 17) ASSERT_FALSE(r.Pixel(x, y)) << x << ", " << y;
}

TEST(Window, NotesTypedDuringADrawNeverReachTheSavedReport)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "R");
    Gate release;
    f.SetDraw([wait = release.WaitOpen()](Drawing& d, const DesignParameters& p, DrawControl* c) {
        wait();
        DrawLayers(d, p, true, c);
    });
    f.SaveAll();
    ASSERT_TRUE(f.DrawRunning());
    Named<QPlainTextEdit>(f, "notes")->setPlainText("typed while the pattern was drawn");
    release.Open();
    f.WaitForDraw();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    std::string expected;
    for (const std::string& line : ParameterReport(f.Parameters(), '.')) expected += line + "\r\n";
    EXPECT_EQ(ReadFile(dir.path / "R.txt"), expected);
}

TEST(Window, OnlyFieldsThatShapeThePatternRenewTheGallery)
{
    Window w;
    MainWindow& f = w.form;
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "seeds"));
    f.WaitForGallery();
    const unsigned generations = f.GalleryGenerations();
    for (const char* key : {"feed", "tool-diameter", "depth", "overcut"}) {
        Spin(f, key)->setValue(Spin(f, key)->value() + 1);
        QApplication::processEvents();
        f.WaitForGallery();
        EXPECT_EQ(f.GalleryGenerations(), generations) << key;
    }
    Spin(f, "min-height")->setValue(0.5f);
    QApplication::processEvents();
    f.WaitForGallery();
    EXPECT_EQ(f.GalleryGenerations(), generations + 1);
}

TEST(Window, PreviewsTooLargeAreSkippedWithAMessage)
{
    Window w;
    MainWindow& f = w.form;
    Spin(f, "panel-width")->setValue(3000);
    Spin(f, "panel-height")->setValue(3000);
    Spin(f, "border-x")->setValue(1000);
    Spin(f, "border-y")->setValue(1000);
    Spin(f, "groove-sets")->setValue(1);
    Spin(f, "min-cycle-width")->setValue(3000);
    Spin(f, "max-cycle-width")->setValue(3000);
    f.Redraw();
    f.WaitForDraw();
    ASSERT_EQ(w.notices.size(), 1);
    EXPECT_TRUE(w.notices[0].contains("previews were skipped"));
    f.Redraw(); // the same reason is not repeated
    f.WaitForDraw();
    EXPECT_EQ(w.notices.size(), 1);
    TempDir dir;
    SaveInto(f, dir, "Big");
    f.SaveAll();
    f.WaitForDraw();
    EXPECT_TRUE(w.errors.isEmpty());
    ASSERT_EQ(w.notices.size(), 2);
    EXPECT_TRUE(w.notices[1].contains("Big_L1.BMP"));
    EXPECT_TRUE(fs::exists(dir.path / "Big_All.EPS"));
    EXPECT_FALSE(fs::exists(dir.path / "Big_L1.BMP"));
}

TEST(Window, CommaLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        Window w;
        MainWindow& f = w.form;
        EXPECT_EQ(Named<QLabel>(f, "spacing")->text(), "Groove Spacing : 0,333 inch");
        EXPECT_EQ(Spin(f, "panel-width")->text(), "24,000");
        // "2,5" is typed; a point is refused as a key and does not convert as text.
        Spin(f, "min-height")->selectAll();
        QTest::keyClicks(Spin(f, "min-height"), "2.5");
        EXPECT_EQ(Spin(f, "min-height")->text(), "25");
        Spin(f, "min-height")->selectAll();
        QTest::keyClicks(Spin(f, "min-height"), "2,5");
        EXPECT_EQ(Spin(f, "min-height")->value(), 2.5f);
        LeaveField(Spin(f, "min-height"));
        EXPECT_EQ(Spin(f, "min-height")->text(), "2,500");
        Spin(f, "max-height")->setText("2.5");
        EXPECT_EQ(Spin(f, "max-height")->value(), 0.1f);
        Spin(f, "max-height")->setText("0,8");
        f.Redraw();
        f.WaitForDraw();
        EXPECT_TRUE(Named<QPlainTextEdit>(f, "notes")->toPlainText().contains("Panel Width, Height : 24,000  24,000 "));
        EXPECT_EQ(testutil::FirstLineWithComma(EpsDocumentText(f.ShownDrawing()->Grooves, 0)), "");
    }
    QLocale::setDefault(QLocale::c());
}

TEST(Window, VectorDocumentsAreOptInAndMatchTheCommandLine)
{
    Window w({"grovanta", "mm=TRUE"});
    MainWindow& f = w.form;
    EXPECT_FALSE(Check(f, "svg")->isChecked());
    EXPECT_FALSE(Check(f, "dxf")->isChecked());
    TempDir gui, cli;
    SaveInto(f, gui, "Panel");
    Spin(f, "panel-width")->setValue(200);
    Check(f, "svg")->setChecked(true);
    Check(f, "dxf")->setChecked(true);
    Named<QComboBox>(f, "trim")->setCurrentIndex(1); // to the material
    Spin(f, "overcut")->setValue(3);
    f.SaveAll();
    f.WaitForDraw();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();

    // The command line with the same choices writes the same bytes (the
    // description names the command line, which is the same).
    ASSERT_EQ(testutil::RunCli("--mm --panel-width 200 --formats eps,bmp,svg,dxf "
                                   "--trim material --overcut 3 --basename Panel",
                                   cli.path)
                  .code,
              0);
    for (const char* name : {"Panel_L1.svg", "Panel_All.svg", "Panel_L2.dxf", "Panel_All.dxf"})
        EXPECT_TRUE(ReadFile(cli.path / name) == ReadFile(gui.path / name)) << name;
    EXPECT_NE(ReadFile(gui.path / "Panel_L1.svg").find("--trim material --overcut 3.000"), std::string::npos);

    // Unticked again, the next save leaves no vector file of the set behind.
    Check(f, "svg")->setChecked(false);
    Check(f, "dxf")->setChecked(false);
    f.SaveAll();
    f.WaitForDraw();
    EXPECT_FALSE(fs::exists(gui.path / "Panel_L1.svg"));
    EXPECT_FALSE(fs::exists(gui.path / "Panel_All.dxf"));
    ASSERT_EQ(w.notices.size(), 1);
    EXPECT_TRUE(w.notices[0].contains("Panel_All.dxf"));
}

TEST(Window, DesignsOpenAndSave)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    // Keep a design in millimetres with a seed and output choices.
    Check(f, "mm")->setChecked(true);
    Spin(f, "panel-width")->setText("321.500");
    Check(f, "svg")->setChecked(true);
    Named<QLineEdit>(f, "basename")->setText("Door");
    Spin(f, "seed")->setValue(4711);
    const QString file = dir.Prefix() + "door.grovanta";
    f.ChooseDesignToSave = [&](const QString& initial) {
        EXPECT_TRUE(initial.endsWith("/Door.grovanta")) << initial.toStdString();
        return file;
    };
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    if (!fs::exists(file.toStdString())) f.SaveDesignToChooser(); // shortcuts need an active window
    ASSERT_TRUE(fs::exists(file.toStdString()));
    EXPECT_TRUE(Named<QLabel>(f, "status")->text().startsWith("Saved the design to ")) << Named<QLabel>(f, "status")->text().toStdString();

    // A fresh window opens it and draws it: the same report and files.
    Window v;
    MainWindow& g = v.form;
    g.ChooseDesignToOpen = [&](const QString&) { return file; };
    const int draws = g.DrawCount();
    g.OpenDesignFromChooser();
    g.WaitForDraw();
    ASSERT_TRUE(v.errors.isEmpty()) << v.errors.join('\n').toStdString();
    EXPECT_TRUE(Check(g, "mm")->isChecked());
    EXPECT_EQ(Spin(g, "panel-width")->text(), "321.500");
    EXPECT_EQ(Spin(g, "seed")->text(), "4711");
    EXPECT_TRUE(Check(g, "svg")->isChecked());
    EXPECT_EQ(Named<QLineEdit>(g, "basename")->text(), "Door");
    EXPECT_EQ(g.DrawCount(), draws + 1); // one draw for the whole design
    EXPECT_TRUE(Named<QLabel>(g, "status")->text().startsWith("Opened ")) << Named<QLabel>(g, "status")->text().toStdString();
    // The notes show the report: they take no typing.
    EXPECT_TRUE(Named<QPlainTextEdit>(g, "notes")->isReadOnly());
    f.Redraw();
    f.WaitForDraw();
    EXPECT_EQ(Named<QPlainTextEdit>(g, "notes")->toPlainText(), Named<QPlainTextEdit>(f, "notes")->toPlainText());

    // An earlier report opens the same way.
    SaveInto(f, dir, "Door");
    f.SaveAll();
    f.WaitForDraw();
    Window u;
    ASSERT_TRUE(u.form.OpenDesign(dir.Prefix() + "Door.txt"));
    u.form.WaitForDraw();
    EXPECT_EQ(Named<QPlainTextEdit>(u.form, "notes")->toPlainText(), Named<QPlainTextEdit>(f, "notes")->toPlainText());

    // A bad file: a clear error, and nothing of the window changes.
    testutil::WriteFile(dir.path / "bad.grovanta", "{\"format\": \"grovanta-design\", \"version\": 9}");
    const Entries before = g.CurrentEntries();
    EXPECT_FALSE(g.OpenDesign(dir.Prefix() + "bad.grovanta"));
    ASSERT_EQ(v.errors.size(), 1);
    EXPECT_TRUE(v.errors[0].contains("version 9")) << v.errors[0].toStdString();
    EXPECT_EQ(g.CurrentEntries().PanelWidth.Text, before.PanelWidth.Text);
    EXPECT_EQ(Spin(g, "seed")->text(), "4711");
}

TEST(Window, HostileDesignsAreRefusedAtOnceAndAReportKeepsTheMachining)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    Spin(f, "seed")->setValue(4711);
    Spin(f, "tool-diameter")->setText("0.750");
    Check(f, "gcode")->setChecked(true);
    f.WaitForDraw();
    const Entries before = f.CurrentEntries();
    for (const testutil::HostileDesign& h : testutil::MakeHostileDesigns(dir.path)) {
        w.errors.clear();
        // A pipe nobody writes to would block here, not fail.
        // (Named on the program's command line it is opened, and refused, alike.)
        EXPECT_EQ(MainWindow::DesignArgument({"grovanta", QString::fromStdString(h.path)}).toStdString(), h.path);
        EXPECT_FALSE(f.OpenDesign(QString::fromStdString(h.path))) << h.name;
        ASSERT_EQ(w.errors.size(), 1) << h.name;
        EXPECT_TRUE(w.errors[0].contains(QString::fromStdString(h.says))) << w.errors[0].toStdString();
        EXPECT_LT(w.errors[0].size(), 600) << h.name;
        EXPECT_EQ(Spin(f, "seed")->text(), "4711") << h.name;
    }
    // A design named on the command line that is not there is said, not
    // passed over for the start design; the start-up switch and options are
    // no design.
    const QString missing = dir.Prefix() + "missing.grovanta";
    EXPECT_EQ(MainWindow::DesignArgument({"grovanta", "mm=TRUE", "-style=fusion", missing}), missing);
    EXPECT_TRUE(MainWindow::DesignArgument({"grovanta", "mm=TRUE"}).isEmpty());
    w.errors.clear();
    EXPECT_FALSE(f.OpenDesign(missing));
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains("No such file")) << w.errors[0].toStdString();
    // An earlier report holds the pattern alone: the tool and the G-code
    // choice stay, and the window says so.
    Entries other = before;
    other.Seed.SetValue(321);
    Drawing drawn;
    DrawDesign(drawn, other, '.');
    std::string report;
    for (const std::string& line : drawn.Report) report += line + "\r\n";
    testutil::WriteFile(dir.path / "Other.txt", report);
    w.errors.clear();
    ASSERT_TRUE(f.OpenDesign(QString::fromStdString((dir.path / "Other.txt").string())));
    f.WaitForDraw();
    EXPECT_TRUE(w.errors.isEmpty());
    EXPECT_EQ(Spin(f, "seed")->text(), "321");
    EXPECT_EQ(Spin(f, "tool-diameter")->text(), "0.750");
    EXPECT_TRUE(Check(f, "gcode")->isChecked());
    ASSERT_FALSE(w.notices.isEmpty());
    EXPECT_TRUE(w.notices.back().contains("holds only the pattern")) << w.notices.back().toStdString();
}

TEST(Window, SavePathNamesTheSetAndBadBaseNamesSaveNothing)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    for (const char* picked : {"Panel1.txt", "Panel1_L2.BMP", "Panel1_All.EPS", "Panel1_L3.dxf"}) {
        f.ChooseFile = [&](const QString&) { return dir.Prefix() + picked; };
        f.SelectSavePath();
        EXPECT_EQ(Named<QLineEdit>(f, "basename")->text(), "Panel1") << picked;
    }
    SaveInto(f, dir, "Panel1.v2");
    EXPECT_EQ(Named<QLineEdit>(f, "basename")->text(), "Panel1.v2"); // not a file of a set: kept whole
    for (const char* bad : {"", "sub/name"}) {
        Named<QLineEdit>(f, "basename")->setText(bad);
        w.errors.clear();
        f.SaveAll();
        f.WaitForDraw();
        ASSERT_EQ(w.errors.size(), 1) << bad;
        EXPECT_TRUE(w.errors[0].startsWith("Nothing was saved")) << w.errors[0].toStdString();
    }
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(Window, KeysForDrawAndSave)
{
    Window w;
    MainWindow& f = w.form;
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    if (!QTest::qWaitForWindowActive(&f)) GTEST_SKIP() << "no active window on this platform";
    const int draws = f.DrawCount();
    QTest::keyClick(&f, Qt::Key_F5);
    f.WaitForDraw();
    EXPECT_EQ(f.DrawCount(), draws + 1);
    int asked = 0;
    f.ChooseDesignToOpen = [&](const QString&) { ++asked; return QString(); };
    f.ChooseDesignToSave = [&](const QString&) { ++asked; return QString(); };
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
}

TEST(Window, ADrawOutOfMemoryIsReportedAndNotSaved)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "P");
    f.Redraw();
    f.WaitForDraw();
    f.SetDraw([](Drawing&, const DesignParameters&, DrawControl*) { throw std::bad_alloc(); });
    f.SaveAll();
    f.WaitForDraw();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains("not enough memory")) << w.errors[0].toStdString();
    EXPECT_TRUE(fs::is_empty(dir.path)); // the failed draw is not saved
    QTest::mouseClick(Named<QPushButton>(f, "show-material"), Qt::LeftButton); // the window goes on
    f.SetDraw([](Drawing& d, const DesignParameters& p, DrawControl* c) { DrawLayers(d, p, true, c); });
    f.SaveAll();
    f.WaitForDraw();
    EXPECT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(fs::exists(dir.path / "P_All.EPS"));
}

TEST(Window, NotesMemoAndLegendLabels)
{
    Window w;
    MainWindow& f = w.form;
    // The memo does not take Tab: the focus moves on.
    EXPECT_TRUE(Named<QPlainTextEdit>(f, "notes")->tabChangesFocus());
    EXPECT_EQ(Named<QPlainTextEdit>(f, "notes")->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(Named<QPlainTextEdit>(f, "notes")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(Named<QPlainTextEdit>(f, "notes")->font().pixelSize(), 13);
    for (QLabel* l : {Named<QLabel>(f, "legend-x"), Named<QLabel>(f, "legend-y"), Named<QLabel>(f, "save-path")}) {
        EXPECT_EQ(l->font().pixelSize(), 13);
        EXPECT_TRUE(l->font().bold());
    }
    // Every field and switch says what it does, in words: the command
    // line's flags belong to its help.
    for (QWidget* c : f.findChildren<QWidget*>()) {
        if (qobject_cast<NumberField*>(c) != nullptr || qobject_cast<QCheckBox*>(c) != nullptr ||
            qobject_cast<QComboBox*>(c) != nullptr) {
            EXPECT_FALSE(c->toolTip().isEmpty()) << c->objectName().toStdString();
        }
        EXPECT_FALSE(c->toolTip().contains("--")) << c->objectName().toStdString() << ": " << c->toolTip().toStdString();
    }
}

namespace {

// What is wrong with the layout of the page on show: visible siblings that
// overlap, a widget reaching out of its parent (but for the page a scroll
// area moves), a caption, switch or button narrower than its text.
std::vector<std::string> LayoutFaults(QWidget& window)
{
    std::vector<std::string> faults;
    auto name = [](const QWidget* w) {
        return (w->objectName().isEmpty() ? std::string(w->metaObject()->className()) : w->objectName().toStdString()) +
               (qobject_cast<const QLabel*>(w) ? " \"" + qobject_cast<const QLabel*>(w)->text().toStdString() + "\"" : "") +
               (qobject_cast<const QAbstractButton*>(w) ? " \"" + qobject_cast<const QAbstractButton*>(w)->text().toStdString() + "\"" : "");
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || w->parentWidget() == nullptr) continue;
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QTabBar*>(parent) != nullptr) continue; // its scroll arrows are the toolkit's
        const bool scrolled = qobject_cast<QScrollArea*>(parent->parentWidget()) != nullptr &&
                              static_cast<QScrollArea*>(parent->parentWidget())->viewport() == parent;
        if (!scrolled && !parent->rect().contains(w->geometry()))
            faults.push_back(name(w) + " reaches out of " + name(parent));
        for (QObject* o : parent->children()) {
            auto* other = qobject_cast<QWidget*>(o);
            if (other == nullptr || other <= w || !other->isVisible() || other->isWindow()) continue;
            if (w->geometry().intersects(other->geometry())) faults.push_back(name(w) + " overlaps " + name(other));
        }
        const bool elided = dynamic_cast<ElidedLabel*>(w) != nullptr;
        if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && !elided && !l->wordWrap() && !l->text().isEmpty() &&
                                                 l->width() < l->sizeHint().width())
            faults.push_back(name(w) + " is cut: " + std::to_string(l->width()) + " < " +
                             std::to_string(l->sizeHint().width()));
        if (auto* b = qobject_cast<QAbstractButton*>(w); b != nullptr && !b->text().isEmpty() &&
                                                          b->width() < b->minimumSizeHint().width())
            faults.push_back(name(w) + " is cut");
    }
    return faults;
}

} // namespace

// Every page at the smallest, a middle and a large window: nothing
// overlaps, nothing is cut; the smallest scrolls the controls instead.
TEST(Window, EveryPageIsLaidOutWithoutOverlapsOrCutCaptionsAtEverySize)
{
    Window w;
    MainWindow& f = w.form;
    f.show();
    f.Redraw();
    f.WaitForDraw();
    auto* pages = Named<QTabWidget>(f, "pages");
    for (const QSize size : {QSize(420, 320), QSize(1024, 700), QSize(1600, 1000)}) {
        f.resize(size);
        for (int k = 0; k < pages->count(); ++k) {
            pages->setCurrentIndex(k);
            QApplication::processEvents();
            for (const std::string& fault : LayoutFaults(f))
                ADD_FAILURE() << size.width() << " x " << size.height() << ", " << pages->tabText(k).toStdString()
                              << ": " << fault;
        }
    }
    // Wide: the notes and the pictures take the room; the illustration says what it is.
    pages->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_GT(Named<QPlainTextEdit>(f, "notes")->width(), 1000);
    EXPECT_TRUE(Named<QLabel>(f, "illustration-caption")->isVisible());
    EXPECT_TRUE(Named<QLabel>(f, "illustration-caption")->text().contains("illustration"));
    f.resize(624, 771);
    QApplication::processEvents();
    EXPECT_FALSE(Named<QWidget>(f, "illustration")->isVisible()) << "no room for it beside the groups";
    EXPECT_EQ(Named<QScrollArea>(f, "controls-scroll")->horizontalScrollBar()->maximum(), 0)
        << "the start size shows the controls' whole width";
    // A long status line is cut with an ellipsis, whole in its tooltip and
    // in the list of messages.
    Spin(f, "panel-width")->setText("99999");
    const QString said = Named<QLabel>(f, "status")->text();
    EXPECT_EQ(Named<QLabel>(f, "status")->toolTip(), said);
    f.resize(420, 320);
    QApplication::processEvents();
    const QString shown = static_cast<ElidedLabel*>(Named<QLabel>(f, "status"))->Shown();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(Named<QPushButton>(f, "messages")->isEnabled());
    Named<QPushButton>(f, "messages")->click();
    auto* list = f.findChild<QDialog*>("messages-dialog");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->findChild<QPlainTextEdit*>()->toPlainText().contains(said));
    list->close();
}

// Live: a change of a field or the unit is drawn on its own once the typing
// pauses; every page then shows the fields' design, and until then the
// pages say that a newer design is coming, each picture under its own
// caption.
TEST(Window, EveryPageFollowsAChangeWithinOneDrawWithoutAStaleCaption)
{
    Window w;
    MainWindow& f = w.form;
    f.resize(800, 700);
    f.show();
    auto* pages = Named<QTabWidget>(f, "pages");
    CarvedPage* carved = Named<CarvedPage>(f, "carved");
    QLabel* marker = Named<QLabel>(f, "stale-marker");
    pages->setCurrentWidget(carved);
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    EXPECT_FALSE(marker->isVisible());
    // What the marker said each time it came up (it may come and go within
    // one turn of the event loop).
    struct Shown : QObject {
        QStringList said;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show) said << static_cast<QLabel*>(o)->text();
            return false;
        }
    } shown;
    marker->installEventFilter(&shown);
    QSignalSpy drawn(&f, &MainWindow::DrawFinished);
    Spin(f, "panel-width")->selectAll();
    QTest::keyClicks(Spin(f, "panel-width"), "30");
    EXPECT_EQ(f.DrawCount(), 1) << "not while typing";
    if (drawn.isEmpty()) {
        ASSERT_TRUE(drawn.wait(120000));
    }
    ASSERT_FALSE(shown.said.isEmpty()) << "the marker came up before the draw";
    EXPECT_TRUE(shown.said.front().startsWith("Drawing the changed design"));
    f.WaitForDraw();
    f.WaitForCarved();
    EXPECT_EQ(f.DrawCount(), 2);
    EXPECT_EQ(f.ShownDrawing()->Grooves.PanelWidth, 30);
    EXPECT_EQ(carved->Shown().Drawn->Params, f.Parameters());
    EXPECT_FALSE(marker->isVisible());
    // The gallery shows the same design with the same seed marked.
    pages->setCurrentWidget(Named<QWidget>(f, "seeds"));
    f.WaitForGallery();
    EXPECT_TRUE(Named<QLabel>(f, "seeds-caption")->text().contains("200"));
    pages->setCurrentWidget(carved);

    // The unit switch: until the pattern is drawn in millimetres the carved
    // picture keeps its inch caption; then both are metric.
    const QString inchCaption = Named<QLabel>(f, "carved-caption")->text();
    ASSERT_TRUE(inchCaption.contains(" in ")) << inchCaption.toStdString();
    drawn.clear();
    QTest::mouseClick(Check(f, "mm"), Qt::LeftButton);
    EXPECT_EQ(Named<QLabel>(f, "carved-caption")->text(), inchCaption);
    if (drawn.isEmpty()) {
        ASSERT_TRUE(drawn.wait(120000));
    }
    f.WaitForDraw();
    f.WaitForCarved();
    EXPECT_EQ(f.ShownDrawing()->Grooves.Units, Unit::Millimetre);
    EXPECT_TRUE(Named<QLabel>(f, "carved-caption")->text().contains(" mm ")) << Named<QLabel>(f, "carved-caption")->text().toStdString();
    EXPECT_TRUE(Named<QLabel>(f, "estimates")->text().isEmpty() ||
                !Named<QLabel>(f, "estimates")->text().contains(" in/min"));

    // Live off: a change waits for Draw, and the marker says so.
    Check(f, "live")->setChecked(false);
    Spin(f, "groove-sets")->setValue(10);
    WAIT_UNTIL(marker->isVisible()); // (it stays until Draw)
    EXPECT_TRUE(marker->text().contains("Draw (F5)"));
    EXPECT_FALSE(f.DrawRunning());
    f.Redraw();
    f.WaitForDraw();
    EXPECT_FALSE(marker->isVisible());
    EXPECT_TRUE(w.errors.isEmpty());
}

// A large panel, then a small one: the carved picture is made at the small
// panel's own scale (it stayed a mosaic of large blocks until a zoom).
TEST(Window, TheCarvedPictureFollowsTheScaleOfANewPanelSize)
{
    Window w({"grovanta", "mm=TRUE"});
    MainWindow& f = w.form;
    f.resize(800, 700);
    f.show();
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "carved"));
    LayerView* v = Named<LayerView>(f, "view-carved");
    auto* pages = Named<QTabWidget>(f, "pages");
    for (bool away : {false, true}) // drawn with the page on show, or elsewhere and then shown
        for (float side : {3000.0f, 600.0f}) {
            if (away) pages->setCurrentIndex(1);
            Spin(f, "panel-width")->setValue(side);
            Spin(f, "panel-height")->setValue(side);
            f.Redraw();
            f.WaitForDraw();
            pages->setCurrentWidget(Named<QWidget>(f, "carved"));
            f.WaitForCarved();
            ASSERT_FALSE(v->Picture().isNull());
            EXPECT_NEAR(v->PictureScale(), std::min(1.0, v->Zoom()), 0.02) << side << (away ? " drawn elsewhere" : "");
        }
}

// The title names the open design and marks unsaved changes.
TEST(Window, TheTitleNamesTheDesignAndMarksUnsavedChanges)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    EXPECT_EQ(f.windowTitle(), "Zanthrop Grovanta 20130206");
    Spin(f, "groove-sets")->setValue(12);
    EXPECT_EQ(f.windowTitle(), "Zanthrop Grovanta 20130206 *");
    const QString path = QString::fromStdString((dir.path / "door.grovanta").string());
    f.ChooseDesignToSave = [&](const QString&) { return path; };
    f.SaveDesignToChooser();
    EXPECT_EQ(f.windowTitle(), "Zanthrop Grovanta 20130206 - door.grovanta");
    Check(f, "svg")->setChecked(!Check(f, "svg")->isChecked());
    EXPECT_EQ(f.windowTitle(), "Zanthrop Grovanta 20130206 - door.grovanta *");
    Check(f, "svg")->setChecked(!Check(f, "svg")->isChecked());
    EXPECT_EQ(f.windowTitle(), "Zanthrop Grovanta 20130206 - door.grovanta") << "back as saved";
    Window other;
    ASSERT_TRUE(other.form.OpenDesign(path));
    other.form.WaitForDraw();
    EXPECT_EQ(other.form.windowTitle(), "Zanthrop Grovanta 20130206 - door.grovanta");
}

// Closing a window whose design has changes not kept asks first: Cancel
// stays, Save keeps them in the design file and then closes (a cancelled
// chooser stays), Discard closes; a kept design closes without a word.
TEST(Window, ClosingWithUnsavedChangesAsksSaveDiscardOrCancel)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    f.show();
    QStringList asked;
    MainWindow::Unsaved answer = MainWindow::Unsaved::Cancel;
    f.AskUnsaved = [&](const QString& m) { return asked << m, answer; };
    EXPECT_TRUE(f.close()) << "nothing changed: closed without a question";
    EXPECT_TRUE(asked.isEmpty());
    f.show();
    Spin(f, "groove-sets")->setValue(12);
    ASSERT_TRUE(f.DesignChanged());
    EXPECT_FALSE(f.close());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("not kept in a design file")) << asked[0].toStdString();
    EXPECT_TRUE(f.isVisible());
    // Save, but the chooser is cancelled: the window stays.
    answer = MainWindow::Unsaved::Save;
    f.ChooseDesignToSave = [](const QString&) { return QString(); };
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    // Save into a file: kept, then closed.
    const QString path = QString::fromStdString((dir.path / "kept.grovanta").string());
    f.ChooseDesignToSave = [&](const QString&) { return path; };
    EXPECT_TRUE(f.close());
    ASSERT_TRUE(fs::exists(dir.path / "kept.grovanta"));
    Window v;
    ASSERT_TRUE(v.form.OpenDesign(path));
    v.form.WaitForDraw();
    EXPECT_EQ(Spin(v.form, "groove-sets")->text(), "12");
    // Discard: closed, nothing written.
    f.show();
    Spin(f, "groove-sets")->setValue(14);
    answer = MainWindow::Unsaved::Discard;
    asked.clear();
    EXPECT_TRUE(f.close());
    EXPECT_EQ(asked.size(), 1);
    Window u;
    ASSERT_TRUE(u.form.OpenDesign(path));
    u.form.WaitForDraw();
    EXPECT_EQ(Spin(u.form, "groove-sets")->text(), "12") << "discarded: the file as kept";
}

namespace {

// The spread of the brightness over the pixels of a picture that are not
// the background (its top-left pixel), and how many those are.
std::pair<double, double> Spread(const QImage& picture)
{
    const QRgb back = picture.pixel(0, 0);
    double sum = 0, squares = 0, n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            if (c == back) continue;
            const double v = qGray(c);
            sum += v, squares += v * v, ++n;
        }
    if (n == 0) return {0, 0};
    return {std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n))), n / (picture.width() * picture.height())};
}

// The window's Carved page drawn and turned to 3D, its first frame drawn;
// null where the display has no OpenGL.
ReliefView3D* ShowIn3D(MainWindow& f)
{
    auto* page = Named<CarvedPage>(f, "carved");
    Named<QTabWidget>(f, "pages")->setCurrentWidget(page);
    f.Redraw();
    f.WaitForDraw();
    page->findChild<QCheckBox*>("carved-3d")->setChecked(true);
    f.WaitForCarved();
    QApplication::processEvents();
    ReliefView3D* v = page->View3D();
    if (v == nullptr) return nullptr;
    v->grabFramebuffer();
    f.WaitForCarved();
    return v;
}

} // namespace

// The carved panel in 3D: a lit surface that turns, under a light that
// can graze it; where the display has no OpenGL the page says so and the
// window goes on with the picture from above.
TEST(Window, TheCarvedPanelIn3DTurnsAndAGrazingLightModelsItsGrooves)
{
    Window w;
    MainWindow& f = w.form;
    f.resize(1024, 768);
    f.show();
    auto* page = Named<CarvedPage>(f, "carved");
    if (ShowIn3D(f) == nullptr) {
        EXPECT_TRUE(Named<QLabel>(f, "no-3d")->isVisible());
        EXPECT_TRUE(Named<QLabel>(f, "no-3d")->text().contains("OpenGL"));
        EXPECT_TRUE(Named<LayerView>(f, "view-carved")->isVisible()) << "the picture from above stays";
        page->findChild<QCheckBox*>("carved-3d")->setChecked(false);
        EXPECT_FALSE(Named<QLabel>(f, "no-3d")->isVisible());
        GTEST_SKIP() << "no OpenGL on this display; the 3D view itself is tested under Xvfb";
    }
    ReliefView3D* v = page->View3D();
    ASSERT_TRUE(v->isVisible());
    page->SetLight(90, 12);
    const QImage grazing = v->grabFramebuffer();
    const auto [grazingSpread, covered] = Spread(grazing);
    EXPECT_GT(covered, 0.3) << "the panel fills much of the view";
    EXPECT_GT(grazingSpread, 10) << "not one flat colour";
    page->SetLight(90, 90);
    const QImage flat = v->grabFramebuffer();
    EXPECT_NE(flat, grazing);
    EXPECT_GT(grazingSpread, Spread(flat).first * 1.5) << "a grazing light shades the grooves more than a flat one";
    page->SetLight(90, 12);
    const QImage hanging = v->grabFramebuffer();
    v->Orbit(25, 10);
    const QImage turned = v->grabFramebuffer();
    EXPECT_NE(turned, hanging);
    page->findChild<QPushButton*>("reset-3d")->click();
    EXPECT_EQ(v->grabFramebuffer(), hanging) << "reset: as it hangs again";
    // The material and a new seed follow.
    page->findChild<QComboBox*>("carved-material")->setCurrentIndex(1);
    const QImage grey = v->grabFramebuffer();
    EXPECT_NE(grey, grazing);
    QTest::keyClick(Spin(f, "seed"), Qt::Key_Up);
    f.WaitForDraw();
    f.WaitForCarved();
    EXPECT_NE(v->grabFramebuffer(), grey);
    EXPECT_EQ(page->Shown().Drawn->Params.Seed, 201);
    // Its caption gives the panel as it hangs, as the fields do, upright too.
    EXPECT_TRUE(Named<QLabel>(f, "carved-caption")->text().endsWith(", in 3D: 24 x 24 in, grooves along X"))
        << Named<QLabel>(f, "carved-caption")->text().toStdString();
    // An oval door is an oval slab: about a quarter less of the view is
    // the panel (pi / 4 of its box, seen in perspective), and its box's
    // corner above the view's middle shows the background.
    const double square = Spread(v->grabFramebuffer()).second;
    QComboBox* outline = Named<QComboBox>(f, "outline");
    outline->setCurrentIndex(outline->findText("Oval"));
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    const QImage oval = v->grabFramebuffer();
    EXPECT_LT(Spread(oval).second, square * 0.85);
    EXPECT_GT(Spread(oval).second, square * 0.65);
    outline->setCurrentIndex(outline->findText("Rectangle"));
    Spin(f, "panel-width")->setText("30");
    Spin(f, "panel-height")->setText("20");
    Named<QComboBox>(f, "orientation")->setCurrentIndex(1);
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    EXPECT_TRUE(Named<QLabel>(f, "carved-caption")->text().endsWith(", in 3D: 30 x 20 in, grooves along Y"))
        << Named<QLabel>(f, "carved-caption")->text().toStdString();
}

namespace {

// The panel's pixels of a frame of the 3D view: those not of the
// background (its top-left pixel), as grey levels.
std::vector<int> PanelGreys(const QImage& frame, int* clipped = nullptr)
{
    const QRgb back = frame.pixel(0, 0);
    std::vector<int> greys;
    int clip = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb c = frame.pixel(x, y);
            if (c == back) continue;
            greys.push_back(qGray(c));
            clip += qRed(c) == 255 || qGreen(c) == 255 || qBlue(c) == 255;
        }
    if (clipped != nullptr) *clipped = clip;
    return greys;
}

// The grooves' direction on screen: the angle (degrees, 0 along the rows)
// across which the brightness changes least, from the picture's gradients
// over its middle half.
double GrooveAngle(const QImage& frame)
{
    double xx = 0, yy = 0, xy = 0;
    for (int y = frame.height() / 4; y < frame.height() * 3 / 4; ++y)
        for (int x = frame.width() / 4; x < frame.width() * 3 / 4; ++x) {
            const double gx = qGray(frame.pixel(x + 1, y)) - qGray(frame.pixel(x - 1, y));
            const double gy = qGray(frame.pixel(x, y + 1)) - qGray(frame.pixel(x, y - 1));
            xx += gx * gx, yy += gy * gy, xy += gx * gy;
        }
    // The gradients' main direction, turned a quarter.
    return 0.5 * std::atan2(2 * xy, xx - yy) * 180 / kPiDouble + 90;
}

// How stepped the shadows' edges are: the edges where the picture turns
// dark going down are followed across the columns (to a fraction of a
// pixel), and the share of their points that lie 0.6 pixels or more off
// the edge smoothed over 25 columns is returned, and how many were
// followed. A surface shaded by its mesh's triangles shows saw-teeth there.
std::pair<double, int> SteppedEdges(const QImage& frame)
{
    const int W = frame.width(), H = frame.height();
    std::vector<int> sample;
    for (int y = 0; y < H; y += 3)
        for (int x = 0; x < W; x += 3) sample.push_back(qGray(frame.pixel(x, y)));
    std::sort(sample.begin(), sample.end());
    const double threshold = (sample[sample.size() / 10] + sample[sample.size() * 9 / 10]) / 2.0;
    auto edges = [&](int x) {
        std::vector<double> out;
        for (int y = 1; y < H; ++y) {
            const double a = qGray(frame.pixel(x, y - 1)), b = qGray(frame.pixel(x, y));
            if (a > threshold && b <= threshold) out.push_back(y - 1 + (a - threshold) / (a - b));
        }
        return out;
    };
    std::vector<std::vector<double>> columns;
    for (int x = 0; x < W; ++x) columns.push_back(edges(x));
    int points = 0, off = 0;
    for (const double start : columns[size_t(W / 2)])
        for (const int step : {1, -1}) {
            std::vector<double> track;
            double y = start;
            for (int x = W / 2 + step; x >= 0 && x < W; x += step) {
                double best = 1e9;
                for (double c : columns[size_t(x)])
                    if (std::fabs(c - y) < std::fabs(best - y)) best = c;
                if (std::fabs(best - y) > 4) break;
                track.push_back(y = best);
            }
            constexpr int k = 12;
            for (int i = k; i + k < int(track.size()); ++i) {
                double mean = 0;
                for (int j = i - k; j <= i + k; ++j) mean += track[size_t(j)];
                mean /= 2 * k + 1;
                ++points;
                off += std::fabs(track[size_t(i)] - mean) >= 0.6;
            }
        }
    return {points > 0 ? double(off) / points : 1.0, points};
}

} // namespace

// The 3D view as a customer is shown it: no flat shadows and no clipped
// highlights in the first view, shadow edges without steps however near,
// a turntable that keeps the door upright and its grooves level, the
// light across the grooves, a picture saved at any size.
TEST(Window, TheCarvedPanelIn3DIsShadedAsAPhotographAndTurnsOnATurntable)
{
    Window w;
    MainWindow& f = w.form;
    f.resize(1024, 768);
    f.show();
    auto* page = Named<CarvedPage>(f, "carved");
    ReliefView3D* v = ShowIn3D(f);
    if (v == nullptr) GTEST_SKIP() << "no OpenGL on this display; tested under Xvfb";
    // The first view: the door as it hangs, seen from one side, the light
    // from the top across grooves along X.
    EXPECT_EQ(v->View().Azimuth, 90);
    EXPECT_GT(std::fabs(v->View().Yaw), 5);
    int clipped = 0;
    std::vector<int> greys = PanelGreys(v->grabFramebuffer(), &clipped);
    ASSERT_GT(greys.size(), size_t(50000));
    std::sort(greys.begin(), greys.end());
    const size_t dark = greys.size() * 21 / 100;
    EXPECT_GE(greys[dark] - greys[0], 20) << "the darkest fifth keeps its form";
    EXPECT_LE(clipped, int(greys.size() / 100)) << "at most 1 % of the panel clips";
    // Near, face on, under a grazing light, in grey (no grain): smooth
    // shadow edges.
    page->findChild<QComboBox*>("carved-material")->setCurrentIndex(1);
    page->ShowView("Front");
    page->SetLight(90, 12);
    SceneView near = v->View();
    near.Distance = 0.15;
    v->SetView(near);
    const auto [stepped, followed] = SteppedEdges(v->grabFramebuffer());
    EXPECT_GT(followed, 2000) << "shadow edges to follow";
    EXPECT_LT(stepped, 0.01) << "share of the edges' points off the smoothed edge";
    // A horizontal drag turns the door about its vertical axis: its grooves
    // stay level on the screen (a spin about its face would turn them 40 deg).
    page->ShowView("Front");
    const double level = GrooveAngle(v->grabFramebuffer());
    EXPECT_NEAR(std::remainder(level, 180.0), 0, 5);
    const QPointF from(v->width() / 2.0, v->height() / 2.0), to = from + QPointF(100, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, v->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &press);
    EXPECT_TRUE(v->Turning()) << "plain frames while dragging";
    QMouseEvent move(QEvent::MouseMove, to, v->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, v->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &release);
    EXPECT_FALSE(v->Turning());
    EXPECT_NEAR(v->View().Yaw, 40, 1e-9);
    EXPECT_EQ(v->View().Pitch, 0) << "up stays up";
    const double turned = GrooveAngle(v->grabFramebuffer());
    EXPECT_NEAR(std::remainder(turned, 180.0), 0, 5) << "grooves level after the turn";
    // The raking views set the light; Reset is the door as it hangs.
    page->ShowView("Raking left");
    EXPECT_EQ(v->View().Azimuth, 180);
    EXPECT_EQ(page->findChild<QSlider*>("light-azimuth")->value(), 180);
    page->findChild<QPushButton*>("reset-3d")->click();
    EXPECT_EQ(v->View().Yaw, SceneView().Yaw);
    // An upright texture's default light grazes across its grooves, from
    // the left; a light the user set stays.
    Named<QComboBox>(f, "orientation")->setCurrentIndex(1);
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    EXPECT_EQ(page->findChild<QSlider*>("light-azimuth")->value(), 180);
    page->SetLight(45, 30);
    Named<QComboBox>(f, "orientation")->setCurrentIndex(0);
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    EXPECT_EQ(page->findChild<QSlider*>("light-azimuth")->value(), 45);
    // A picture at a chosen size, larger than the view (drawn in tiles).
    const QImage picture = v->Picture(QSize(2400, 1350));
    EXPECT_EQ(picture.size(), QSize(2400, 1350));
    EXPECT_GT(PanelGreys(picture).size(), size_t(2400 * 1350 / 5));
}

// A cabinet layout in 3D: each panel a slab of its own where it lies on
// the front, the gaps between them open, each named.
TEST(Window, ALayoutIn3DShowsEachPanelWithTheGapsBetween)
{
    Window w({"grovanta", "mm=TRUE"});
    MainWindow& f = w.form;
    f.resize(1600, 900);
    f.show();
    // Three doors 50 mm apart.
    Design d = f.CurrentDesign();
    Layout doors;
    for (int k = 0; k < 3; ++k) doors.Panels.push_back({"Door" + std::to_string(k + 1), 450, 700, 500.0 * k, 0, {}});
    ASSERT_TRUE(ApplyLayout(d.Settings, doors));
    f.ApplyDesign(d);
    auto* page = Named<CarvedPage>(f, "carved");
    ReliefView3D* v = ShowIn3D(f);
    if (v == nullptr) GTEST_SKIP() << "no OpenGL on this display; tested under Xvfb";
    ASSERT_NE(v->Scene(), nullptr);
    std::vector<std::string> names;
    for (const ReliefScene::Label& l : v->Scene()->Labels) names.push_back(l.Text);
    EXPECT_EQ(names.size(), f.CurrentEntries().PanelLayout.Panels.size());
    EXPECT_EQ(names, (std::vector<std::string>{"Door1", "Door2", "Door3"}));
    page->ShowView("Front");
    const QImage frame = v->grabFramebuffer();
    // Along a row between the names and the panels' bottom: panel, gap,
    // panel, gap, panel.
    const QRgb back = frame.pixel(0, 0);
    int bottom = frame.height() / 2;
    while (bottom + 1 < frame.height() && frame.pixel(frame.width() / 2, bottom + 1) != back) ++bottom;
    const int y = (frame.height() / 2 + bottom) / 2;
    int runs = 0;
    bool inPanel = false;
    for (int x = 0; x < frame.width(); ++x) {
        const bool panel = frame.pixel(x, y) != back;
        runs += panel && !inPanel;
        inPanel = panel;
    }
    EXPECT_EQ(runs, 3) << "three slabs with the background between them";
}

// What is handed to a customer from the window: the Carved page's picture
// at a chosen size, and a proof sheet of the favourites (or of the
// gallery's page) written beside the window.
TEST(Window, SavePictureAndProofSheetHandOverTheCarvedPanel)
{
    Window w;
    MainWindow& f = w.form;
    f.show();
    const TempDir dir;
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "carved"));
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    QSize offered;
    f.ChoosePicture = [&](const QString&, QSize size) {
        offered = size;
        return MainWindow::PictureChoice{dir.Prefix() + "door.png", QSize(800, 600)};
    };
    f.SavePicture();
    EXPECT_EQ(offered, Named<QWidget>(f, "view-carved")->size()) << "the view's size offered first";
    const QImage picture(dir.Prefix() + "door.png");
    ASSERT_FALSE(picture.isNull()) << w.errors.join('\n').toStdString();
    EXPECT_EQ(picture.size(), QSize(600, 600)) << "the square page fitted to 800 x 600";
    EXPECT_EQ(Named<QLabel>(f, "status")->text(), "Saved the picture \"door.png\" (600 x 600)");
    // The proof sheet offers the gallery's page, then the favourites.
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "seeds"));
    f.WaitForGallery();
    QString seedsOffered;
    f.ChooseProofSeeds = [&](const QString& offer) {
        seedsOffered = offer;
        return QString("99");
    };
    f.ChooseProofSheet = [&](const QString&) { return dir.Prefix() + "proof.pdf"; };
    f.SaveProofSheet();
    const int first = f.GalleryFirstSeed(), count = int(Thumbs(f).size());
    EXPECT_EQ(seedsOffered, QString("%1-%2").arg(first).arg(first + count - 1));
    ASSERT_EQ(w.errors.size(), 1) << "a seed out of range is said";
    EXPECT_TRUE(w.errors[0].contains("outside the seeds 100 to 10000")) << w.errors[0].toStdString();
    EXPECT_FALSE(fs::exists(dir.path / "proof.pdf"));
    Named<QToolButton>(f, "seed-favourite-1")->click();
    Named<QToolButton>(f, "seed-favourite-3")->click();
    f.ChooseProofSeeds = [&](const QString& offer) {
        seedsOffered = offer;
        return offer;
    };
    f.SaveProofSheet();
    f.WaitForProofSheet();
    EXPECT_EQ(seedsOffered, "favourites");
    ASSERT_TRUE(fs::exists(dir.path / "proof.pdf")) << w.errors.join('\n').toStdString();
    EXPECT_EQ(Named<QLabel>(f, "status")->text(), "Saved the proof sheet \"proof.pdf\" (2 seeds, 2 pages)");
    const testutil::ProcessResult text = testutil::RunCommand("pdftotext proof.pdf -", dir.path);
    EXPECT_NE(text.out.find("Seed " + std::to_string(first + 1)), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Seed " + std::to_string(first + 3)), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("Seed " + std::to_string(first + 2)), std::string::npos) << text.out;
}

// Tab visits the controls in the order they are read; Ctrl+Tab and
// Ctrl+PgDn change pages.
TEST(Window, TabFollowsReadingOrderAndCtrlTabChangesPages)
{
    Window w;
    MainWindow& f = w.form;
    f.show();
    QApplication::setActiveWindow(&f);
    const std::vector<std::string> reading = {
        "draw", "seed", "show-material", "open-design", "save-design", "live", "pages", "mm", "panel-width",
        "panel-height", "border-x", "border-y", "groove-sets", "three-layers", "orientation", "min-cycle-width", "max-cycle-width",
        "min-height", "max-height", "wobbles-per-line", "wobble-amplitude", "progressive-wobble-shift",
        "symmetric-left-right", "variable-heights", "symmetric-top-bottom", "evolutionary", "cycle-width",
        "cycle-height", "groove-x-offset", "select-save-path", "save-all", "basename", "svg", "dxf", "relief", "trim",
        "overcut", "notes"};
    std::vector<std::string> visited;
    QWidget* at = Named<QWidget>(f, "draw");
    for (size_t k = 0; k < 200 && visited.size() < reading.size(); ++k) {
        const std::string n = at->objectName().toStdString();
        if (at->isVisible() && (at->focusPolicy() & Qt::TabFocus) &&
            std::find(reading.begin(), reading.end(), n) != reading.end())
            visited.push_back(n);
        at = at->nextInFocusChain();
    }
    EXPECT_EQ(visited, reading);
    auto* pages = Named<QTabWidget>(f, "pages");
    Spin(f, "panel-width")->setFocus();
    QTest::keyClick(&f, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    QTest::keyClick(&f, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 2);
    QTest::keyClick(&f, Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages->currentIndex(), 0);
}

TEST(Window, ABurstOfSeedsDrawsOnlyTheLastToTheEnd)
{
    Window w;
    MainWindow& f = w.form;
    // Two draws first: the burst then draws into a drawing used before.
    Spin(f, "min-height")->setValue(0.2f);
    for (int i = 0; i < 2; ++i) {
        f.Redraw();
        f.WaitForDraw();
    }
    Spin(f, "min-height")->setValue(0.1f);
    // A draw that finishes only once the burst is over (or is cancelled)
    // and tells which seeds it finished. A cancelled one leaves a whole
    // pattern of its seed in the drawing, which the next draw then draws over.
    std::vector<int> finished;
    std::mutex m;
    // (A draw cancelled during the burst stops once it is over.)
    Gate burstOver;
    f.SetDraw([&, wait = burstOver.WaitOpen()](Drawing& d, const DesignParameters& p, DrawControl* c) {
        DrawLayers(d, p);
        wait();
        if (c->Cancel) throw DrawCancelled();
        std::lock_guard<std::mutex> hold(m);
        finished.push_back(p.Seed);
    });
    for (int i = 0; i < 6; ++i) QTest::keyClick(Spin(f, "seed"), Qt::Key_Up);
    EXPECT_TRUE(f.DrawRunning());
    burstOver.Open();
    f.WaitForDraw();
    EXPECT_EQ(finished, std::vector<int>{206});
    EXPECT_EQ(f.DrawCount(), 3);

    // The same state as one draw of that seed, in turn.
    Drawing direct;
    DrawLayers(direct, f.Parameters());
    for (int i = 0; i < 3; ++i) {
        const Raster& a = (*f.ShownDrawing()).Image[i];
        ASSERT_EQ(a.Width(), direct.Image[i].Width());
        for (int y = 0; y < a.Height(); ++y)
            ASSERT_EQ(0, std::memcmp(a.Row(y), direct.Image[i].Row(y), a.StrideBytes())) << "layer " << i << " row " << y;
    }
    EXPECT_EQ(DocLines(*f.ShownDrawing(), kAllLayers), DocLines(direct, kAllLayers));
    EXPECT_TRUE(Named<QPlainTextEdit>(f, "notes")->toPlainText().startsWith("Random Seed : 206"));
    EXPECT_EQ((*f.ShownDrawing()).Report.front(), "Random Seed : 206");
}

TEST(Window, CancelKeepsThePreviousPatternAndTheWindowGoesOn)
{
    Window w;
    MainWindow& f = w.form;
    f.Redraw();
    f.WaitForDraw();
    const uint64_t black = (*f.ShownDrawing()).Image[0].CountBlack();
    const QString report = Named<QPlainTextEdit>(f, "notes")->toPlainText();
    // A draw that would never end unless cancelled (the gate opens when
    // the test has cancelled it).
    Gate cancelled;
    f.SetDraw([wait = cancelled.WaitOpen()](Drawing&, const DesignParameters&, DrawControl* c) {
        wait();
        EXPECT_TRUE(c->Cancel);
        throw DrawCancelled();
    });
    QTest::keyClick(Spin(f, "seed"), Qt::Key_Up);
    // The progress and its Cancel appear after a moment (the limit is only
    // where the test gives up on a machine that never shows them).
    WAIT_UNTIL(!Named<QPushButton>(f, "cancel-draw")->isHidden());
    EXPECT_FALSE(Named<QProgressBar>(f, "draw-progress")->isHidden());
    Named<QPushButton>(f, "cancel-draw")->click();
    cancelled.Open();
    f.WaitForDraw();
    EXPECT_TRUE(Named<QPushButton>(f, "cancel-draw")->isHidden());
    EXPECT_EQ(f.DrawCount(), 1);
    EXPECT_EQ((*f.ShownDrawing()).Image[0].CountBlack(), black);
    EXPECT_EQ(Named<QPlainTextEdit>(f, "notes")->toPlainText(), report);
    EXPECT_TRUE(Named<QLabel>(f, "status")->text().contains("cancelled"));
    f.SetDraw([](Drawing& d, const DesignParameters& p, DrawControl* c) { DrawLayers(d, p, true, c); });
    f.Redraw();
    f.WaitForDraw();
    EXPECT_EQ(f.DrawCount(), 2);
    EXPECT_TRUE(w.errors.isEmpty());
}

TEST(Window, SaveAllWaitsForItsDrawAndSaysWhatItWrote)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "S");
    f.SaveAll();
    EXPECT_TRUE(fs::is_empty(dir.path)); // not before its draw
    f.WaitForDraw();
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.path)) files += e.path().filename().string()[0] != '.';
    EXPECT_EQ(Named<QLabel>(f, "status")->text(), QString("Saved %1 files in %2").arg(files).arg(f.SavePath()));
}

// Save All saves the design of the click: seed steps right after it draw
// on, but the set written is the clicked seed's; closing the window before
// the save's draw has ended asks, then finishes the save.
TEST(Window, SaveAllSavesTheClickedDesignAndClosingFinishesIt)
{
    TempDir dir;
    {
        Window w;
        MainWindow& f = w.form;
        SaveInto(f, dir, "Clicked");
        Spin(f, "seed")->setValue(200);
        f.SaveAll();
        for (int seed : {201, 202, 203}) Spin(f, "seed")->setValue(seed);
        f.WaitForDraw();
        EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
        const std::string report = testutil::ReadFile(dir.path / "Clicked.txt");
        EXPECT_NE(report.find("Random Seed : 200\r\n"), std::string::npos) << report.substr(0, 60);
        EXPECT_EQ(Spin(f, "seed")->text(), "203");
    }
    {
        Window w;
        MainWindow& f = w.form;
        SaveInto(f, dir, "Closed");
        int asked = 0;
        f.ConfirmQuitAfterSave = [&] { return ++asked, true; };
        Spin(f, "seed")->setValue(4711);
        f.SaveAll();
        f.close();
        EXPECT_EQ(asked, 1);
        EXPECT_NE(testutil::ReadFile(dir.path / "Closed.txt").find("Random Seed : 4711\r\n"), std::string::npos);
        EXPECT_TRUE(fs::exists(dir.path / "Closed_L1.BMP"));
    }
}

TEST(Window, LayerViewsZoomAboutTheCursorAndPan)
{
    Window w;
    MainWindow& f = w.form;
    f.resize(700, 800);
    f.show();
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "layer-1"));
    LayerView* v = Named<LayerView>(f, "view-layer-1");
    f.Redraw();
    f.WaitForDraw();
    QApplication::processEvents();
    const Raster& r = (*f.ShownDrawing()).Image[0];
    // Fitted: the whole page in the view.
    EXPECT_NEAR(v->Zoom(), std::min(double(v->width()) / r.Width(), double(v->height()) / r.Height()), 1e-9);
    const QPointF at(123, 77);
    const QPointF before = v->RasterAt(at);
    QWheelEvent in(at, v->mapToGlobal(at), QPoint(), QPoint(0, 120 * 3), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &in);
    EXPECT_GT(v->Zoom(), 1.9 * std::min(double(v->width()) / r.Width(), double(v->height()) / r.Height()));
    EXPECT_NEAR(v->RasterAt(at).x(), before.x(), 1e-6);
    EXPECT_NEAR(v->RasterAt(at).y(), before.y(), 1e-6);
    // Dragging moves the picture with the mouse.
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 180), v->mapToGlobal(QPointF(150, 180)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &move);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(150, 180));
    EXPECT_NEAR(v->RasterAt(QPointF(150, 180)).x(), before.x() + (200 - 123) / v->Zoom(), 1e-6);
    // 1:1 shows raster pixels crisp: each is one raster pixel, black or white.
    v->ActualSize(at);
    EXPECT_DOUBLE_EQ(v->Zoom(), 1);
    const QImage& img = v->Scaled();
    ASSERT_FALSE(img.isNull());
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 5) {
            const int g = qGray(img.pixel(x, y));
            ASSERT_TRUE(g == 0 || g == 255) << x << "," << y;
        }
    // Scaled down, grey: the pixels a screen pixel covers are averaged.
    QTest::keyClick(v, Qt::Key_F);
    bool grey = false;
    const QImage& fit = v->Scaled();
    for (int y = 0; y < fit.height() && !grey; ++y)
        for (int x = 0; x < fit.width() && !grey; ++x) grey = qGray(fit.pixel(x, y)) % 255 != 0;
    EXPECT_TRUE(grey);
    EXPECT_LE(fit.width(), v->width()); // only what is visible is computed
    EXPECT_LE(fit.height(), v->height());
}

TEST(Window, AllLayersAndThePromptBeforeTheFirstDraw)
{
    Window w;
    MainWindow& f = w.form;
    EXPECT_TRUE(Named<LayerView>(f, "view-all-layers")->Scaled().isNull());
    Named<LayerView>(f, "view-layer-1")->resize(300, 300);
    EXPECT_TRUE(Named<LayerView>(f, "view-layer-1")->Scaled().isNull()); // nothing drawn yet: the prompt to press Draw
    Named<LayerView>(f, "view-all-layers")->resize(400, 300);
    f.Redraw();
    f.WaitForDraw();
    const QImage& all = Named<LayerView>(f, "view-all-layers")->Scaled();
    ASSERT_FALSE(all.isNull());
    // Each layer's colour appears where only that layer has grooves.
    std::set<QRgb> colours;
    for (int y = 0; y < all.height(); ++y)
        for (int x = 0; x < all.width(); ++x) colours.insert(all.pixel(x, y));
    for (int i = 0; i < 3; ++i) {
        const QColor c = LayerColour(i);
        EXPECT_TRUE(colours.count(c.rgb())) << "layer " << i + 1;
    }
}

// The gallery shows the page of seeds that holds the current one, marked;
// a click makes a seed current and the grid stays where it is; Back
// returns to the seed before; a star marks a favourite, which the design
// keeps.
TEST(Window, SeedGalleryShowsTheCurrentSeedAmongItsNeighboursAndAClickKeepsTheGrid)
{
    Window w;
    MainWindow& f = w.form;
    f.resize(900, 800);
    f.show();
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "seeds"));
    f.WaitForGallery();
    const int count = int(Thumbs(f).size());
    ASSERT_GE(count, 4);
    const int first = 100 + (200 - 100) / count * count; // pages of `count` from the first seed, 100
    EXPECT_EQ(f.GalleryFirstSeed(), first);
    for (int k = 0; k < count; ++k) {
        EXPECT_EQ(Thumbs(f)[size_t(k)]->text(), QString::number(first + k));
        EXPECT_FALSE(Thumbs(f)[size_t(k)]->icon().isNull()) << k;
        EXPECT_EQ(Thumbs(f)[size_t(k)]->isChecked(), first + k == 200) << "only the current seed, 200, is marked";
    }
    const int at200 = 200 - first, other = at200 == 0 ? 1 : 0;
    // A thumbnail is that seed's pattern, drawn small: seeds differ.
    const QSize icon = Thumbs(f)[0]->iconSize();
    const QImage a = Thumbs(f)[0]->icon().pixmap(icon).toImage();
    const QImage b = Thumbs(f)[1]->icon().pixmap(icon).toImage();
    EXPECT_NE(a, b);
    const unsigned generations = f.GalleryGenerations();
    const QRect place = Thumbs(f)[size_t(other)]->geometry();
    QTest::mouseClick(Thumbs(f)[size_t(other)], Qt::LeftButton);
    const int chosen = first + other;
    EXPECT_EQ(Spin(f, "seed")->text(), QString::number(chosen));
    f.WaitForDraw();
    f.WaitForGallery();
    EXPECT_EQ(f.Parameters().Seed, chosen);
    EXPECT_EQ(f.GalleryFirstSeed(), first) << "the grid stays";
    EXPECT_EQ(Thumbs(f)[size_t(other)]->geometry(), place);
    EXPECT_TRUE(Thumbs(f)[size_t(other)]->isChecked());
    EXPECT_FALSE(Thumbs(f)[size_t(at200)]->isChecked());
    EXPECT_EQ(f.GalleryGenerations(), generations) << "the same seeds are not made again";
    EXPECT_EQ((*f.ShownDrawing()).Report.front(), "Random Seed : " + std::to_string(chosen));
    // Another page, another seed there, then Back twice.
    Named<QPushButton>(f, "seeds-next")->click();
    f.WaitForGallery();
    EXPECT_EQ(Thumbs(f)[0]->text(), QString::number(first + count));
    Thumbs(f)[1]->click();
    f.WaitForDraw();
    EXPECT_EQ(f.Parameters().Seed, first + count + 1);
    Named<QPushButton>(f, "seeds-back")->click();
    f.WaitForDraw();
    EXPECT_EQ(f.Parameters().Seed, chosen);
    EXPECT_EQ(f.GalleryFirstSeed(), first) << "back on the page of the seed";
    Named<QPushButton>(f, "seeds-back")->click();
    f.WaitForDraw();
    EXPECT_EQ(f.Parameters().Seed, 200);
    EXPECT_FALSE(Named<QPushButton>(f, "seeds-back")->isEnabled());
    // Stars: favourites of the design, kept by its file, undone as a step.
    EXPECT_FALSE(f.windowTitle().endsWith("*"));
    auto star = [&](int k) { return Named<QToolButton>(f, ("seed-favourite-" + std::to_string(k)).c_str()); };
    star(2)->click();
    star(0)->click();
    EXPECT_EQ(f.CurrentEntries().Favourites, (std::vector<int>{first, first + 2}));
    EXPECT_TRUE(f.windowTitle().endsWith("*"));
    EXPECT_TRUE(Named<QLabel>(f, "seeds-caption")->toolTip().endsWith("; 2 favourites"));
    f.Undo();
    EXPECT_EQ(f.CurrentEntries().Favourites, (std::vector<int>{first + 2}));
    EXPECT_FALSE(star(0)->isChecked());
    EXPECT_TRUE(star(2)->isChecked());
    const TempDir dir;
    const QString path = dir.Prefix() + "stars.grovanta";
    f.ChooseDesignToSave = [path](const QString&) { return path; };
    f.SaveDesignToChooser();
    EXPECT_FALSE(f.windowTitle().endsWith("*"));
    {
        Window other;
        ASSERT_TRUE(other.form.OpenDesign(path));
        EXPECT_EQ(other.form.CurrentEntries().Favourites, (std::vector<int>{first + 2}));
    }
    // A field's change brings new thumbnails of the new design.
    f.WaitForGallery();
    const QImage before = Thumbs(f)[0]->icon().pixmap(icon).toImage();
    Spin(f, "groove-sets")->setValue(5);
    f.WaitForGallery();
    const QImage rectangle = Thumbs(f)[0]->icon().pixmap(icon).toImage();
    EXPECT_NE(rectangle, before);
    // An oval door's thumbnails show what lies off it in the Carved page's grey.
    auto offDoor = [](const QImage& image) {
        long n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == QColor(236, 236, 236);
        return n;
    };
    QComboBox* outline = Named<QComboBox>(f, "outline");
    outline->setCurrentIndex(outline->findText("Oval"));
    f.WaitForGallery();
    const QImage oval = Thumbs(f)[0]->icon().pixmap(icon).toImage();
    EXPECT_GT(offDoor(oval), offDoor(rectangle) + oval.width() * oval.height() / 20)
        << "the corners of the panel's box, about a fifth of it";
}

// The Carved page: the relief model of the drawn pattern with the
// Machining page's tool, made on a worker for the last of a burst of seed
// steps, finer as the view zooms in, in the material chosen.
TEST(Window, TheCarvedPageShowsTheLastDrawnSeedCarvedWithTheToolOfTheFields)
{
    Window w;
    MainWindow& f = w.form;
    f.resize(700, 800);
    f.show();
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "carved"));
    CarvedPage* page = Named<CarvedPage>(f, "carved");
    LayerView* v = Named<LayerView>(f, "view-carved");
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    const unsigned first = page->Pictures();
    EXPECT_GE(first, 1u);
    for (int k = 0; k < 6; ++k) QTest::keyClick(Spin(f, "seed"), Qt::Key_Up);
    f.WaitForDraw();
    f.WaitForCarved();
    ASSERT_TRUE(page->Shown().Drawn);
    EXPECT_EQ(page->Shown().Drawn->Params.Seed, 206);
    EXPECT_LE(page->Pictures(), first + 3) << "a picture for every seed of the burst";
    // The picture is the relief model of the shown pattern at the view's
    // scale, lit and tinted as wood.
    const Pattern& grooves = f.ShownDrawing()->Grooves;
    const double ppu = grooves.PreviewPixelsPerUnit * v->PictureScale();
    EXPECT_NEAR(v->PictureScale(), v->Zoom(), 0.01); // fitted: one picture pixel a screen pixel
    HeightMap map;
    ASSERT_TRUE(CarvedPicture(map, grooves, MachiningOf(f.CurrentEntries()), GeometryOf(f.CurrentEntries()), ppu));
    const QImage model = ToImage(ShadedRelief(map, ReliefMaterial::Wood, PictureDepth(f.Parameters(), MachiningOf(f.CurrentEntries()))));
    EXPECT_EQ(v->Picture().convertToFormat(QImage::Format_RGB888), model);
    // Zoomed about a point: it stays under the cursor, and the picture
    // becomes finer, up to the previews' own pixels.
    const QPointF at(211, 157);
    const QPointF before = v->RasterAt(at);
    v->ZoomAbout(20, at);
    EXPECT_NEAR(v->RasterAt(at).x(), before.x(), 1e-6);
    EXPECT_NEAR(v->RasterAt(at).y(), before.y(), 1e-6);
    f.WaitForCarved();
    EXPECT_NEAR(v->PictureScale(), 1, 0.01);
    EXPECT_EQ(v->Picture().width(), f.ShownDrawing()->Image[0].Width());
    // Grey instead of wood; a V-bit instead of the ball: new pictures.
    const QImage wood = v->Picture();
    Named<QComboBox>(f, "carved-material")->setCurrentIndex(1);
    f.WaitForCarved();
    const QColor grey = v->Picture().pixelColor(5, 5);
    EXPECT_EQ(grey.red(), grey.blue()) << "a neutral grey";
    EXPECT_NE(wood.pixelColor(5, 5).red(), wood.pixelColor(5, 5).blue()) << "wood is tinted";
    const QImage ball = v->Picture();
    Named<QComboBox>(f, "tool-shape")->setCurrentIndex(int(ToolShape::VBit));
    f.WaitForCarved();
    EXPECT_NE(v->Picture(), ball);
    EXPECT_TRUE(Named<QLabel>(f, "carved-caption")->text().contains("V-bit")) << Named<QLabel>(f, "carved-caption")->text().toStdString();
    // A tool that cannot carve: said, no picture.
    Named<QComboBox>(f, "tool-shape")->setCurrentIndex(int(ToolShape::Flat));
    f.WaitForCarved();
    EXPECT_TRUE(v->Picture().isNull());
    EXPECT_TRUE(w.errors.isEmpty());
}

// The Machining page's estimates are planned on a worker for the fields of
// the moment: a change of the feed never leaves the old figures on show.
TEST(Window, TheEstimatesFollowTheMachiningFieldsAndUnitsTheUnitSwitch)
{
    Window w;
    MainWindow& f = w.form;
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "machining"));
    QLabel* estimates = Named<QLabel>(f, "estimates");
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    const QString atStart = estimates->text();
    EXPECT_TRUE(atStart.contains("L1: ")) << atStart.toStdString();
    EXPECT_TRUE(atStart.contains("job: cutting")) << atStart.toStdString();
    const double startFeed = Spin(f, "feed")->value();
    Spin(f, "feed")->setValue(float(startFeed / 2));
    EXPECT_FALSE(estimates->text().contains("job: cutting")) << "the old figures stay on show";
    f.WaitForCarved();
    const QString atHalf = estimates->text();
    ASSERT_TRUE(atHalf.contains("job: cutting")) << atHalf.toStdString();
    EXPECT_NE(atStart, atHalf);
    // The cutting lengths stay, the times double (rapids and the descents
    // held to the plunge rate aside): the first layer's minutes, from
    // "about M min S s".
    auto minutes = [](const QString& text) {
        const int at = text.indexOf("about ");
        return text.mid(at + 6).section(' ', 0, 0).toInt();
    };
    EXPECT_NEAR(minutes(atHalf), minutes(atStart) * 2.0, 2) << atStart.toStdString() << "\n" << atHalf.toStdString();
    // The units beside the fields follow the unit switch.
    EXPECT_EQ(Named<QLabel>(f, "unit-feed")->text(), "in/min");
    EXPECT_EQ(Named<QLabel>(f, "unit-tool-diameter")->text(), "in");
    EXPECT_EQ(Named<QLabel>(f, "unit-spindle")->text(), "rpm");
    EXPECT_EQ(Named<QLabel>(f, "unit-vbit-angle")->text(), "degrees");
    Check(f, "mm")->setChecked(true);
    EXPECT_EQ(Named<QLabel>(f, "unit-feed")->text(), "mm/min");
    EXPECT_EQ(Named<QLabel>(f, "unit-safe-height")->text(), "mm");
    EXPECT_EQ(Named<QLabel>(f, "unit-stepover")->text(), "%");
}

// The gallery's grid grows with the window at the slider's size, and the
// slider trades size for seeds; a seed's number is never cut; a thumbnail
// is the Carved page's picture scaled down; the detail switch shows each
// panel's middle at the previews' resolution, one pixel for one.
TEST(Window, TheSeedGalleryGrowsWithTheWindowAndShowsDetails1To1)
{
    Window w;
    MainWindow& f = w.form;
    f.resize(624, 770);
    f.show();
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "seeds"));
    QApplication::processEvents();
    f.WaitForGallery();
    auto wholeCaptions = [&] {
        for (QToolButton* b : Thumbs(f)) {
            const int need = b->iconSize().height() + b->fontMetrics().height();
            if (b->height() < need || !b->rect().contains(b->rect().center())) return false;
        }
        return true;
    };
    const size_t small = Thumbs(f).size();
    const QSize icon = Thumbs(f)[0]->iconSize();
    EXPECT_TRUE(wholeCaptions());
    f.resize(1500, 1000);
    QApplication::processEvents();
    WAIT_UNTIL(Thumbs(f).size() > small * 2);
    EXPECT_EQ(Thumbs(f)[0]->iconSize(), icon) << "more seeds at the same size";
    Named<QSlider>(f, "seeds-size")->setValue(400);
    QApplication::processEvents();
    f.WaitForGallery();
    EXPECT_EQ(Thumbs(f)[0]->iconSize(), QSize(400, 400));
    EXPECT_LT(Thumbs(f).size(), small * 2);
    EXPECT_EQ(f.GalleryFirstSeed(), 100 + 100 / int(Thumbs(f).size()) * int(Thumbs(f).size())) << "the page of 200";
    EXPECT_TRUE(wholeCaptions());
    // The thumbnail is the Carved page's picture (seed of the first
    // thumbnail) made at the previews' resolution and scaled down.
    const QImage whole = Thumbs(f)[0]->icon().pixmap(QSize(400, 400)).toImage().convertToFormat(QImage::Format_RGB888);
    EXPECT_TRUE(whole.width() >= 398 || whole.height() >= 398) << whole.width() << " x " << whole.height();
    {
        const int seed = f.GalleryFirstSeed();
        const Entries e = f.CurrentEntries();
        const CarvedDesign d = CarvedDesignOf(e, DrawnForPictures(e, seed));
        CarvedTop top;
        ASSERT_TRUE(MakeCarvedTop(top, d, d.Drawn->Drawn->Grooves.PreviewPixelsPerUnit, ReliefMaterial::Wood));
        const QImage carved = ToImage(ScaledDown(top.Picture, whole.width(), whole.height()));
        double sum = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                const QColor p = whole.pixelColor(x, y), q = carved.pixelColor(x, y);
                sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
            }
        EXPECT_LT(sum / (3.0 * whole.width() * whole.height()), 2.0) << "mean difference, in levels of 255";
    }
    // The smallest window: still whole captions.
    f.resize(f.minimumSize());
    QApplication::processEvents();
    f.WaitForGallery();
    EXPECT_GE(Thumbs(f).size(), size_t(1));
    EXPECT_TRUE(wholeCaptions());
    f.resize(1200, 1000);
    Named<QSlider>(f, "seeds-size")->setValue(150);
    QApplication::processEvents();
    Check(f, "seeds-detail")->setChecked(true);
    f.WaitForGallery();
    const QSize detailIcon = Thumbs(f)[0]->iconSize();
    const QImage detail = Thumbs(f)[0]->icon().pixmap(detailIcon).toImage().convertToFormat(QImage::Format_RGB888);
    const int side = std::min(detailIcon.width(), detailIcon.height());
    ASSERT_EQ(detail.width(), side);
    ASSERT_EQ(detail.height(), side);
    // The same square cut from the seed carved whole at the previews'
    // resolution: pixel for pixel.
    DesignParameters p = f.Parameters();
    p.Seed = f.GalleryFirstSeed();
    Drawing d;
    DrawLayers(d, p, false);
    const MachiningSettings m = MachiningOf(f.CurrentEntries());
    HeightMap map;
    ASSERT_TRUE(CarvedPicture(map, d.Grooves, m, GeometryOf(f.CurrentEntries()), d.Grooves.PreviewPixelsPerUnit));
    const QImage page = ToImage(ShadedRelief(map, ReliefMaterial::Wood, PictureDepth(p, m)));
    const QImage middle = page.copy(page.width() / 2 - side / 2, page.height() / 2 - side / 2, side, side);
    int differ = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) differ += detail.pixel(x, y) != middle.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

TEST(Window, EveryValueFitsItsFieldAndTheControlsScroll)
{
    Window w;
    MainWindow& f = w.form;
    int fields = 0;
    for (NumberField* spin : f.findChildren<NumberField*>()) {
        const Field* field = FindField(spin->objectName().toStdString());
        if (field == nullptr) continue;
        ++fields;
        for (float v : {spin->minimum(), spin->maximum()}) {
            spin->setValue(v);
            const int need = spin->fontMetrics().horizontalAdvance(spin->text());
            EXPECT_LE(need, FieldControls::TextRoom(spin)) << field->Key << ": " << spin->text().toStdString();
        }
    }
    EXPECT_GT(fields, 20);
    // A window smaller than the layout scrolls the controls page.
    f.show();
    f.resize(f.minimumSize());
    QApplication::processEvents();
    EXPECT_GE(f.minimumWidth(), 400);
    EXPECT_GE(f.minimumHeight(), 300);
    EXPECT_TRUE(Named<QScrollArea>(f, "controls-scroll")->verticalScrollBar()->maximum() > 0);
    Named<QScrollArea>(f, "controls-scroll")->ensureWidgetVisible(Named<QPushButton>(f, "save-all"));
    QApplication::processEvents();
    const QRect shown = Named<QScrollArea>(f, "controls-scroll")->viewport()->rect();
    const QRect button(Named<QPushButton>(f, "save-all")->mapTo(Named<QScrollArea>(f, "controls-scroll")->viewport(), QPoint(0, 0)), Named<QPushButton>(f, "save-all")->size());
    EXPECT_TRUE(shown.contains(button));
}

TEST(Window, ADrawAskedForDuringASaveStartsAfterIt)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "D");
    Check(f, "gcode")->setChecked(true);
    // The save is held while the seed is stepped.
    Gate save;
    f.SetBeforeSave(save.Stop());
    f.SaveAll();
    WAIT_UNTIL(save.Arrived());
    ASSERT_TRUE(f.SaveRunning());
    EXPECT_FALSE(Named<QPushButton>(f, "save-all")->isEnabled());
    QTest::keyClick(Spin(f, "seed"), Qt::Key_Up);
    EXPECT_FALSE(f.DrawRunning()); // waits for the save: the drawing is being written
    save.Open();
    f.WaitForDraw();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    EXPECT_TRUE(ReadFile(dir.path / "D.txt").rfind("Random Seed : 200", 0) == 0);
    EXPECT_EQ(f.Parameters().Seed, 201);
    EXPECT_EQ(f.DrawCount(), 2);
    EXPECT_EQ((*f.ShownDrawing()).Report.front(), "Random Seed : 201");
    EXPECT_TRUE(Named<QPushButton>(f, "save-all")->isEnabled());
}

// G-code that would cut for weeks (here at a feed of 0.1 in/min) is a
// slip until the user says otherwise: asked, nothing written on No, the
// whole set on Yes.
TEST(Window, ASaveThatWouldCutForWeeksAsksFirst)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "W");
    Check(f, "gcode")->setChecked(true);
    Spin(f, "feed")->setText("0.1");
    for (bool yes : {false, true}) {
        QStringList asked;
        f.ConfirmLongJob = [&](const QString& m) { return asked << m, yes; };
        f.SaveAll();
        f.WaitForDraw();
        ASSERT_EQ(asked.size(), 1) << yes;
        EXPECT_TRUE(asked[0].startsWith("The G-code would cut for about ")) << asked[0].toStdString();
        EXPECT_FALSE(asked[0].contains("--force")) << asked[0].toStdString();
        EXPECT_EQ(fs::exists(dir.path / "W_L3.nc"), yes);
        EXPECT_EQ(fs::exists(dir.path / "W.txt"), yes);
        EXPECT_TRUE(Named<QPushButton>(f, "save-all")->isEnabled());
    }
    EXPECT_NE(ReadFile(dir.path / "W_L1.nc").find("F0.1\n"), std::string::npos);
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
}

// The Machining page shows only what the chosen strategy and tool use, so
// no field on show does nothing.
TEST(Window, TheMachiningPageShowsTheFieldsThatApply)
{
    Window w;
    MainWindow& f = w.form;
    f.show();
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "machining"));
    auto shown = [&](const char* key) { return Named<QWidget>(f, key)->isVisible(); };
    struct Case {
        int strategy, shape;
        std::vector<const char*> on, off;
    } cases[] = {
        {0, 0, {"max-depth", "stock-thickness", "ramp-angle", "flutes", "step-down"},
         {"stepover", "depth", "depth-l1", "finish-allowance", "cut-direction", "layer-order", "vbit-angle", "vbit-tip"}},
        {0, 1, {"vbit-angle", "vbit-tip", "max-depth"}, {"stepover", "depth"}},
        {1, 2, {"stepover", "depth", "depth-l3", "finish-allowance", "cut-direction", "layer-order", "stock-thickness"},
         {"max-depth", "vbit-angle"}},
    };
    for (const Case& c : cases) {
        Named<QComboBox>(f, "strategy")->setCurrentIndex(c.strategy);
        Named<QComboBox>(f, "tool-shape")->setCurrentIndex(c.shape);
        for (const char* key : c.on) EXPECT_TRUE(shown(key)) << key << " " << c.strategy << c.shape;
        for (const char* key : c.off) EXPECT_FALSE(shown(key)) << key << " " << c.strategy << c.shape;
    }
    // Two layers: no third layer's depth.
    Check(f, "three-layers")->setChecked(false);
    EXPECT_FALSE(shown("depth-l3"));
    EXPECT_TRUE(shown("depth-l2"));
}

// The wheel over a choice that has no focus scrolls the page and changes
// nothing; once the choice has the focus, it chooses.
TEST(Window, TheWheelOverAnUnfocusedChoiceScrollsThePage)
{
    Window w;
    MainWindow& f = w.form;
    f.resize(624, 500);
    f.show();
    f.activateWindow(); // (a focused choice needs an active window)
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "machining"));
    QApplication::processEvents();
    auto* area = Named<QScrollArea>(f, "machining");
    QComboBox* shape = Named<QComboBox>(f, "tool-shape");
    ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << "the page should scroll at this size";
    area->verticalScrollBar()->setValue(0);
    f.setFocus();
    const int before = shape->currentIndex();
    auto wheel = [&](QWidget* target) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent down(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &down);
    };
    wheel(shape);
    EXPECT_EQ(shape->currentIndex(), before) << "the wheel changed the tool shape";
    EXPECT_GT(area->verticalScrollBar()->value(), 0) << "the page did not scroll";
    shape->setFocus();
    wheel(shape);
    EXPECT_NE(shape->currentIndex(), before) << "a focused choice takes the wheel";
}

// A range typed the wrong way round, or a number beyond its field's range,
// is said, not taken in silence.
TEST(Window, AMinimumAboveItsMaximumOrAClampedValueIsSaid)
{
    Window w;
    MainWindow& f = w.form;
    Spin(f, "panel-width")->setText("5000");
    EXPECT_EQ(Named<QLabel>(f, "status")->text(), "Panel Width (X): 5000 is above its maximum, 3000.000; 3000.000 is taken.");
    Spin(f, "wobbles-per-line")->setText("-30");
    EXPECT_EQ(Named<QLabel>(f, "status")->text(), "Wobbles per line: -30 is below its minimum, -20; -20 is taken.");
    Spin(f, "min-height")->setText("0.9");
    EXPECT_TRUE(Named<QLabel>(f, "status")->text().startsWith("Minimum Height is above Maximum Height"))
        << Named<QLabel>(f, "status")->text().toStdString();
    Spin(f, "max-cycle-width")->setText("3");
    EXPECT_TRUE(Named<QLabel>(f, "status")->text().startsWith("Min Cycle Width is above Max Cycle Width"))
        << Named<QLabel>(f, "status")->text().toStdString();
}

// A range in order says nothing while the unit switch or an opened design
// takes its fields one by one (both said that the minimum was above the
// maximum); a range the wrong way round is still said once they are taken.
TEST(Window, TheUnitSwitchAndAnOpenedDesignSayNoRangeIsReversed)
{
    // Everything the window said, from its Messages list.
    auto said = [](MainWindow& m) {
        QPushButton* button = Named<QPushButton>(m, "messages");
        if (!button->isEnabled()) return QString();
        button->click();
        auto* dialog = m.findChild<QDialog*>("messages-dialog");
        const QString text = dialog != nullptr ? dialog->findChild<QPlainTextEdit*>()->toPlainText() : QString();
        delete dialog;
        // (What it said, after what holds now.)
        const qsizetype at = text.indexOf("Said:\n");
        return at < 0 ? text : text.mid(at + 6);
    };
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    QTest::mouseClick(Check(f, "mm"), Qt::LeftButton);
    ASSERT_TRUE(Check(f, "mm")->isChecked());
    EXPECT_FALSE(said(f).contains("is above")) << said(f).toStdString();
    const QString path = QString::fromStdString((dir.path / "metric.grovanta").string());
    f.ChooseDesignToSave = [&](const QString&) { return path; };
    f.SaveDesignToChooser();
    Window v;
    ASSERT_TRUE(v.form.OpenDesign(path));
    v.form.WaitForDraw();
    EXPECT_FALSE(said(v.form).contains("is above")) << said(v.form).toStdString();
    // A design whose heights are the wrong way round is said once when opened.
    Spin(f, "min-height")->setText("30");
    Spin(f, "max-height")->setText("20");
    f.SaveDesignToChooser();
    Window u;
    ASSERT_TRUE(u.form.OpenDesign(path));
    u.form.WaitForDraw();
    EXPECT_EQ(said(u.form).count("Minimum Height is above Maximum Height"), 1) << said(u.form).toStdString();
}

// Programs that would cut through the board are refused: said, nothing
// saved; the estimates say why there are no tool paths.
TEST(Window, ASaveThatWouldCutThroughTheBoardIsRefused)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "T");
    Check(f, "gcode")->setChecked(true);
    Spin(f, "stock-thickness")->setText("0.15");
    f.SaveAll();
    f.WaitForDraw();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains("through the stock of 0.150 in")) << w.errors[0].toStdString();
    EXPECT_TRUE(fs::is_empty(dir.path));
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "machining"));
    f.WaitForCarved();
    EXPECT_TRUE(Named<QLabel>(f, "estimates")->text().startsWith("No tool paths with these settings: layer"))
        << Named<QLabel>(f, "estimates")->text().toStdString();
}

// Cancel also stops a save while it carves the relief and the solid (the
// save went on and said "Saved"): here the save is held until Cancel has
// been pressed, so it meets the cancel as it carves.
TEST(Window, CancelStopsASaveWhileItCarvesTheRelief)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "R");
    Check(f, "relief")->setChecked(true);
    Check(f, "stl")->setChecked(true);
    f.show();
    Gate save;
    f.SetBeforeSave(save.Stop());
    f.SaveAll();
    WAIT_UNTIL(save.Arrived());
    Named<QPushButton>(f, "cancel-draw")->click();
    save.Open();
    f.WaitForDraw();
    EXPECT_TRUE(Named<QLabel>(f, "status")->text().contains("was cancelled")) << Named<QLabel>(f, "status")->text().toStdString();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    EXPECT_FALSE(fs::exists(dir.path / "R_Relief.png"));
    EXPECT_FALSE(fs::exists(dir.path / "R.stl"));
    for (const auto& e : fs::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

// A save that plans for long (here a forced job of weeks) can be
// cancelled: it stops, says so, and leaves no program half-written.
TEST(Window, ASaveThatPlansForLongCanBeCancelled)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "C");
    Check(f, "gcode")->setChecked(true);
    Named<QComboBox>(f, "strategy")->setCurrentIndex(1);
    Named<QComboBox>(f, "tool-shape")->setCurrentIndex(2);
    Spin(f, "tool-diameter")->setText("0.01");
    Spin(f, "stepover")->setText("10");
    f.ConfirmLongJob = [](const QString&) { return true; };
    f.show();
    f.SaveAll();
    WAIT_UNTIL(f.SaveRunning()); // (it plans for weeks unless cancelled)
    QPushButton* cancel = Named<QPushButton>(f, "cancel-draw");
    WAIT_UNTIL(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    f.WaitForDraw(); // returns once the save has stopped
    EXPECT_FALSE(f.SaveRunning());
    EXPECT_TRUE(Named<QLabel>(f, "status")->text().contains("was cancelled")) << Named<QLabel>(f, "status")->text().toStdString();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    for (const auto& e : fs::directory_iterator(dir.path)) {
        EXPECT_NE(e.path().extension(), ".nc") << "a program of a cancelled save: " << e.path();
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
    }
}

TEST(Window, ClosingDuringASaveAsksAndNeverCutsItOff)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "Q");
    Check(f, "gcode")->setChecked(true);
    f.show();
    for (bool quit : {false, true}) {
        // The save is held until the window is closed: its end reaches the
        // window through the event loop, after the close has asked.
        Gate save;
        f.SetBeforeSave(save.Stop());
        int asked = 0;
        f.ConfirmQuitAfterSave = [&] { return ++asked, quit; };
        f.SaveAll();
        WAIT_UNTIL(save.Arrived());
        ASSERT_TRUE(f.SaveRunning());
        save.Open();
        EXPECT_EQ(f.close(), quit);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(f.isVisible(), !quit);
        if (quit) {
            EXPECT_FALSE(f.SaveRunning()); // quitting waited for the save
        }
        f.WaitForDraw();
        EXPECT_TRUE(fs::exists(dir.path / "Q_L1.nc")) << quit;
        for (const auto& e : fs::directory_iterator(dir.path))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
    }
    EXPECT_TRUE(w.errors.isEmpty());
}

// A layout's estimate on the Machining page is its cut list's: each panel
// planned on its own as its programs are, and added up alike (the page
// showed the front planned as one panel: 52 min against 59).
TEST(Window, ALayoutsEstimateIsItsCutLists)
{
    Window w({"grovanta", "mm=TRUE"});
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "Cab");
    Spin(f, "panel-width")->setText("200");
    Spin(f, "panel-height")->setText("150");
    Spin(f, "groove-sets")->setText("4");
    Check(f, "gcode")->setChecked(true);
    Named<QComboBox>(f, "program")->setCurrentIndex(1); // one program for each panel's job
    for (int k = 0; k < 3; ++k) Named<QPushButton>(f, "layout-add")->click();
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "machining"));
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    const QStringList shown = Named<QLabel>(f, "estimates")->text().split('\n');
    f.SaveAll();
    f.WaitForDraw();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    std::istringstream list(ReadFile(dir.path / "Cab_Layout.txt"));
    // A row's last column: the panel's time ("12 min 3 s", "1 h 2 min").
    auto lastColumn = [](const std::string& row) { return QString::fromStdString(row.substr(row.rfind("  ") + 2)); };
    QStringList rows;
    QString total;
    for (std::string row; std::getline(list, row);) {
        if (row.rfind("Panel", 0) == 0) rows << lastColumn(row);
        if (row.rfind("all panels", 0) == 0) total = lastColumn(row);
    }
    ASSERT_EQ(rows.size(), 3) << ReadFile(dir.path / "Cab_Layout.txt");
    ASSERT_FALSE(total.isEmpty());
    EXPECT_TRUE(shown.contains("all panels: about " + total)) << shown.join('\n').toStdString();
    for (int k = 0; k < 3; ++k) {
        const QString prefix = QString("Panel%1 job: cutting ").arg(k + 1);
        const auto line = std::find_if(shown.begin(), shown.end(), [&](const QString& l) { return l.startsWith(prefix); });
        ASSERT_NE(line, shown.end()) << shown.join('\n').toStdString();
        EXPECT_TRUE(line->endsWith("about " + rows[k])) << line->toStdString() << " / " << rows[k].toStdString();
        // The panel's job program says the same at its end.
        const std::string program = ReadFile(dir.path / ("Cab_Panel" + std::to_string(k + 1) + "_Job.nc"));
        EXPECT_NE(program.find(", about " + rows[k].toStdString() + ")\n"), std::string::npos)
            << program.substr(program.size() - std::min<size_t>(program.size(), 300));
    }
    // And the command line's summary of the same design.
    const QString design = QString::fromStdString((dir.path / "cab.grovanta").string());
    f.ChooseDesignToSave = [&](const QString&) { return design; };
    f.SaveDesignToChooser();
    const testutil::ProcessResult cli = testutil::RunCli("--design cab.grovanta --out cli", dir.path);
    ASSERT_EQ(cli.code, 0) << cli.err;
    for (int k = 0; k < 3; ++k) {
        const std::string prefix = "G-code Cab_Panel" + std::to_string(k + 1) + " job: cutting ";
        const size_t at = cli.out.find(prefix);
        ASSERT_NE(at, std::string::npos) << cli.out;
        const std::string line = cli.out.substr(at, cli.out.find('\n', at) - at);
        EXPECT_TRUE(QString::fromStdString(line).endsWith("about " + rows[k])) << line << " / " << rows[k].toStdString();
    }
}

TEST(Window, TheLayoutPageTakesPanelsByTheFieldRulesAndSavesEachPanelAsTheCommandLineDoes)
{
    Window w({"grovanta", "mm=TRUE"});
    MainWindow& f = w.form;
    auto* page = f.findChild<LayoutPage*>("layout");
    ASSERT_NE(page, nullptr);
    QTableWidget* table = page->Table();
    TempDir gui, cli;
    SaveInto(f, gui, "Cab");
    Spin(f, "panel-width")->setText("150");
    Spin(f, "panel-height")->setText("90");
    Spin(f, "groove-sets")->setText("3");
    Check(f, "svg")->setChecked(true);

    // The first panel is the panel fields' size, the next beside it.
    Named<QPushButton>(f, "layout-add")->click();
    Named<QPushButton>(f, "layout-add")->click();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 0)->text(), "Panel2");
    EXPECT_EQ(table->item(1, 3)->text(), "153.000");
    EXPECT_EQ(Spin(f, "panel-width")->text(), "303.000");
    EXPECT_FALSE(Spin(f, "panel-width")->isEnabled());

    // Typed like a field: limited to its range, three decimals; no number
    // goes back to what it was.
    table->item(1, 1)->setText("5000");
    EXPECT_EQ(table->item(1, 1)->text(), "3000.000");
    EXPECT_FALSE(page->Problem().isEmpty()) << "a front wider than the largest page";
    table->item(1, 1)->setText("x");
    EXPECT_EQ(table->item(1, 1)->text(), "3000.000");
    table->item(1, 1)->setText("120.25");
    EXPECT_EQ(table->item(1, 1)->text(), "120.250");
    EXPECT_TRUE(page->Problem().isEmpty()) << page->Problem().toStdString();
    EXPECT_EQ(Spin(f, "panel-width")->text(), "273.250");

    // Overlapping panels are said, not taken, and nothing is saved.
    table->item(1, 3)->setText("100");
    EXPECT_TRUE(page->Problem().contains("the panels \"Panel1\" and \"Panel2\" overlap")) << page->Problem().toStdString();
    EXPECT_EQ(Spin(f, "panel-width")->text(), "273.250") << "the last good layout stays";
    f.SaveAll();
    f.WaitForDraw();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains("no layout")) << w.errors[0].toStdString();
    EXPECT_TRUE(fs::is_empty(gui.path));
    w.errors.clear();
    table->item(1, 3)->setText("160");
    table->item(1, 0)->setText("Right");
    EXPECT_TRUE(page->Problem().isEmpty());

    // The Layout page shows the front carved with the panels outlined.
    f.Redraw();
    f.WaitForDraw();
    f.findChild<QTabWidget*>("pages")->setCurrentWidget(page);
    f.WaitForCarved();
    EXPECT_GE(page->Carved()->Pictures(), 1u);
    // Named in the window's font over the picture, one name a panel, each
    // in its panel on the page (the left one left of the right one).
    const auto& names = page->Carved()->View()->Labels();
    ASSERT_EQ(names.size(), size_t(2));
    EXPECT_EQ(names[0].Text, "Panel1");
    EXPECT_EQ(names[1].Text, "Right");
    EXPECT_LT(names[0].Area.right(), names[1].Area.left());
    EXPECT_TRUE(QRectF(0, 0, f.ShownDrawing()->Image[0].Width(), f.ShownDrawing()->Image[0].Height()).contains(names[1].Area));

    // Saved: the command line with the design the window keeps writes the
    // same files.
    const QString design = cli.Prefix() + "cab.grovanta";
    f.ChooseDesignToSave = [&](const QString&) { return design; };
    f.SaveDesignToChooser();
    f.SaveAll();
    f.WaitForDraw();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    ASSERT_EQ(testutil::RunCli("--design cab.grovanta --out out", cli.path).code, 0);
    int files = 0;
    for (const auto& e : fs::directory_iterator(cli.path / "out")) {
        ++files;
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(ReadFile(e.path()) == ReadFile(gui.path / name)) << name;
    }
    EXPECT_EQ(files, 8 + 2 * 4 + 2); // the front's report, EPS and previews; each panel's SVG; the overview
    EXPECT_TRUE(fs::exists(gui.path / "Cab_Right_All.svg"));

    // The design opens with its panels in a fresh window.
    Window v;
    ASSERT_TRUE(v.form.OpenDesign(design));
    v.form.WaitForDraw();
    QTableWidget* opened = v.form.findChild<LayoutPage*>("layout")->Table();
    ASSERT_EQ(opened->rowCount(), 2);
    EXPECT_EQ(opened->item(1, 0)->text(), "Right");
    EXPECT_EQ(opened->item(1, 1)->text(), "120.250");
    EXPECT_EQ(Spin(v.form, "panel-width")->text(), "280.250");
    EXPECT_FALSE(Spin(v.form, "panel-width")->isEnabled());

    // Removing every panel gives the panel fields back.
    Named<QPushButton>(v.form, "layout-remove")->click();
    Named<QPushButton>(v.form, "layout-remove")->click();
    EXPECT_EQ(opened->rowCount(), 0);
    EXPECT_TRUE(Spin(v.form, "panel-width")->isEnabled());
    EXPECT_TRUE(v.form.CurrentEntries().PanelLayout.Empty());
}

// Grooves along Y: the panel fields (locked to a layout's front too), the
// report's panel lines and the tints under the legend all give the panel as
// it hangs (the report gave the turned page's size, and the groove fields
// stayed yellow, "along X", while they ran along Y).
TEST(Window, AnUprightDesignsFieldsReportAndTintsAgree)
{
    Window w({"grovanta", "mm=TRUE"});
    MainWindow& f = w.form;
    auto tint = [&](const char* key) { return Spin(f, key)->palette().color(QPalette::Base); };
    EXPECT_EQ(tint("min-cycle-width"), kAlongX);
    EXPECT_EQ(tint("min-height"), kAlongY);
    EXPECT_EQ(tint("groove-sets"), kAlongY);
    Named<QComboBox>(f, "orientation")->setCurrentIndex(1);
    // Along Y the grooves' lengths run along Y, their heights and sets along X;
    // the panel's own sizes keep their axes.
    EXPECT_EQ(tint("min-cycle-width"), kAlongY);
    EXPECT_EQ(tint("min-height"), kAlongX);
    EXPECT_EQ(tint("groove-sets"), kAlongX);
    EXPECT_EQ(tint("panel-width"), kAlongX);
    EXPECT_EQ(tint("border-y"), kAlongY);
    EXPECT_EQ(Named<QLabel>(f, "legend-x")->text(), "YELLOW fields are along X");

    // A front of two doors side by side: 1206 x 923 in the fields and the report.
    Named<QPushButton>(f, "layout-add")->click();
    Named<QPushButton>(f, "layout-add")->click();
    QTableWidget* table = f.findChild<LayoutPage*>("layout")->Table();
    for (int row = 0; row < 2; ++row) {
        table->item(row, 1)->setText("600");
        table->item(row, 2)->setText("923");
    }
    table->item(1, 3)->setText("606");
    f.Redraw();
    f.WaitForDraw();
    EXPECT_EQ(Spin(f, "panel-width")->text(), "1206.000");
    EXPECT_EQ(Spin(f, "panel-height")->text(), "923.000");
    const QString report = Named<QPlainTextEdit>(f, "notes")->toPlainText();
    EXPECT_TRUE(report.contains("   Panel Width, Height : 1206.000  923.000 \n")) << report.toStdString();
    EXPECT_TRUE(report.contains("   Grooves Run : Along Y\n")) << report.toStdString();
    Named<QComboBox>(f, "orientation")->setCurrentIndex(0);
    EXPECT_EQ(tint("min-cycle-width"), kAlongX);
}

// The first tick of 3D keeps the window as the user placed it: the same
// native window (it was destroyed and made again, and went to the middle
// of the screen), at the same place.
TEST(Window, TheFirstTickOf3DLeavesTheWindowWhereItIs)
{
    Window w;
    MainWindow& f = w.form;
    f.resize(900, 700);
    f.move(140, 90);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, kEventLimitMs));
    auto* page = Named<CarvedPage>(f, "carved");
    Named<QTabWidget>(f, "pages")->setCurrentWidget(page);
    f.Redraw();
    f.WaitForDraw();
    QApplication::processEvents();
    const WId native = f.winId();
    const QPoint at = f.pos();
    page->findChild<QCheckBox*>("carved-3d")->setChecked(true);
    f.WaitForCarved();
    QApplication::processEvents();
    if (page->View3D() == nullptr) GTEST_SKIP() << "no OpenGL on this display; tested under Xvfb";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f, kEventLimitMs));
    page->View3D()->grabFramebuffer(); // (its first frame drawn)
    QApplication::processEvents();
    EXPECT_EQ(f.winId(), native) << "the window was made again";
    EXPECT_EQ(f.pos(), at);
}
