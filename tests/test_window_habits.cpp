// The window's desktop habits: its menus and keys, Save in place and Save
// As, the questions before changes are dropped, undo and redo, and what it
// keeps between runs.
#include <QMenuBar>
#include <QSettings>

#include "tests/GuiTestUtil.h"

using namespace grovanta;
using namespace guitest;

namespace fs = std::filesystem;

namespace {

QString PathIn(const TempDir& dir, const char* name) { return QString::fromStdString((dir.path / name).string()); }

// The menu whose caption (without its '&') is `caption`.
QMenu* MenuOf(MainWindow& f, const QString& caption)
{
    for (QAction* a : Named<QMenuBar>(f, "menu-bar")->actions())
        if (a->menu() != nullptr && a->text().remove('&') == caption) return a->menu();
    return nullptr;
}

// What a design file says of one field, as a window opening it shows it.
QString OpenedText(const QString& path, const char* key)
{
    Window v;
    if (!v.form.OpenDesign(path)) return "(not opened)";
    v.form.WaitForDraw();
    return Spin(v.form, key)->text();
}

} // namespace

TEST(WindowHabits, TheMenusHoldTheCommandsWithTheStandardKeys)
{
    Window w;
    MainWindow& f = w.form;
    struct Item {
        const char* menu;
        const char* action;
        const char* key; // the first of its keys, portable text
    } items[] = {
        {"File", "new", "Ctrl+N"},           {"File", "open-design", "Ctrl+O"},
        {"File", "save-design", "Ctrl+S"},   {"File", "save-design-as", "Ctrl+Shift+S"},
        {"File", "save-all", "Ctrl+E"},      {"File", "select-save-path", ""},
        {"File", "quit", "Ctrl+Q"},          {"Edit", "undo", "Ctrl+Z"},
        {"Edit", "redo", "Ctrl+Shift+Z"},    {"View", "draw", "F5"},
        {"View", "page-carved", "Ctrl+6"},   {"View", "page-machining", "Ctrl+8"},
        {"Help", "about", ""},
    };
    for (const Item& i : items) {
        QMenu* menu = MenuOf(f, i.menu);
        ASSERT_NE(menu, nullptr) << i.menu;
        QAction* a = f.findChild<QAction*>(QString("action-") + i.action);
        ASSERT_NE(a, nullptr) << i.action;
        EXPECT_TRUE(menu->actions().contains(a)) << i.action << " under " << i.menu;
        EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), i.key) << i.action;
    }
    // Open Recent sits in the File menu, empty (and off) before anything was opened.
    QMenu* recent = Named<QMenu>(f, "menu-recent");
    EXPECT_TRUE(MenuOf(f, "File")->actions().contains(recent->menuAction()));
    EXPECT_FALSE(recent->isEnabled());
    // A page's item brings the page up.
    f.findChild<QAction*>("action-page-machining")->trigger();
    EXPECT_EQ(Named<QTabWidget>(f, "pages")->currentWidget()->objectName(), "machining");
    // No two commands share a key.
    std::set<QString> keys;
    for (QAction* a : f.findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            EXPECT_TRUE(keys.insert(k.toString()).second) << k.toString().toStdString() << " twice";
}

