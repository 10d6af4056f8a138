/*
 * Drives the main window, its number field and its layer view with Qt events and direct calls,
 * then checks field texts, rasters, status and saved files. A Window holds a TForm3 whose error
 * and notice hooks append to lists, and file dialogs are replaced by hooks that a test sets before
 * the click that asks for a path. Drawing, saving and gallery work finish after the click that
 * starts them, so a test calls WaitForDraw or WaitForGallery before it reads their results. Two
 * tests also run the command line program with equal settings and compare its files with the
 * window's. The clipboard and the default locale belong to the whole process, so a test that
 * changes them affects what runs after it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "DrawTestUtil.h"
#include "Raster.h"
#include "TForm3.h"
#include "TKyFloatSpinEdit.h"
#include "TLayerView.h"
#include "TestUtil.h"

namespace fs = std::filesystem;

namespace {

// Sends the event straight to the widget, so the commit on exit runs even when no window is shown
// or active. The Tab reason matters: a popup or window-switch reason does not commit the text.
void LeaveField(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

// The reason is left to the caller because the field decides by it whether to select its text.
void EnterField(QWidget* w, Qt::FocusReason reason)
{
    QFocusEvent in(QEvent::FocusIn, reason);
    QApplication::sendEvent(w, &in);
}

using testutil::ReadFile;

// Gives the prefix as a QString. It ends with a separator, so tests append a bare file name to it,
// as in Prefix() + "Panel".
struct TempDir : testutil::TempDir {
    QString Prefix() const { return QString::fromStdString(testutil::TempDir::Prefix()); }
};

// A window whose dialogs are recorded instead of shown.
struct Window {
    // The hooks set in the constructor capture this, so a Window has to stay at the address where
    // it was built.
    TForm3 form;
    QStringList errors, notices;
    explicit Window(const QStringList& args = {"grovanta"}) : form(args)
    {
        form.ReportError = [this](const QString& m) { errors << m; };
        form.ReportNotice = [this](const QString& m) { notices << m; };
    }
};

} // namespace

// The spacing is the panel height divided by groove sets times layers: 24 / (24 * 3) = 0.333 inch.
// The unit name is read from Parameters as well, so the check covers the design values and not
// just the labels.
TEST(Window, StartupInInches)
{
    Window w;
    TForm3& f = w.form;
    EXPECT_EQ(f.windowTitle(), "Zanthrop Grovanta 20130206");
    EXPECT_EQ(f.SpacingLbl->text(), "Groove Spacing : 0.333 inch");
    EXPECT_FALSE(f.UseMMCtl->isChecked());
    EXPECT_EQ(f.PanelXCtl->text(), "24.000");
    EXPECT_EQ(f.MinCycleLengthCtl->text(), "4.0");
    EXPECT_EQ(f.SeedCtl->text(), "200");
    EXPECT_EQ(f.BasenameCtl->text(), "SaveFile");
    EXPECT_TRUE(f.SavePath().endsWith('/'));
    EXPECT_FALSE(f.SavePath().contains("c:"));
    EXPECT_EQ(f.Controls->currentIndex(), 0);
    EXPECT_EQ(f.TextDisplayCtl->toPlainText().split('\n').size(), 18);
    EXPECT_EQ(f.DrawCount(), 0); // start-up does not draw
    EXPECT_EQ(f.Parameters().UnitName, "inch");
}

// The cases pin down the matching rule: case counts, text before "mm=" is ignored, and what
// follows the first "mm=" must be exactly TRUE. A trailing space or a second "mm=" therefore
// fails. An "mm=FALSE" in first place is not overruled by a later "mm=TRUE".
TEST(Window, MetricStartupArgument)
{
    struct Case {
        QStringList args;
        bool mm;
    } cases[] = {
        {{"grovanta"}, false},
        {{"grovanta", "mm=TRUE"}, true},
        {{"grovanta", "MM=TRUE"}, false},
        {{"grovanta", "mm=true"}, false},
        {{"grovanta", "/mm=TRUE"}, true},
        {{"grovanta", "xmm=TRUE"}, true},
        {{"grovanta", "mm=TRUE1"}, false},
        {{"grovanta", "mm=TRUE "}, false},
        {{"grovanta", "mm=FALSE", "mm=TRUE"}, false},
        {{"grovanta", "mm="}, false},
        {{"grovanta", "mm=mm=TRUE"}, false},
    };
    for (const Case& c : cases) {
        // The arguments are taken at construction, so each case needs a window of its own.
        Window w(c.args);
        EXPECT_EQ(w.form.UseMMCtl->isChecked(), c.mm) << c.args.join(' ').toStdString();
        if (c.mm) {
            // The metric start has its own round defaults instead of converted inches: 500 mm and
            // 22 sets, which gives 500 / (22 * 3) = 7.576 mm.
            EXPECT_EQ(w.form.SpacingLbl->text(), "Groove Spacing : 7.576 mm");
            EXPECT_EQ(w.form.PanelXCtl->text(), "500.000");
            EXPECT_EQ(w.form.MaxCycleLengthCtl->text(), "200.0");
            EXPECT_EQ(w.form.GrooveSetsCtl->text(), "22");
            EXPECT_EQ(w.form.SeedCtl->text(), "200");
            EXPECT_EQ(w.form.Parameters().GrooveSets, 22);
        } else {
            EXPECT_EQ(w.form.SpacingLbl->text(), "Groove Spacing : 0.333 inch");
        }
    }
}

// A change of the panel width alone triggers no read of the fields, while a change of the height
// or of the layer switch reads them all and refreshes the spacing. None of these edits starts a
// draw.
TEST(Window, TypingUpdatesOnlyWhatIsWired)
{
    Window w;
    TForm3& f = w.form;
    // With the old text selected, the first key replaces it. Without this the digits would be
    // added to "24.000".
    f.PanelXCtl->selectAll();
    QTest::keyClicks(f.PanelXCtl, "30");
    EXPECT_EQ(f.PanelXCtl->text(), "30");
    EXPECT_EQ(f.Parameters().PanelWidth, 24); // enters at the next read
    EXPECT_EQ(f.SpacingLbl->text(), "Groove Spacing : 0.333 inch");
    f.PanelYCtl->selectAll();
    QTest::keyClicks(f.PanelYCtl, "48");
    // 48 / (24 sets * 3 layers) = 0.667. The keys arrive one at a time, so the field passes
    // through "4" first, and the label must follow the last one.
    EXPECT_EQ(f.SpacingLbl->text(), "Groove Spacing : 0.667 inch");
    EXPECT_EQ(f.Parameters().PanelWidth, 30); // that read took the panel width too
    f.Use3layersCtl->setChecked(false);
    // With one layer the divisor drops from 72 to 24, so the spacing is 48 / 24 = 1.000.
    EXPECT_EQ(f.SpacingLbl->text(), "Groove Spacing : 1.000 inch");
    EXPECT_EQ(f.DrawCount(), 0);
}

// Typing, the Up key and the spin button must each lead to a draw. The wait after each change is
// needed for the count, because a change made during a running draw replaces that draw instead of
// adding one.
TEST(Window, EverySeedChangeRedraws)
{
    Window w;
    TForm3& f = w.form;
    // End puts the caret behind "200", so the single key 1 makes 2001 with one change of text.
    QTest::keyClick(f.SeedCtl, Qt::Key_End);
    QTest::keyClick(f.SeedCtl, Qt::Key_1); // "2001"
    f.WaitForDraw();
    EXPECT_EQ(f.DrawCount(), 1);
    EXPECT_EQ(f.Parameters().Seed, 2001);
    EXPECT_TRUE(f.TextDisplayCtl->toPlainText().startsWith("Random Seed : 2001"));
    QTest::keyClick(f.SeedCtl, Qt::Key_Up);
    f.WaitForDraw();
    EXPECT_EQ(f.SeedCtl->text(), "2002");
    EXPECT_EQ(f.DrawCount(), 2);
    f.SeedCtl->SpinButton()->UpButton()->click();
    f.WaitForDraw();
    EXPECT_EQ(f.DrawCount(), 3);
    // Black pixels in the first layer show that the draw reached the raster, and a picture in
    // Image1 shows that the view was given it.
    EXPECT_GT(f.CurrentDrawing().Image[0].CountBlack(), 0u);
    EXPECT_FALSE(f.Image1->Scaled().isNull());
}

TEST(Window, UnitSwitchThroughTheWidgets)
{
    Window w;
    TForm3& f = w.form;
    QTest::mouseClick(f.UseMMCtl, Qt::LeftButton);
    ASSERT_TRUE(f.UseMMCtl->isChecked());
    EXPECT_EQ(f.PanelXCtl->text(), "609.600");
    EXPECT_EQ(f.LR_BorderCtl->text(), "25.400");
    EXPECT_EQ(f.MinCycleLengthCtl->text(), "101.6");
    EXPECT_EQ(f.MaxCycleLengthCtl->text(), "203.2");
    EXPECT_EQ(f.MinGrooveHeightCtl->text(), "8.890");
    EXPECT_EQ(f.MaxGrooveHeightCtl->text(), "20.320");
    EXPECT_EQ(f.GrooveSetsCtl->text(), "24");
    EXPECT_EQ(f.Parameters().UnitName, "mm");
    EXPECT_EQ(f.SpacingLbl->text(), "Groove Spacing : 8.467 mm");
    f.UseMMCtl->setChecked(false);
    EXPECT_EQ(f.PanelXCtl->text(), "24.000");
    EXPECT_EQ(f.MinGrooveHeightCtl->text(), "0.350");
    EXPECT_EQ(f.SpacingLbl->text(), "Groove Spacing : 0.333 inch");
}

TEST(SpinEdit, KeysFocusAndChanges)
{
    TKyFloatSpinEdit s;
    EXPECT_EQ(s.text(), "0.0");
    s.SetMinValue(1);
    s.SetMaxValue(3000);
    // The spy is attached after the limits are set, so its count of one belongs to SetValue(24)
    // alone.
    QSignalSpy changes(&s, &TKyFloatSpinEdit::OnChange);
    s.SetValue(24);
    EXPECT_EQ(s.text(), "24.000");
    EXPECT_EQ(changes.count(), 1);
    s.SetValue(24); // same text: nothing
    EXPECT_EQ(changes.count(), 1);

    // Refused keys change nothing; Enter inserts nothing.
    s.setText("");
    // Clears whatever emptying the field may have raised, so the zero below speaks for the refused
    // keys alone.
    changes.clear();
    QTest::keyClicks(&s, "a/ ");
    QTest::keyClick(&s, Qt::Key_Return);
    EXPECT_EQ(s.text(), "");
    EXPECT_EQ(changes.count(), 0);

    // Focus exit commits: clamped and formatted.
    QTest::keyClicks(&s, "5000");
    // Reading clamps the value but leaves the text as typed: 5000 reads as 3000 while the user may
    // still be editing. The text is rewritten when the field is left.
    EXPECT_EQ(s.Value(), 3000);
    EXPECT_EQ(s.text(), "5000");
    LeaveField(&s);
    EXPECT_EQ(s.text(), "3000.000");

    // At the limit a step changes nothing and raises nothing.
    changes.clear();
    // The value is at its maximum of 3000, so one step up clamps to the same text, and an
    // unchanged text raises no signal.
    QTest::keyClick(&s, Qt::Key_Up);
    EXPECT_EQ(changes.count(), 0);
    QTest::keyClick(&s, Qt::Key_Down);
    EXPECT_EQ(s.text(), "2999.000");

    TKyFloatSpinEdit n;
    // Without decimals the commit rounds halves away from zero, so 2.5 becomes "3", where printf
    // in the usual round-to-even mode gives "2". Before the commit IntValue still reads 2, so the
    // two can differ until the field is left.
    n.SetFormatStr("%.0f");
    n.SetMinValue(-20);
    n.SetMaxValue(20);
    n.setText("2.5");
    EXPECT_EQ(n.IntValue(), 2);
    LeaveField(&n);
    EXPECT_EQ(n.text(), "3");
    EXPECT_EQ(n.IntValue(), 3);
    // Rounding -0.4 gives a negative zero, which printf would write as "-0". The field has to show
    // a plain "0".
    n.setText("-0.4");
    LeaveField(&n);
    EXPECT_EQ(n.text(), "0");
}

// Two switches with different reach: a disabled editor blocks typing, deleting, paste and cut but
// still steps, while read-only blocks the steps too, from the keyboard and from the button.
TEST(SpinEdit, EditorDisabledReadOnlyAndSelection)
{
    TKyFloatSpinEdit s;
    s.SetValue(5);
    s.SetEditorEnabled(false);
    // The caret goes to the end so that Backspace has a character to delete. At the start it would
    // do nothing, and the check would pass without testing anything.
    s.setCursorPosition(s.text().size());
    QTest::keyClicks(&s, "7");
    QTest::keyClick(&s, Qt::Key_Backspace);
    EXPECT_EQ(s.text(), "5.000");
    // The clipboard gets a text that differs from the field, so a paste that slipped through would
    // show.
    QApplication::clipboard()->setText("9");
    QTest::keySequence(&s, QKeySequence::Paste);
    QTest::keySequence(&s, QKeySequence::Cut);
    EXPECT_EQ(s.text(), "5.000");
    QTest::keyClick(&s, Qt::Key_Up); // steps still work
    EXPECT_EQ(s.text(), "6.000");

    s.SetEditorEnabled(true);
    s.setReadOnly(true);
    QTest::keyClick(&s, Qt::Key_Up);
    s.SpinButton()->DownButton()->click();
    EXPECT_EQ(s.text(), "6.000");

    s.setReadOnly(false);
    // Clears any selection left from earlier steps, so that the next two checks depend on the
    // focus reason alone.
    s.deselect();
    EnterField(&s, Qt::MouseFocusReason);
    EXPECT_FALSE(s.hasSelectedText());
    EnterField(&s, Qt::TabFocusReason);
    EXPECT_EQ(s.selectedText(), "6.000");

    s.show(); // size changes reach a shown control
    // A height of 5 is below what the text needs, and the control has to grow itself back to its
    // minimum.
    s.resize(80, 5);
    QApplication::processEvents();
    EXPECT_EQ(s.height(), s.MinEditHeight());
}

// Makes the same set twice, once through the window and once with the command line program, and
// compares the files byte for byte.
TEST(Window, SaveAllWritesWhatTheCommandLineWrites)
{
    Window w;
    TForm3& f = w.form;
    TempDir gui, cli;
    // The hook returns one path, and the click splits it into the save folder and the base name.
    f.ChooseFile = [&](const QString&) { return gui.Prefix() + "Panel"; };
    f.SavePathCtlClick();
    EXPECT_EQ(f.SavePath(), gui.Prefix());
    EXPECT_EQ(f.BasenameCtl->text(), "Panel");
    // A change of the seed starts a draw at once, before the fields below it are set. The save
    // must therefore use a draw of its own that has all of them.
    f.SeedCtl->SetValue(777);
    f.WobblesPerLineCtl->SetValue(2);
    f.WobbleAmpCtl->SetValue(30);
    f.VariableheightsCtl->setChecked(true);
    f.TextDisplayCtl->setPlainText("typed by the user"); // replaced by the fresh report
    f.SaveAllCtlClick();
    f.WaitForDraw();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();

    // The program runs inside its own folder because no output path is passed. The single quotes
    // keep a path with spaces together in the shell, and the macro is a string literal that joins
    // its neighbours at compile time.
    const std::string cmd = "cd '" + cli.path.string() + "' && '" GROVANTA_CLI_PATH
                            "' --seed 777 --wobbles-per-line 2 --wobble-amplitude 30 --variable-heights yes"
                            " --basename Panel >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    int files = 0;
    for (const auto& e : fs::directory_iterator(cli.path)) {
        ++files;
        const std::string name = e.path().filename().string();
        EXPECT_EQ(ReadFile(e.path()), ReadFile(gui.path / name)) << name;
    }
    // The count guards the loop above, which would pass without comparing anything if the folder
    // were empty.
    EXPECT_EQ(files, 8);

    // Cancelling the dialog changes nothing.
    f.ChooseFile = [](const QString&) { return QString(); };
    // An empty string from the hook stands for a cancelled dialog.
    f.SavePathCtlClick();
    EXPECT_EQ(f.SavePath(), gui.Prefix());
}

// The folder "missing" is not created, so choosing the path succeeds and the failure comes when
// the files are written. One error is expected for the whole set, naming the text file and the
// system's reason.
TEST(Window, SaveFailureIsReportedAndTheWindowGoesOn)
{
    Window w;
    TForm3& f = w.form;
    TempDir dir;
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "missing/S"; };
    f.SavePathCtlClick();
    f.SaveAllCtlClick();
    f.WaitForDraw();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains(dir.Prefix() + "missing/S.txt")) << w.errors[0].toStdString();
    EXPECT_TRUE(w.errors[0].contains("No such file or directory"));
    EXPECT_GT(f.DrawCount(), 0);
}

// The click changes the raster of the current drawing in place, with no new draw to wait for. The
// reference r therefore sees the result, while the earlier black count has to be kept as a number.
TEST(Window, ShowMaterialErasesGroovesInside)
{
    Window w;
    TForm3& f = w.form;
    f.WaveGenCtlClick();
    f.WaitForDraw();
    const Raster& r = f.CurrentDrawing().Image[1];
    const uint64_t before = r.CountBlack();
    QTest::mouseClick(f.ShowMaterialCtl, Qt::LeftButton);
    EXPECT_LT(r.CountBlack(), before / 4);
    // Samples the inside on a grid of every 11th row and 17th column instead of reading each
    // pixel. The quarter allowed above leaves room for what is still black outside this square.
    for (int y = 101; y < 2499; y += 11)
        for (int x = 101; x < 2499; x += 17) ASSERT_FALSE(r.Pixel(x, y));
}

TEST(Window, PreviewsTooLargeAreSkippedWithAMessage)
{
    Window w;
    TForm3& f = w.form;
    // The page becomes 3000 + 2 * 1000 = 5000 inches each way, too large for the preview rasters.
    // A single groove set keeps the number of grooves small all the same.
    f.PanelXCtl->SetValue(3000);
    f.PanelYCtl->SetValue(3000);
    f.LR_BorderCtl->SetValue(1000);
    f.TB_BorderCtl->SetValue(1000);
    f.GrooveSetsCtl->SetValue(1);
    f.MinCycleLengthCtl->SetValue(3000);
    f.MaxCycleLengthCtl->SetValue(3000);
    f.WaveGenCtlClick();
    f.WaitForDraw();
    ASSERT_EQ(w.notices.size(), 1);
    EXPECT_TRUE(w.notices[0].contains("previews were skipped"));
    f.WaveGenCtlClick(); // the same reason is not repeated
    f.WaitForDraw();
    EXPECT_EQ(w.notices.size(), 1);
    TempDir dir;
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "Big"; };
    f.SavePathCtlClick();
    f.SaveAllCtlClick();
    f.WaitForDraw();
    EXPECT_TRUE(w.errors.isEmpty());
    // The save draws again without repeating the first notice, so the second one comes from the
    // save and names the bitmap that was left out. The EPS file needs no raster and is still
    // written.
    ASSERT_EQ(w.notices.size(), 2);
    EXPECT_TRUE(w.notices[1].contains("Big_L1.BMP"));
    EXPECT_TRUE(fs::exists(dir.path / "Big_All.EPS"));
    EXPECT_FALSE(fs::exists(dir.path / "Big_L1.BMP"));
}

TEST(Window, CommaLocale)
{
    // The default locale has to be set before the window is built, since its first texts are
    // already formatted with it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        // The inner block destroys the window before the default locale is put back.
        Window w;
        TForm3& f = w.form;
        EXPECT_EQ(f.SpacingLbl->text(), "Groove Spacing : 0,333 inch");
        EXPECT_EQ(f.PanelXCtl->text(), "24,000");
        // "2,5" is typed; a point is refused as a key and does not convert as text.
        f.MinGrooveHeightCtl->selectAll();
        // The digits are accepted and the point between them is dropped, which leaves "25".
        QTest::keyClicks(f.MinGrooveHeightCtl, "2.5");
        EXPECT_EQ(f.MinGrooveHeightCtl->text(), "25");
        f.MinGrooveHeightCtl->selectAll();
        QTest::keyClicks(f.MinGrooveHeightCtl, "2,5");
        EXPECT_EQ(f.MinGrooveHeightCtl->Value(), 2.5f);
        LeaveField(f.MinGrooveHeightCtl);
        EXPECT_EQ(f.MinGrooveHeightCtl->text(), "2,500");
        f.MaxGrooveHeightCtl->setText("2.5");
        // Text set directly skips the key filter, so "2.5" does get into the field. It fails to
        // convert under this locale, and the value read is 0.1 rather than 2.5 or 25.
        EXPECT_EQ(f.MaxGrooveHeightCtl->Value(), 0.1f);
        f.MaxGrooveHeightCtl->setText("0,8");
        f.WaveGenCtlClick();
        f.WaitForDraw();
        EXPECT_TRUE(f.TextDisplayCtl->toPlainText().contains("Panel Width, Height : 24,000  24,000 "));
        // The document must keep decimal points whatever the locale, because a comma would split
        // or spoil its numbers. Lines starting with % are exempt, since they are comments in
        // PostScript and may carry localised text.
        for (const std::string& line : DocLines(f.CurrentDrawing(), 0))
            if (line.empty() || line[0] != '%') {
                ASSERT_EQ(line.find(','), std::string::npos) << line;
            }
    }
    // Later tests expect decimal points, so the C locale is set again.
    QLocale::setDefault(QLocale::c());
}

// Both vector formats start switched off. When they are ticked, the window's output is compared
// with the program's for the same trim and overcut, and unticking them must clear the old files at
// the next save.
TEST(Window, VectorDocumentsAreOptInAndMatchTheCommandLine)
{
    Window w({"grovanta", "mm=TRUE"});
    TForm3& f = w.form;
    EXPECT_FALSE(f.SvgCtl->isChecked());
    EXPECT_FALSE(f.DxfCtl->isChecked());
    TempDir gui, cli;
    f.ChooseFile = [&](const QString&) { return gui.Prefix() + "Panel"; };
    f.SavePathCtlClick();
    f.PanelXCtl->SetValue(200);
    f.SvgCtl->setChecked(true);
    f.DxfCtl->setChecked(true);
    f.TrimCtl->setCurrentIndex(1); // to the material
    f.OvercutCtl->SetValue(3);
    f.SaveAllCtlClick();
    f.WaitForDraw();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();

    // The command line with the same choices writes the same bytes (the
    // description names the command line, which is the same).
    const std::string cmd = "cd '" + cli.path.string() + "' && '" GROVANTA_CLI_PATH
                            "' --mm --panel-width 200 --formats eps,bmp,svg,dxf --trim material --overcut 3"
                            " --basename Panel >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* name : {"Panel_L1.svg", "Panel_All.svg", "Panel_L2.dxf", "Panel_All.dxf"})
        EXPECT_TRUE(ReadFile(cli.path / name) == ReadFile(gui.path / name)) << name;
    // The SVG carries the command line that describes it, with the overcut written in the field's
    // format as 3.000.
    EXPECT_NE(ReadFile(gui.path / "Panel_L1.svg").find("--trim material --overcut 3.000"), std::string::npos);

    // Unticked again, the next save leaves no vector file of the set behind.
    f.SvgCtl->setChecked(false);
    f.DxfCtl->setChecked(false);
    f.SaveAllCtlClick();
    f.WaitForDraw();
    EXPECT_FALSE(fs::exists(gui.path / "Panel_L1.svg"));
    EXPECT_FALSE(fs::exists(gui.path / "Panel_All.dxf"));
    // Deleting files of the earlier save is not silent: a notice has to name them.
    ASSERT_EQ(w.notices.size(), 1);
    EXPECT_TRUE(w.notices[0].contains("Panel_All.dxf"));
}

// Carries a design from one window to another through a file. Equal reports afterwards show that
// the settings survived the trip, since the report is written from them.
TEST(Window, DesignsOpenAndSave)
{
    Window w;
    TForm3& f = w.form;
    TempDir dir;
    // Keep a design in millimetres with a seed and output choices.
    f.UseMMCtl->setChecked(true);
    f.PanelXCtl->setText("321.500");
    f.SvgCtl->setChecked(true);
    f.BasenameCtl->setText("Door");
    f.SeedCtl->SetValue(4711);
    const QString file = dir.Prefix() + "door.grovanta";
    f.ChooseDesignToSave = [&](const QString& initial) {
        // The name offered to the user is built from the base name field, here "Door".
        EXPECT_TRUE(initial.endsWith("/Door.grovanta")) << initial.toStdString();
        return file;
    };
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    if (!fs::exists(file.toStdString())) f.SaveDesignCtlClick(); // shortcuts need an active window
    ASSERT_TRUE(fs::exists(file.toStdString()));

    // A fresh window opens it and draws it: the same report and files.
    Window v;
    TForm3& g = v.form;
    g.ChooseDesignToOpen = [&](const QString&) { return file; };
    // The count is taken before opening because a change of the seed field normally redraws by
    // itself. Opening must hold that back while it fills the fields and draw once at the end.
    const int draws = g.DrawCount();
    g.OpenDesignCtlClick();
    g.WaitForDraw();
    ASSERT_TRUE(v.errors.isEmpty()) << v.errors.join('\n').toStdString();
    EXPECT_TRUE(g.UseMMCtl->isChecked());
    EXPECT_EQ(g.PanelXCtl->text(), "321.500");
    EXPECT_EQ(g.SeedCtl->text(), "4711");
    EXPECT_TRUE(g.SvgCtl->isChecked());
    EXPECT_EQ(g.BasenameCtl->text(), "Door");
    EXPECT_EQ(g.DrawCount(), draws + 1); // one draw for the whole design
    // The saving window draws too, so that both reports come from a finished draw of the same
    // design.
    f.WaveGenCtlClick();
    f.WaitForDraw();
    EXPECT_EQ(g.TextDisplayCtl->toPlainText(), f.TextDisplayCtl->toPlainText());

    // An earlier report opens the same way.
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "Door"; };
    f.SavePathCtlClick();
    f.SaveAllCtlClick();
    f.WaitForDraw();
    Window u;
    // Called directly, OpenDesign asks for no file name and returns whether the design was taken.
    ASSERT_TRUE(u.form.OpenDesign(dir.Prefix() + "Door.txt"));
    u.form.WaitForDraw();
    EXPECT_EQ(u.form.TextDisplayCtl->toPlainText(), f.TextDisplayCtl->toPlainText());

    // A bad file: a clear error, and nothing of the window changes.
    testutil::WriteFile(dir.path / "bad.grovanta", "{\"format\": \"grovanta-design\", \"version\": 9}");
    // A copy made before the failed open, so the entries can be compared afterwards. The file is
    // refused for its version, before any field is touched.
    const Entries before = g.CurrentEntries();
    EXPECT_FALSE(g.OpenDesign(dir.Prefix() + "bad.grovanta"));
    ASSERT_EQ(v.errors.size(), 1);
    EXPECT_TRUE(v.errors[0].contains("version 9")) << v.errors[0].toStdString();
    EXPECT_EQ(g.CurrentEntries().PanelXCtl.Text, before.PanelXCtl.Text);
    EXPECT_EQ(g.SeedCtl->text(), "4711");
}

TEST(Window, SavePathNamesTheSetAndBadBaseNamesSaveNothing)
{
    Window w;
    TForm3& f = w.form;
    TempDir dir;
    for (const char* picked : {"Panel1.txt", "Panel1_L2.BMP", "Panel1_All.EPS", "Panel1_L3.dxf"}) {
        f.ChooseFile = [&](const QString&) { return dir.Prefix() + picked; };
        f.SavePathCtlClick();
        EXPECT_EQ(f.BasenameCtl->text(), "Panel1") << picked;
    }
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "Panel1.v2"; };
    f.SavePathCtlClick();
    EXPECT_EQ(f.BasenameCtl->text(), "Panel1.v2"); // not a file of a set: kept whole
    // An empty name has nothing to put before the endings, and a slash would lead into another
    // folder. Both are refused with one error each, before a file is made.
    for (const char* bad : {"", "sub/name"}) {
        f.BasenameCtl->setText(bad);
        w.errors.clear();
        f.SaveAllCtlClick();
        f.WaitForDraw();
        ASSERT_EQ(w.errors.size(), 1) << bad;
        EXPECT_TRUE(w.errors[0].startsWith("Nothing was saved")) << w.errors[0].toStdString();
    }
    EXPECT_TRUE(fs::is_empty(dir.path));
}

TEST(Window, KeysForDrawAndSave)
{
    Window w;
    TForm3& f = w.form;
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    // Qt delivers shortcuts to the active window, and some platforms give none, so the test is
    // skipped there instead of failing.
    if (!QTest::qWaitForWindowActive(&f)) GTEST_SKIP() << "no active window on this platform";
    const int draws = f.DrawCount();
    QTest::keyClick(&f, Qt::Key_F5);
    f.WaitForDraw();
    EXPECT_EQ(f.DrawCount(), draws + 1);
    int asked = 0;
    // The hooks count the request and then cancel by returning an empty name, so no file is read
    // or written.
    f.ChooseDesignToOpen = [&](const QString&) { ++asked; return QString(); };
    f.ChooseDesignToSave = [&](const QString&) { ++asked; return QString(); };
    QTest::keyClick(&f, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(asked, 2);
}

TEST(Window, ADrawOutOfMemoryIsReportedAndNotSaved)
{
    Window w;
    TForm3& f = w.form;
    TempDir dir;
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "P"; };
    f.SavePathCtlClick();
    // A good draw comes first, so that a finished pattern exists which a careless save could write
    // in place of the failed one.
    f.WaveGenCtlClick();
    f.WaitForDraw();
    // Keeps the real drawing function so that it can be put back below.
    const auto draw = f.Draw;
    // The exception is thrown while the draw runs apart from the window, so it has to be caught
    // there and turned into the reported message.
    f.Draw = [](Drawing&, const DesignParameters&, DrawControl*) { throw std::bad_alloc(); };
    f.SaveAllCtlClick();
    f.WaitForDraw();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains("not enough memory")) << w.errors[0].toStdString();
    EXPECT_TRUE(fs::is_empty(dir.path)); // the failed draw is not saved
    QTest::mouseClick(f.ShowMaterialCtl, Qt::LeftButton); // the window goes on
    f.Draw = draw;
    f.SaveAllCtlClick();
    f.WaitForDraw();
    // Still the one error from before, so the second save went through without a complaint.
    EXPECT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(fs::exists(dir.path / "P_All.EPS"));
}

TEST(Window, NotesMemoAndLabelsAsTheToolkitDefaults)
{
    Window w;
    TForm3& f = w.form;
    // The memo does not take Tab: the focus moves on.
    EXPECT_TRUE(f.TextDisplayCtl->tabChangesFocus());
    EXPECT_EQ(f.TextDisplayCtl->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(f.TextDisplayCtl->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Fonts are checked in pixels, as the fixed label positions below are, because a size in
    // points would change with the screen's resolution.
    EXPECT_EQ(f.TextDisplayCtl->font().pixelSize(), 13);
    EXPECT_EQ(f.Label6->geometry(), QRect(207, 10, 168, 16));
    EXPECT_EQ(f.Label18->geometry(), QRect(406, 10, 155, 16));
    for (QLabel* l : {f.Label6, f.Label18, f.SavePathLbl}) {
        EXPECT_EQ(l->font().pixelSize(), 13);
        EXPECT_TRUE(l->font().bold());
    }
    EXPECT_EQ(f.SavePathLbl->pos(), QPoint(144, 18));
    // Every field and switch says what it does.
    for (QWidget* c : f.findChildren<QWidget*>()) {
        if (qobject_cast<TKyFloatSpinEdit*>(c) != nullptr || qobject_cast<QCheckBox*>(c) != nullptr) {
            EXPECT_FALSE(c->toolTip().isEmpty()) << c->objectName().toStdString();
        }
    }
}

TEST(SpinEdit, SelectsAllOnlyWhenTheUserEntersTheField)
{
    // Entering with Tab, Backtab or a shortcut selects all; a click, the
    // field's own context menu closing and the window coming back do not
    // (the caret stays where it was); with AutoSelect off nothing selects.
    const struct {
        Qt::FocusReason reason;
        bool autoSelect, selected;
    } cases[] = {
        {Qt::TabFocusReason, true, true},          {Qt::BacktabFocusReason, true, true},
        {Qt::ShortcutFocusReason, true, true},     {Qt::MouseFocusReason, true, false},
        {Qt::PopupFocusReason, true, false},       {Qt::ActiveWindowFocusReason, true, false},
        {Qt::TabFocusReason, false, false},        {Qt::BacktabFocusReason, false, false},
    };
    for (const auto& c : cases) {
        TKyFloatSpinEdit s;
        s.SetMaxValue(100);
        s.SetValue(12);
        s.SetAutoSelect(c.autoSelect);
        // Position 2 in "12.000" is neither the start nor the end, so a caret that was moved to
        // either can be told from one left alone.
        s.setCursorPosition(2);
        EnterField(&s, c.reason);
        EXPECT_EQ(s.hasSelectedText(), c.selected) << c.reason << " " << c.autoSelect;
        if (!c.selected) {
            EXPECT_EQ(s.cursorPosition(), 2) << c.reason << " " << c.autoSelect;
        }
    }

    // Leaving for the context menu or another window is not leaving the
    // field: the typed text stays until the user really leaves.
    TKyFloatSpinEdit s;
    // 5000 lies above the maximum, so a commit that came too early would show as "3000.000".
    s.SetMaxValue(3000);
    s.setText("5000");
    for (Qt::FocusReason r : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent out(QEvent::FocusOut, r);
        QApplication::sendEvent(&s, &out);
        EXPECT_EQ(s.text(), "5000") << r;
    }
    LeaveField(&s);
    EXPECT_EQ(s.text(), "3000.000");
}

TEST(SpinEdit, ContextMenuWithTheEditorDisabledRefusesOnlyPasteAndCut)
{
    TKyFloatSpinEdit s;
    s.SetValue(5);
    s.selectAll(); // cut, copy and delete act on a selection
    QApplication::clipboard()->setText("9");
    for (bool editor : {true, false}) {
        s.SetEditorEnabled(editor);
        // The caller owns the menu that ContextMenu returns, and the unique_ptr deletes it at the
        // end of each pass.
        std::unique_ptr<QMenu> menu(s.ContextMenu());
        std::map<QString, bool> enabled;
        for (QAction* a : menu->actions())
            if (!a->objectName().isEmpty()) enabled[a->objectName()] = a->isEnabled();
        // The names are checked first because reading a missing key from the map would insert
        // false, and an absent entry would then look like a disabled one.
        ASSERT_TRUE(enabled.count("edit-paste") && enabled.count("edit-cut") && enabled.count("edit-delete"));
        EXPECT_EQ(enabled["edit-paste"], editor);
        EXPECT_EQ(enabled["edit-cut"], editor);
        EXPECT_TRUE(enabled["edit-delete"]) << editor;
        EXPECT_TRUE(enabled["edit-copy"]) << editor;
    }
}

// Six quick changes of the seed must end in one counted draw, the last. Its result must equal a
// draw into an empty drawing, which shows that nothing of the cancelled draws or of the earlier
// pattern is left.
TEST(Window, ABurstOfSeedsDrawsOnlyTheLastToTheEnd)
{
    Window w;
    TForm3& f = w.form;
    // Two draws first: the burst then draws into a drawing used before.
    f.MinGrooveHeightCtl->SetValue(0.2f);
    for (int i = 0; i < 2; ++i) {
        f.WaveGenCtlClick();
        f.WaitForDraw();
    }
    f.MinGrooveHeightCtl->SetValue(0.1f);
    // A draw that takes a while and tells which seeds it finished. A
    // cancelled one leaves a whole pattern of its seed in the drawing, which
    // the next draw then draws over.
    std::vector<int> finished;
    std::mutex m;
    f.Draw = [&](Drawing& d, const DesignParameters& p, DrawControl* c) {
        DrawLayers(d, p);
        // Waits up to about 200 ms and looks at Cancel each millisecond, which leaves time for the
        // next key to arrive while a draw is running.
        for (int i = 0; i < 200 && !c->Cancel; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The exception tells the window that the draw was given up. The seed is recorded after
        // this point, so cancelled draws do not appear in the list.
        if (c->Cancel) throw DrawCancelled();
        std::lock_guard<std::mutex> hold(m);
        finished.push_back(p.Seed);
    };
    // Starting at 200, six steps end at 206. Each step asks for a draw while the one before it may
    // still be running.
    for (int i = 0; i < 6; ++i) QTest::keyClick(f.SeedCtl, Qt::Key_Up);
    EXPECT_TRUE(f.DrawRunning());
    f.WaitForDraw();
    EXPECT_EQ(finished, std::vector<int>{206});
    // Two draws before the burst and one for it: the cancelled ones are not counted.
    EXPECT_EQ(f.DrawCount(), 3);

    // The same state as one draw of that seed, in turn.
    Drawing direct;
    // Reads the parameters from the window after the burst, so both drawings come from the same
    // values.
    DrawLayers(direct, f.Parameters());
    for (int i = 0; i < 3; ++i) {
        const Raster& a = f.CurrentDrawing().Image[i];
        ASSERT_EQ(a.Width(), direct.Image[i].Width());
        for (int y = 0; y < a.Height(); ++y)
            ASSERT_EQ(0, std::memcmp(a.Row(y), direct.Image[i].Row(y), a.StrideBytes())) << "layer " << i << " row " << y;
    }
    EXPECT_EQ(DocLines(f.CurrentDrawing(), 3), DocLines(direct, 3));
    EXPECT_TRUE(f.TextDisplayCtl->toPlainText().startsWith("Random Seed : 206"));
    EXPECT_EQ(f.CurrentDrawing().Report.front(), "Random Seed : 206");
}

TEST(Window, CancelKeepsThePreviousPatternAndTheWindowGoesOn)
{
    Window w;
    TForm3& f = w.form;
    f.WaveGenCtlClick();
    f.WaitForDraw();
    // Taken as values before the cancelled draw, since the drawing and the memo themselves could
    // change.
    const uint64_t black = f.CurrentDrawing().Image[0].CountBlack();
    const QString report = f.TextDisplayCtl->toPlainText();
    const auto draw = f.Draw;
    // A draw that would never end unless cancelled.
    f.Draw = [](Drawing&, const DesignParameters&, DrawControl* c) {
        while (!c->Cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        throw DrawCancelled();
    };
    // The seed field moves on to 201, while the pattern and the report have to stay those of 200
    // once the draw is cancelled.
    QTest::keyClick(f.SeedCtl, Qt::Key_Up);
    // The progress and its Cancel appear after a moment.
    QTRY_VERIFY_WITH_TIMEOUT(!f.CancelDrawCtl->isHidden(), 2000);
    EXPECT_FALSE(f.DrawProgress->isHidden());
    f.CancelDrawCtl->click();
    f.WaitForDraw();
    EXPECT_TRUE(f.CancelDrawCtl->isHidden());
    EXPECT_EQ(f.DrawCount(), 1);
    EXPECT_EQ(f.CurrentDrawing().Image[0].CountBlack(), black);
    EXPECT_EQ(f.TextDisplayCtl->toPlainText(), report);
    EXPECT_TRUE(f.StatusLbl->text().contains("cancelled"));
    f.Draw = draw;
    f.WaveGenCtlClick();
    f.WaitForDraw();
    EXPECT_EQ(f.DrawCount(), 2);
    EXPECT_TRUE(w.errors.isEmpty());
}

// The click returns before anything is written, since the save waits for its own draw. The empty
// folder right after the click shows that order.
TEST(Window, SaveAllWaitsForItsDrawAndSaysWhatItWrote)
{
    Window w;
    TForm3& f = w.form;
    TempDir dir;
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "S"; };
    f.SavePathCtlClick();
    f.SaveAllCtlClick();
    EXPECT_TRUE(fs::is_empty(dir.path)); // not before its draw
    f.WaitForDraw();
    size_t files = 0;
    // Adds one for each name that does not start with a dot, so hidden files are not expected in
    // the status text.
    for (const auto& e : fs::directory_iterator(dir.path)) files += e.path().filename().string()[0] != '.';
    EXPECT_EQ(f.StatusLbl->text(), QString("Saved %1 files in %2").arg(files).arg(f.SavePath()));
}

TEST(Window, LayerViewsZoomAboutTheCursorAndPan)
{
    Window w;
    TForm3& f = w.form;
    f.resize(700, 800);
    f.show();
    // The page has to be the current tab for the layout to give the view its real size, and the
    // fitted zoom depends on that size.
    f.Controls->setCurrentWidget(f.TabSheet2);
    TLayerView* v = f.Image1;
    f.WaveGenCtlClick();
    f.WaitForDraw();
    QApplication::processEvents();
    const Raster& r = f.CurrentDrawing().Image[0];
    // Fitted: the whole page in the view.
    EXPECT_NEAR(v->Zoom(), std::min(double(v->width()) / r.Width(), double(v->height()) / r.Height()), 1e-9);
    // A point away from the centre, so that zooming about the middle of the view would fail the
    // checks below.
    const QPointF at(123, 77);
    const QPointF before = v->RasterAt(at);
    // A wheel notch is 120 units, so this is three notches at once. They have to enlarge the
    // picture by more than 1.9 times while the raster point under the cursor stays put.
    QWheelEvent in(at, v->mapToGlobal(at), QPoint(), QPoint(0, 120 * 3), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(v, &in);
    EXPECT_GT(v->Zoom(), 1.9 * std::min(double(v->width()) / r.Width(), double(v->height()) / r.Height()));
    EXPECT_NEAR(v->RasterAt(at).x(), before.x(), 1e-6);
    EXPECT_NEAR(v->RasterAt(at).y(), before.y(), 1e-6);
    // Dragging moves the picture with the mouse.
    QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    // Built by hand because the view has to see the left button held during the move.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 180), v->mapToGlobal(QPointF(150, 180)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v, &move);
    QTest::mouseRelease(v, Qt::LeftButton, Qt::NoModifier, QPoint(150, 180));
    // At the press, x = 200 shows the raster at before.x + (200 - 123) / zoom. After the drag that
    // same raster point must lie under x = 150, where the mouse is now.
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
    // A value that is neither 0 nor 255 leaves a remainder, and one such pixel is enough to end
    // the search.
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
    TForm3& f = w.form;
    EXPECT_TRUE(f.ImageAll->Scaled().isNull());
    f.Image1->resize(300, 300);
    EXPECT_TRUE(f.Image1->Scaled().isNull()); // nothing drawn yet: the prompt to press Draw
    // The window is not shown, so the views get their sizes by hand.
    f.ImageAll->resize(400, 300);
    f.WaveGenCtlClick();
    f.WaitForDraw();
    const QImage& all = f.ImageAll->Scaled();
    ASSERT_FALSE(all.isNull());
    // Each layer's colour appears where only that layer has grooves.
    std::set<QRgb> colours;
    for (int y = 0; y < all.height(); ++y)
        for (int x = 0; x < all.width(); ++x) colours.insert(all.pixel(x, y));
    for (int i = 0; i < 3; ++i) {
        const QColor c = TLayerView::LayerColour(i);
        EXPECT_TRUE(colours.count(c.rgb())) << "layer " << i + 1;
    }
}

// The gallery holds 16 seeds a page and starts after the current one: 201 to 216, then 217 to 232.
// The third picture on the second page is therefore seed 219, and clicking it sets the seed and
// draws once.
TEST(Window, SeedGalleryShowsTheNextSeedsAndAClickTakesOne)
{
    Window w;
    TForm3& f = w.form;
    f.Controls->setCurrentWidget(f.SeedsPage);
    f.WaitForGallery();
    ASSERT_EQ(f.SeedThumbs.size(), size_t(TForm3::kGalleryColumns * TForm3::kGalleryRows));
    EXPECT_EQ(f.GalleryFirstSeed(), 201);
    for (size_t k = 0; k < f.SeedThumbs.size(); ++k) {
        EXPECT_EQ(f.SeedThumbs[k]->text(), QString::number(201 + int(k)));
        EXPECT_FALSE(f.SeedThumbs[k]->icon().isNull()) << k;
    }
    // A thumbnail is that seed's pattern, drawn small: seeds differ.
    const QImage a = f.SeedThumbs[0]->icon().pixmap(132, 118).toImage();
    const QImage b = f.SeedThumbs[1]->icon().pixmap(132, 118).toImage();
    EXPECT_NE(a, b);
    f.SeedsNextCtl->click();
    f.WaitForGallery();
    EXPECT_EQ(f.SeedThumbs[0]->text(), "217");
    f.SeedThumbs[2]->click(); // seed 219
    EXPECT_EQ(f.SeedCtl->text(), "219");
    f.WaitForDraw();
    EXPECT_EQ(f.Parameters().Seed, 219);
    EXPECT_EQ(f.DrawCount(), 1);
    f.WaitForGallery();
    // The pages are counted from the new seed 219, so the first page starts at 220 and the second,
    // still in view, at 236.
    EXPECT_EQ(f.GalleryFirstSeed(), 220 + 16); // the page stays, after the new seed
    // A field's change brings new thumbnails of the new design.
    f.SeedsPreviousCtl->click();
    f.WaitForGallery();
    const QImage before = f.SeedThumbs[0]->icon().pixmap(132, 118).toImage();
    // Unlike the seed, this field redraws no layers, but the small pictures must be made again.
    f.GrooveSetsCtl->SetValue(5);
    f.WaitForGallery();
    EXPECT_NE(f.SeedThumbs[0]->icon().pixmap(132, 118).toImage(), before);
}

TEST(Window, EveryValueFitsItsFieldAndTheControlsScroll)
{
    Window w;
    TForm3& f = w.form;
    for (const auto& [field, spin] : f.FieldSpins()) {
        // The two limits stand for the widest texts a field may have to show, such as those with
        // the most digits or a sign.
        for (float v : {spin->MinValue(), spin->MaxValue()}) {
            spin->SetValue(v);
            const int need = spin->fontMetrics().horizontalAdvance(spin->text());
            EXPECT_LE(need, TForm3::TextRoom(spin)) << field->Key << ": " << spin->text().toStdString();
        }
    }
    // A window smaller than the layout scrolls the controls page.
    f.show();
    f.resize(f.minimumSize());
    QApplication::processEvents();
    EXPECT_GE(f.minimumWidth(), 400);
    EXPECT_GE(f.minimumHeight(), 300);
    // A scroll range above zero means that the page is taller than the area showing it.
    EXPECT_TRUE(f.ControlsScroll->verticalScrollBar()->maximum() > 0);
    f.ControlsScroll->ensureWidgetVisible(f.SaveAllCtl);
    QApplication::processEvents();
    const QRect shown = f.ControlsScroll->viewport()->rect();
    // The button's rectangle is moved into the coordinates of the viewport, since its own position
    // is relative to its parent.
    const QRect button(f.SaveAllCtl->mapTo(f.ControlsScroll->viewport(), QPoint(0, 0)), f.SaveAllCtl->size());
    EXPECT_TRUE(shown.contains(button));
}

TEST(LayerView, AWholeLargePageIsShownFromItsOverview)
{
    // A raster too large to read on every change of the view: fitted, the
    // view shows its overview, within a few grey steps of the exact mean.
    Raster r;
    ASSERT_TRUE(r.Resize(9000, 450));
    // Mixes coarse blocks of 40 by 30 pixels with a fine pattern that repeats every 11 pixels, so
    // the averages vary at both scales.
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) r.SetPixel(x, y, (x / 40 + y / 30) % 3 == 0 || (x * 7 + y * 3) % 11 == 0);
    const TLayerView::Overview o = TLayerView::MakeOverview(r);
    // With a factor of 1 the overview would equal the raster, and the test would compare nothing
    // new.
    ASSERT_GT(o.Factor, 1);
    TLayerView v;
    v.resize(600, 60);
    // The view is given pointers, so the raster and the overview have to outlive it. They are
    // declared before it and are therefore destroyed after it.
    v.SetRaster(&r, &o);
    const QImage& shown = v.Scaled();
    ASSERT_FALSE(shown.isNull());
    // Raster pixels per screen pixel. The fitted zoom is the smaller of 600 / 9000 and 60 / 450,
    // that is 1 / 15, so the step is 15. The overview can stand in for the raster as long as the
    // step is no finer than its factor.
    const double step = 1 / v.Zoom();
    ASSERT_GE(step, o.Factor);
    std::vector<uint8_t> exact(size_t(shown.width()) * shown.height());
    // The exact means, computed from the raster itself for the same region and step, as the values
    // to compare with.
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
    // The view is no longer at the page's corner, so the region compared starts at its origin.
    DownsampleGrayRegion(r, v.Origin().x(), v.Origin().y(), 1 / v.Zoom(), close.width(), close.height(), near.data(),
                         size_t(close.width()));
    for (int y = 0; y < close.height(); y += 3)
        for (int x = 0; x < close.width(); x += 3) ASSERT_EQ(qGray(close.pixel(x, y)), near[size_t(y) * close.width() + x]);
}

// The save reads the drawing, so a draw asked for meanwhile has to wait. The saved report must
// show seed 200 although the field already reads 201.
TEST(Window, ADrawAskedForDuringASaveStartsAfterIt)
{
    Window w;
    TForm3& f = w.form;
    TempDir dir;
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "D"; };
    f.SavePathCtlClick();
    f.GcodeCtl->setChecked(true); // a save that takes a while
    f.SaveAllCtlClick();
    // The save begins after its draw, so the event loop has to run until it does before the next
    // key is sent.
    QTRY_VERIFY_WITH_TIMEOUT(f.SaveRunning(), 5000);
    EXPECT_FALSE(f.SaveAllCtl->isEnabled());
    QTest::keyClick(f.SeedCtl, Qt::Key_Up);
    EXPECT_FALSE(f.DrawRunning()); // waits for the save: the drawing is being written
    // Waits for the save and for the draw queued behind it, since the checks below need both.
    f.WaitForDraw();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();
    // rfind with position 0 tests whether the text starts with the given words.
    EXPECT_TRUE(ReadFile(dir.path / "D.txt").rfind("Random Seed : 200", 0) == 0);
    EXPECT_EQ(f.Parameters().Seed, 201);
    // One draw for the save and one for the changed seed.
    EXPECT_EQ(f.DrawCount(), 2);
    EXPECT_EQ(f.CurrentDrawing().Report.front(), "Random Seed : 201");
    EXPECT_TRUE(f.SaveAllCtl->isEnabled());
}

TEST(Window, ClosingDuringASaveAsksAndNeverCutsItOff)
{
    Window w;
    TForm3& f = w.form;
    TempDir dir;
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "Q"; };
    f.SavePathCtlClick();
    f.GcodeCtl->setChecked(true);
    f.show();
    // The refusal comes first, because agreeing closes the window and ends the test.
    for (bool quit : {false, true}) {
        int asked = 0;
        // Counts the question and then answers with this pass's choice. It holds references to
        // locals of the loop, so each pass sets it anew.
        f.ConfirmQuitAfterSave = [&] { return ++asked, quit; };
        f.SaveAllCtlClick();
        QTRY_VERIFY_WITH_TIMEOUT(f.SaveRunning(), 5000);
        // close() returns whether the window accepted, so it has to match the answer given.
        EXPECT_EQ(f.close(), quit);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(f.isVisible(), !quit);
        if (quit) {
            EXPECT_FALSE(f.SaveRunning()); // quitting waited for the save
        }
        // After a refusal the save is still going on and has to end before the files are checked.
        f.WaitForDraw();
        EXPECT_TRUE(fs::exists(dir.path / "Q_L1.nc")) << quit;
        // A name containing ".tmp-" would be an unfinished file left behind by the save.
        for (const auto& e : fs::directory_iterator(dir.path))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos);
    }
    EXPECT_TRUE(w.errors.isEmpty());
}