TEST(WindowHabits, SaveKeepsTheOpenDesignInPlaceAndSaveAsAsks)
{
    TempDir dir;
    const QString door = PathIn(dir, "door.grovanta");
    int asked = 0;
    QString initial;
    {
        // Nothing open: Save asks for a name, as Save As does.
        Window w;
        MainWindow& f = w.form;
        f.ChooseDesignToSave = [&](const QString& i) { return ++asked, initial = i, door; };
        Named<QPushButton>(f, "save-design")->click();
        EXPECT_EQ(asked, 1);
        ASSERT_TRUE(fs::exists(door.toStdString()));
        EXPECT_EQ(f.DesignPath(), door);
    }
    Window w;
    MainWindow& f = w.form;
    f.ChooseDesignToSave = [&](const QString& i) { return ++asked, initial = i, QString(); };
    ASSERT_TRUE(f.OpenDesign(door));
    f.WaitForDraw();
    Spin(f, "groove-sets")->setValue(11);
    EXPECT_TRUE(f.windowTitle().endsWith(" - door.grovanta *")) << f.windowTitle().toStdString();
    // Save writes the opened file without a question (it asked for a name
    // in the home folder every time).
    asked = 0;
    f.Action("save-design")->trigger();
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(f.DesignChanged());
    EXPECT_TRUE(f.windowTitle().endsWith(" - door.grovanta")) << f.windowTitle().toStdString();
    EXPECT_EQ(OpenedText(door, "groove-sets"), "11");
    // Save As asks, starting from the open file; cancelled, nothing changes.
    Spin(f, "groove-sets")->setValue(13);
    f.Action("save-design-as")->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(initial, door);
    EXPECT_TRUE(f.DesignChanged());
    const QString copy = PathIn(dir, "copy.grovanta");
    f.ChooseDesignToSave = [&](const QString&) { return copy; };
    f.Action("save-design-as")->trigger();
    EXPECT_EQ(f.DesignPath(), copy);
    // Both are the recent designs, the newest first.
    EXPECT_EQ(f.RecentDesigns(), (QStringList{copy, door}));
    EXPECT_EQ(OpenedText(copy, "groove-sets"), "13");
    EXPECT_EQ(OpenedText(door, "groove-sets"), "11") << "Save As leaves the file it started from";

    // A report holds no design file: its Save asks.
    SaveInto(f, dir, "Set");
    f.SaveAll();
    f.WaitForDraw();
    Window r;
    ASSERT_TRUE(r.form.OpenDesign(PathIn(dir, "Set.txt")));
    r.form.WaitForDraw();
    EXPECT_TRUE(r.form.DesignPath().isEmpty());
    asked = 0;
    r.form.ChooseDesignToSave = [&](const QString&) { return ++asked, QString(); };
    r.form.Action("save-design")->trigger();
    EXPECT_EQ(asked, 1);
}

TEST(WindowHabits, NewAndOpenAskBeforeChangesAreDropped)
{
    TempDir dir;
    const QString kept = PathIn(dir, "kept.grovanta");
    Window w;
    MainWindow& f = w.form;
    f.ChooseDesignToSave = [&](const QString&) { return kept; };
    f.SaveDesignToChooser();
    QStringList asked;
    MainWindow::Unsaved answer = MainWindow::Unsaved::Cancel;
    f.AskUnsaved = [&](const QString& m) { return asked << m, answer; };
    int chooser = 0;
    f.ChooseDesignToOpen = [&](const QString&) { return ++chooser, kept; };

    const QString start = Spin(f, "groove-sets")->text();
    Spin(f, "groove-sets")->setValue(12);
    f.Action("new")->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("not kept in a design file")) << asked[0].toStdString();
    EXPECT_EQ(Spin(f, "groove-sets")->text(), "12") << "cancelled: nothing changed";
    f.Action("open-design")->trigger();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(chooser, 0) << "cancelled before the chooser";
    EXPECT_EQ(Spin(f, "groove-sets")->text(), "12");
    // Discarded: the start design, no file open, and nothing asked when unchanged.
    answer = MainWindow::Unsaved::Discard;
    f.Action("new")->trigger();
    f.WaitForDraw();
    EXPECT_EQ(Spin(f, "groove-sets")->text(), start);
    EXPECT_TRUE(f.DesignPath().isEmpty());
    EXPECT_FALSE(f.DesignChanged());
    EXPECT_EQ(f.windowTitle(), kCaption);
    asked.clear();
    f.Action("open-design")->trigger();
    f.WaitForDraw();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(chooser, 1);
    EXPECT_EQ(f.DesignPath(), kept);
    // Save first: the changes are in the file before another is opened.
    Spin(f, "groove-sets")->setValue(9);
    answer = MainWindow::Unsaved::Save;
    EXPECT_TRUE(f.OpenRecent(kept));
    f.WaitForDraw();
    EXPECT_EQ(Spin(f, "groove-sets")->text(), "9");
    // A recent design that is gone is said, and leaves the list.
    fs::remove(kept.toStdString());
    EXPECT_FALSE(f.OpenRecent(kept));
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains("is gone")) << w.errors[0].toStdString();
    EXPECT_FALSE(f.RecentDesigns().contains(kept));
}

TEST(WindowHabits, UndoAndRedoRestoreTheFieldsAndTheDrawing)
{
    Window w;
    MainWindow& f = w.form;
    f.show();
    f.Redraw();
    f.WaitForDraw();
    const DesignParameters start = f.Parameters();
    EXPECT_FALSE(f.Action("undo")->isEnabled());
    // Typing a number is one step, however many keys it takes.
    NumberField* sets = Spin(f, "groove-sets");
    const QString startSets = sets->text();
    sets->setFocus();
    sets->selectAll();
    QTest::keyClicks(sets, "12");
    ASSERT_EQ(sets->text(), "12");
    Named<QLineEdit>(f, "basename")->setFocus(); // the edit ends
    Spin(f, "seed")->setValue(321);
    const bool symmetric = Check(f, "symmetric-left-right")->isChecked();
    Check(f, "symmetric-left-right")->click();
    const DesignParameters edited = grovanta::ReadParameters(f.CurrentEntries());
    ASSERT_NE(edited, start);

    f.Action("undo")->trigger();
    EXPECT_EQ(Check(f, "symmetric-left-right")->isChecked(), symmetric);
    f.Action("undo")->trigger();
    EXPECT_EQ(Spin(f, "seed")->text(), "200");
    EXPECT_EQ(sets->text(), "12");
    f.Action("undo")->trigger();
    EXPECT_EQ(sets->text(), startSets) << "the typed number was one step";
    EXPECT_FALSE(f.Action("undo")->isEnabled());
    EXPECT_FALSE(f.DesignChanged());
    f.WaitForDraw();
    EXPECT_EQ(ParameterReport(f.Parameters(), '.'), ParameterReport(start, '.'));
    EXPECT_EQ(f.DrawnParameters(), f.Parameters()) << "the drawing follows";

    for (int k = 0; k < 3; ++k) f.Action("redo")->trigger();
    EXPECT_FALSE(f.Action("redo")->isEnabled());
    f.WaitForDraw();
    EXPECT_EQ(ParameterReport(f.Parameters(), '.'), ParameterReport(edited, '.'));
    EXPECT_EQ(f.DrawnParameters(), f.Parameters());
    EXPECT_EQ(sets->text(), "12");
    EXPECT_EQ(Spin(f, "seed")->text(), "321");
    // An edit after an undo leaves nothing to redo.
    f.Action("undo")->trigger();
    EXPECT_TRUE(f.Action("redo")->isEnabled());
    Spin(f, "groove-sets")->setValue(10);
    EXPECT_FALSE(f.Action("redo")->isEnabled());
    // The unit switch is one step: undone, every length is back as it was.
    const QString width = Spin(f, "panel-width")->text();
    Check(f, "mm")->click();
    ASSERT_NE(Spin(f, "panel-width")->text(), width);
    f.Action("undo")->trigger();
    EXPECT_FALSE(Check(f, "mm")->isChecked());
    EXPECT_EQ(Spin(f, "panel-width")->text(), width);
    EXPECT_EQ(Spin(f, "groove-sets")->text(), "10");
    // The layout table: a panel added is a step; undone, the table and the
    // panel fields are as before.
    QTableWidget* table = f.findChild<LayoutPage*>("layout")->Table();
    Named<QPushButton>(f, "layout-add")->click();
    Named<QPushButton>(f, "layout-add")->click();
    ASSERT_EQ(table->rowCount(), 2);
    f.Action("undo")->trigger();
    EXPECT_EQ(table->rowCount(), 1);
    f.Action("undo")->trigger();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_TRUE(Spin(f, "panel-width")->isEnabled());
    EXPECT_EQ(Spin(f, "panel-width")->text(), width);
    f.Action("redo")->trigger();
    EXPECT_EQ(table->rowCount(), 1);
}

TEST(WindowHabits, TheWindowKeepsItsSizePageAndLiveBetweenRuns)
{
    TempDir dir;
    {
        Window w;
        MainWindow& f = w.form;
        SaveInto(f, dir, "Door");
        f.show();
        f.resize(700, 560);
        Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "layout"));
        Check(f, "live")->setChecked(false);
        ASSERT_TRUE(f.close());
    }
    QSettings().sync();
    Window w;
    MainWindow& f = w.form;
    EXPECT_EQ(f.size(), QSize(700, 560));
    EXPECT_EQ(Named<QTabWidget>(f, "pages")->currentWidget()->objectName(), "layout");
    EXPECT_FALSE(Check(f, "live")->isChecked());
    EXPECT_EQ(f.SavePath(), dir.Prefix()) << "the folder of the files";
    // A folder that is gone is not taken.
    f.close();
    fs::remove_all(dir.path);
    Window v;
    EXPECT_TRUE(v.form.SavePath().startsWith(QDir::homePath())) << v.form.SavePath().toStdString();
}

// A design with a post of its own: the window saves its programs with it,
// says so on the Machining page with the Controller set aside, keeps it in
// the design file, and goes back to the controller's post when asked.
TEST(WindowHabits, ADesignsOwnPostWritesItsProgramsUntilTheControllersIsAsked)
{
    TempDir dir;
    testutil::WriteFile(dir.path / "shop.post", "name: Shop router\nextension: .tap\nstart: {units}\nstart: G90 G94 G17\nend: M30\n");
    const testutil::ProcessResult made = testutil::RunCli(
        "--post shop.post --groove-sets 3 --formats gcode --save-design d.grovanta --basename A", dir.path);
    ASSERT_EQ(made.code, 0) << made.err;
    Window w;
    MainWindow& f = w.form;
    ASSERT_TRUE(f.OpenDesign(PathIn(dir, "d.grovanta")));
    f.WaitForDraw();
    EXPECT_TRUE(Named<QLabel>(f, "own-post")->text().contains("\"Shop router\"")) << Named<QLabel>(f, "own-post")->text().toStdString();
    EXPECT_FALSE(Named<QComboBox>(f, "dialect")->isEnabled());
    SaveInto(f, dir, "W");
    f.SaveAll();
    f.WaitForDraw();
    EXPECT_TRUE(fs::exists(dir.path / "W_L1.tap"));
    EXPECT_NE(f.CurrentDesign().OwnPost.find("name: Shop router"), std::string::npos) << "kept with the design";
    Named<QPushButton>(f, "use-controller-post")->click();
    EXPECT_TRUE(Named<QComboBox>(f, "dialect")->isEnabled());
    EXPECT_TRUE(f.CurrentDesign().OwnPost.empty());
    f.SaveAll();
    f.WaitForDraw();
    EXPECT_TRUE(fs::exists(dir.path / "W_L1.nc"));
    EXPECT_FALSE(fs::exists(dir.path / "W_L1.tap")) << "the earlier set's programs go with it";
    f.Action("undo")->trigger();
    EXPECT_FALSE(Named<QComboBox>(f, "dialect")->isEnabled()) << "undone: the design's post again";
}

// A tool of the starter library, taken on the Machining page: the tool's
// fields and its feeds for the material, one step to undo.
TEST(WindowHabits, ALibraryToolFillsTheToolsFieldsAsOneStep)
{
    Window w;
    MainWindow& f = w.form;
    const QString feed = Spin(f, "feed")->text();
    Named<QComboBox>(f, "library-tool")->setCurrentText("1/4 in 2-flute spiral end mill");
    Named<QComboBox>(f, "library-material")->setCurrentText("mdf");
    Named<QPushButton>(f, "take-library-tool")->click();
    EXPECT_EQ(Named<QComboBox>(f, "tool-shape")->currentText(), "End mill");
    EXPECT_EQ(Spin(f, "tool-diameter")->text(), "0.250");
    EXPECT_EQ(Spin(f, "feed")->text(), "430.0");
    EXPECT_EQ(Spin(f, "spindle")->text(), "18000");
    EXPECT_TRUE(Named<QLabel>(f, "status")->text().startsWith("Took the library tool")) << Named<QLabel>(f, "status")->text().toStdString();
    f.Action("undo")->trigger();
    EXPECT_EQ(Named<QComboBox>(f, "tool-shape")->currentText(), "Ball-nose");
    EXPECT_EQ(Spin(f, "feed")->text(), feed);
    EXPECT_FALSE(f.Action("undo")->isEnabled()) << "one step";
}

// The shop's machine, chosen on the Machining page: the estimates give its
// planner's times, a save's programs too, and the window keeps the choice
// for the next start; None goes back to the times at the feeds.
TEST(WindowHabits, TheShopsMachineTimesTheEstimatesAndTheProgramsAndIsKept)
{
    TempDir dir;
    {
        Window w;
        MainWindow& f = w.form;
        Spin(f, "groove-sets")->setValue(4);
        Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "machining"));
        f.Redraw();
        f.WaitForDraw();
        f.WaitForCarved();
        QLabel* estimates = Named<QLabel>(f, "estimates");
        EXPECT_FALSE(estimates->text().contains("with the machine's accelerations")) << estimates->text().toStdString();
        QComboBox* machine = Named<QComboBox>(f, "machine");
        ASSERT_GE(machine->findText("Hobby GRBL router"), 1);
        machine->setCurrentIndex(machine->findText("Hobby GRBL router"));
        emit machine->activated(machine->currentIndex());
        f.WaitForCarved();
        EXPECT_TRUE(estimates->text().contains("at the feeds, ")) << estimates->text().toStdString();
        EXPECT_TRUE(estimates->text().contains("with the machine's accelerations")) << estimates->text().toStdString();
        Check(f, "gcode")->setChecked(true);
        SaveInto(f, dir, "M");
        f.SaveAll();
        f.WaitForDraw();
        EXPECT_NE(testutil::ReadFile(dir.path / "M_L1.nc").find("with the machine's accelerations)"), std::string::npos);
        ASSERT_TRUE(f.close());
    }
    QSettings().sync();
    Window w;
    MainWindow& f = w.form;
    QComboBox* machine = Named<QComboBox>(f, "machine");
    EXPECT_EQ(machine->currentText(), "Hobby GRBL router") << "kept for the next start";
    machine->setCurrentIndex(0);
    emit machine->activated(0);
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "machining"));
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    EXPECT_FALSE(Named<QLabel>(f, "estimates")->text().contains("with the machine's accelerations"));
}

// A shaped door on the Carved page: what lies off the door (above the
// arch, in the corners) in the background's grey, the door itself wood.
TEST(WindowHabits, TheCarvedPageShowsTheDoorsShape)
{
    Window w;
    MainWindow& f = w.form;
    f.resize(700, 800);
    f.show();
    Spin(f, "groove-sets")->setValue(6);
    QComboBox* outline = Named<QComboBox>(f, "outline");
    outline->setCurrentIndex(outline->findText("Arched top"));
    Spin(f, "arch-rise")->setValue(6);
    Named<QTabWidget>(f, "pages")->setCurrentWidget(Named<QWidget>(f, "carved"));
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    const QImage picture = Named<LayerView>(f, "view-carved")->Picture().convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(picture.isNull());
    // The page is the 24 in panel and its 1 in borders: the panel's top
    // corners lie above the arch (off the door), its middle on it.
    const int W = picture.width(), H = picture.height();
    const QColor corner = picture.pixelColor(int(W * 1.5 / 26), int(H * 1.5 / 26));
    const QColor middle = picture.pixelColor(W / 2, H / 2);
    EXPECT_EQ(corner, QColor(236, 236, 236)) << corner.name().toStdString();
    EXPECT_NE(middle, QColor(236, 236, 236));
    EXPECT_GT(middle.red(), middle.blue()) << "wood";

    // The layers' pages show the layer as the door keeps it (the BMP
    // previews' picture): nothing above the arch but the outline, which
    // runs down the panel's sides; back to the rectangle, the drawn layer.
    auto* layer = Named<LayerView>(f, "view-layer-1");
    const Raster* shown = layer->FirstRaster();
    ASSERT_NE(shown, nullptr);
    const Raster& drawn = f.ShownDraw()->Drawn->Image[0];
    EXPECT_NE(shown, &drawn);
    const int ppi = 100, top = ppi + 1; // the panel's top edge, 1 in down the page
    long aboveArch = 0, drawnAbove = 0;
    for (int y = top + 3; y < top + 2 * ppi; ++y)
        for (int x = ppi + 3; x < 3 * ppi; ++x) aboveArch += shown->Pixel(x, y), drawnAbove += drawn.Pixel(x, y);
    EXPECT_EQ(aboveArch, 0);
    EXPECT_GT(drawnAbove, 1000) << "the drawn layer has grooves there";
    EXPECT_TRUE(shown->Pixel(ppi, 13 * ppi) || shown->Pixel(ppi + 1, 13 * ppi)) << "the door's left side";
    outline->setCurrentIndex(outline->findText("Rectangle"));
    EXPECT_EQ(layer->FirstRaster(), &drawn);
}

// A door's outline read from an SVG file: the Door Outline becomes Drawn in
// one step that undo takes back; the picture beside the fields shows it; a
// file that is no door is said and changes nothing.
TEST(WindowHabits, ADoorsOutlineIsReadFromItsFileAndShownBesideItsFields)
{
    Window w;
    MainWindow& f = w.form;
    f.show();
    QTemporaryDir dir;
    const QString door = dir.filePath("door.svg"), open = dir.filePath("open.svg");
    {
        QFile out(door);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20in" height="24in" viewBox="0 0 20 24">
<path d="M 0 24 L 20 24 L 20 4 A 20 20 0 0 0 0 4 Z"/><circle cx="10" cy="12" r="2"/></svg>)");
        QFile bad(open);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="20in" height="24in" viewBox="0 0 20 24">
<path d="M 0 24 L 20 24 L 20 4"/></svg>)");
    }
    auto* picture = Named<QLabel>(f, "door-picture");
    auto shown = [picture] { return picture->pixmap().toImage(); };
    const QImage rectangle = shown();
    QComboBox* outline = Named<QComboBox>(f, "outline");
    f.LoadOutlineFile(open);
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors.front().contains("open.svg")) << w.errors.front().toStdString();
    EXPECT_EQ(outline->currentText(), "Rectangle") << "nothing changed";
    f.LoadOutlineFile(door);
    EXPECT_EQ(w.errors.size(), 1) << w.errors.back().toStdString();
    EXPECT_EQ(outline->currentText(), "Drawn");
    ASSERT_EQ(f.CurrentEntries().DrawnOutline.size(), 2u) << "the door and its uncarved circle";
    const QImage drawn = shown();
    EXPECT_NE(drawn, rectangle);
    // The picture: the panel's top corners lie above the arch, off the door.
    const QColor corner = drawn.pixelColor(4, 6), middle = drawn.pixelColor(drawn.width() / 2, drawn.height() * 3 / 4);
    EXPECT_EQ(corner.alpha(), 0);
    EXPECT_GT(middle.alpha(), 0);
    f.Action("undo")->trigger();
    EXPECT_EQ(outline->currentText(), "Rectangle");
    EXPECT_EQ(shown(), rectangle);
    // The picture follows the panel's size: a wider panel, a wider door.
    Spin(f, "panel-width")->setText("40");
    EXPECT_NE(shown(), rectangle);
    Spin(f, "panel-width")->setText("24");
    EXPECT_EQ(shown(), rectangle);
}

