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
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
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

void LeaveField(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

void EnterField(QWidget* w, Qt::FocusReason reason)
{
    QFocusEvent in(QEvent::FocusIn, reason);
    QApplication::sendEvent(w, &in);
}

using testutil::ReadFile;

struct TempDir : testutil::TempDir {
    QString Prefix() const { return QString::fromStdString(testutil::TempDir::Prefix()); }
};

// A window whose dialogs are recorded instead of shown.
struct Window {
    TForm3 form;
    QStringList errors, notices;
    explicit Window(const QStringList& args = {"grovanta"}) : form(args)
    {
        form.ReportError = [this](const QString& m) { errors << m; };
        form.ReportNotice = [this](const QString& m) { notices << m; };
    }
};

} // namespace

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
        Window w(c.args);
        EXPECT_EQ(w.form.UseMMCtl->isChecked(), c.mm) << c.args.join(' ').toStdString();
        if (c.mm) {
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

TEST(Window, TypingUpdatesOnlyWhatIsWired)
{
    Window w;
    TForm3& f = w.form;
    f.PanelXCtl->selectAll();
    QTest::keyClicks(f.PanelXCtl, "30");
    EXPECT_EQ(f.PanelXCtl->text(), "30");
    EXPECT_EQ(f.Parameters().PanelWidth, 24); // enters at the next read
    EXPECT_EQ(f.SpacingLbl->text(), "Groove Spacing : 0.333 inch");
    f.PanelYCtl->selectAll();
    QTest::keyClicks(f.PanelYCtl, "48");
    EXPECT_EQ(f.SpacingLbl->text(), "Groove Spacing : 0.667 inch");
    EXPECT_EQ(f.Parameters().PanelWidth, 30); // that read took the panel width too
    f.Use3layersCtl->setChecked(false);
    EXPECT_EQ(f.SpacingLbl->text(), "Groove Spacing : 1.000 inch");
    EXPECT_EQ(f.DrawCount(), 0);
}

TEST(Window, EverySeedChangeRedraws)
{
    Window w;
    TForm3& f = w.form;
    QTest::keyClick(f.SeedCtl, Qt::Key_End);
    QTest::keyClick(f.SeedCtl, Qt::Key_1); // "2001"
    EXPECT_EQ(f.DrawCount(), 1);
    EXPECT_EQ(f.Parameters().Seed, 2001);
    EXPECT_TRUE(f.TextDisplayCtl->toPlainText().startsWith("Random Seed : 2001"));
    QTest::keyClick(f.SeedCtl, Qt::Key_Up);
    EXPECT_EQ(f.SeedCtl->text(), "2002");
    EXPECT_EQ(f.DrawCount(), 2);
    f.SeedCtl->SpinButton()->UpButton()->click();
    EXPECT_EQ(f.DrawCount(), 3);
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
    QSignalSpy changes(&s, &TKyFloatSpinEdit::OnChange);
    s.SetValue(24);
    EXPECT_EQ(s.text(), "24.000");
    EXPECT_EQ(changes.count(), 1);
    s.SetValue(24); // same text: nothing
    EXPECT_EQ(changes.count(), 1);

    // Refused keys change nothing; Enter inserts nothing.
    s.setText("");
    changes.clear();
    QTest::keyClicks(&s, "a/ ");
    QTest::keyClick(&s, Qt::Key_Return);
    EXPECT_EQ(s.text(), "");
    EXPECT_EQ(changes.count(), 0);

    // Focus exit commits: clamped and formatted.
    QTest::keyClicks(&s, "5000");
    EXPECT_EQ(s.Value(), 3000);
    EXPECT_EQ(s.text(), "5000");
    LeaveField(&s);
    EXPECT_EQ(s.text(), "3000.000");

    // At the limit a step changes nothing and raises nothing.
    changes.clear();
    QTest::keyClick(&s, Qt::Key_Up);
    EXPECT_EQ(changes.count(), 0);
    QTest::keyClick(&s, Qt::Key_Down);
    EXPECT_EQ(s.text(), "2999.000");

    TKyFloatSpinEdit n;
    n.SetFormatStr("%.0f");
    n.SetMinValue(-20);
    n.SetMaxValue(20);
    n.setText("2.5");
    EXPECT_EQ(n.IntValue(), 2);
    LeaveField(&n);
    EXPECT_EQ(n.text(), "3");
    EXPECT_EQ(n.IntValue(), 3);
    n.setText("-0.4");
    LeaveField(&n);
    EXPECT_EQ(n.text(), "0");
}

TEST(SpinEdit, EditorDisabledReadOnlyAndSelection)
{
    TKyFloatSpinEdit s;
    s.SetValue(5);
    s.SetEditorEnabled(false);
    s.setCursorPosition(s.text().size());
    QTest::keyClicks(&s, "7");
    QTest::keyClick(&s, Qt::Key_Backspace);
    EXPECT_EQ(s.text(), "5.000");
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
    s.deselect();
    EnterField(&s, Qt::MouseFocusReason);
    EXPECT_FALSE(s.hasSelectedText());
    EnterField(&s, Qt::TabFocusReason);
    EXPECT_EQ(s.selectedText(), "6.000");

    s.show(); // size changes reach a shown control
    s.resize(80, 5);
    QApplication::processEvents();
    EXPECT_EQ(s.height(), s.MinEditHeight());
}

TEST(Window, SaveAllWritesWhatTheCommandLineWrites)
{
    Window w;
    TForm3& f = w.form;
    TempDir gui, cli;
    f.ChooseFile = [&](const QString&) { return gui.Prefix() + "Panel"; };
    f.SavePathCtlClick();
    EXPECT_EQ(f.SavePath(), gui.Prefix());
    EXPECT_EQ(f.BasenameCtl->text(), "Panel");
    f.SeedCtl->SetValue(777);
    f.WobblesPerLineCtl->SetValue(2);
    f.WobbleAmpCtl->SetValue(30);
    f.VariableheightsCtl->setChecked(true);
    f.TextDisplayCtl->setPlainText("typed by the user"); // replaced by the fresh report
    f.SaveAllCtlClick();
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();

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
    EXPECT_EQ(files, 8);

    // Cancelling the dialog changes nothing.
    f.ChooseFile = [](const QString&) { return QString(); };
    f.SavePathCtlClick();
    EXPECT_EQ(f.SavePath(), gui.Prefix());
}

TEST(Window, SaveFailureIsReportedAndTheWindowGoesOn)
{
    Window w;
    TForm3& f = w.form;
    TempDir dir;
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "missing/S"; };
    f.SavePathCtlClick();
    f.SaveAllCtlClick();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains(dir.Prefix() + "missing/S.txt")) << w.errors[0].toStdString();
    EXPECT_TRUE(w.errors[0].contains("No such file or directory"));
    EXPECT_GT(f.DrawCount(), 0);
}

TEST(Window, ShowMaterialErasesGroovesInside)
{
    Window w;
    TForm3& f = w.form;
    f.WaveGenCtlClick();
    const Raster& r = f.CurrentDrawing().Image[1];
    const uint64_t before = r.CountBlack();
    QTest::mouseClick(f.ShowMaterialCtl, Qt::LeftButton);
    EXPECT_LT(r.CountBlack(), before / 4);
    for (int y = 101; y < 2499; y += 11)
        for (int x = 101; x < 2499; x += 17) ASSERT_FALSE(r.Pixel(x, y));
}

TEST(Window, PreviewsTooLargeAreSkippedWithAMessage)
{
    Window w;
    TForm3& f = w.form;
    f.PanelXCtl->SetValue(3000);
    f.PanelYCtl->SetValue(3000);
    f.LR_BorderCtl->SetValue(1000);
    f.TB_BorderCtl->SetValue(1000);
    f.GrooveSetsCtl->SetValue(1);
    f.MinCycleLengthCtl->SetValue(3000);
    f.MaxCycleLengthCtl->SetValue(3000);
    f.WaveGenCtlClick();
    ASSERT_EQ(w.notices.size(), 1);
    EXPECT_TRUE(w.notices[0].contains("previews were skipped"));
    f.WaveGenCtlClick(); // the same reason is not repeated
    EXPECT_EQ(w.notices.size(), 1);
    TempDir dir;
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "Big"; };
    f.SavePathCtlClick();
    f.SaveAllCtlClick();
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
        TForm3& f = w.form;
        EXPECT_EQ(f.SpacingLbl->text(), "Groove Spacing : 0,333 inch");
        EXPECT_EQ(f.PanelXCtl->text(), "24,000");
        // "2,5" is typed; a point is refused as a key and does not convert as text.
        f.MinGrooveHeightCtl->selectAll();
        QTest::keyClicks(f.MinGrooveHeightCtl, "2.5");
        EXPECT_EQ(f.MinGrooveHeightCtl->text(), "25");
        f.MinGrooveHeightCtl->selectAll();
        QTest::keyClicks(f.MinGrooveHeightCtl, "2,5");
        EXPECT_EQ(f.MinGrooveHeightCtl->Value(), 2.5f);
        LeaveField(f.MinGrooveHeightCtl);
        EXPECT_EQ(f.MinGrooveHeightCtl->text(), "2,500");
        f.MaxGrooveHeightCtl->setText("2.5");
        EXPECT_EQ(f.MaxGrooveHeightCtl->Value(), 0.1f);
        f.MaxGrooveHeightCtl->setText("0,8");
        f.WaveGenCtlClick();
        EXPECT_TRUE(f.TextDisplayCtl->toPlainText().contains("Panel Width, Height : 24,000  24,000 "));
        for (const std::string& line : DocLines(f.CurrentDrawing(), 0))
            if (line.empty() || line[0] != '%') {
                ASSERT_EQ(line.find(','), std::string::npos) << line;
            }
    }
    QLocale::setDefault(QLocale::c());
}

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
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join('\n').toStdString();

    // The command line with the same choices writes the same bytes (the
    // description names the command line, which is the same).
    const std::string cmd = "cd '" + cli.path.string() + "' && '" GROVANTA_CLI_PATH
                            "' --mm --panel-width 200 --formats eps,bmp,svg,dxf --trim material --overcut 3"
                            " --basename Panel >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const char* name : {"Panel_L1.svg", "Panel_All.svg", "Panel_L2.dxf", "Panel_All.dxf"})
        EXPECT_TRUE(ReadFile(cli.path / name) == ReadFile(gui.path / name)) << name;
    EXPECT_NE(ReadFile(gui.path / "Panel_L1.svg").find("--trim material --overcut 3.000"), std::string::npos);

    // Unticked again, the next save leaves no vector file of the set behind.
    f.SvgCtl->setChecked(false);
    f.DxfCtl->setChecked(false);
    f.SaveAllCtlClick();
    EXPECT_FALSE(fs::exists(gui.path / "Panel_L1.svg"));
    EXPECT_FALSE(fs::exists(gui.path / "Panel_All.dxf"));
    ASSERT_EQ(w.notices.size(), 1);
    EXPECT_TRUE(w.notices[0].contains("Panel_All.dxf"));
}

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
    const int draws = g.DrawCount();
    g.OpenDesignCtlClick();
    ASSERT_TRUE(v.errors.isEmpty()) << v.errors.join('\n').toStdString();
    EXPECT_TRUE(g.UseMMCtl->isChecked());
    EXPECT_EQ(g.PanelXCtl->text(), "321.500");
    EXPECT_EQ(g.SeedCtl->text(), "4711");
    EXPECT_TRUE(g.SvgCtl->isChecked());
    EXPECT_EQ(g.BasenameCtl->text(), "Door");
    EXPECT_EQ(g.DrawCount(), draws + 1); // one draw for the whole design
    f.WaveGenCtlClick();
    EXPECT_EQ(g.TextDisplayCtl->toPlainText(), f.TextDisplayCtl->toPlainText());

    // An earlier report opens the same way.
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "Door"; };
    f.SavePathCtlClick();
    f.SaveAllCtlClick();
    Window u;
    ASSERT_TRUE(u.form.OpenDesign(dir.Prefix() + "Door.txt"));
    EXPECT_EQ(u.form.TextDisplayCtl->toPlainText(), f.TextDisplayCtl->toPlainText());

    // A bad file: a clear error, and nothing of the window changes.
    testutil::WriteFile(dir.path / "bad.grovanta", "{\"format\": \"grovanta-design\", \"version\": 9}");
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
    for (const char* bad : {"", "sub/name"}) {
        f.BasenameCtl->setText(bad);
        w.errors.clear();
        f.SaveAllCtlClick();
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
    if (!QTest::qWaitForWindowActive(&f)) GTEST_SKIP() << "no active window on this platform";
    const int draws = f.DrawCount();
    QTest::keyClick(&f, Qt::Key_F5);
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
    TForm3& f = w.form;
    TempDir dir;
    f.ChooseFile = [&](const QString&) { return dir.Prefix() + "P"; };
    f.SavePathCtlClick();
    f.WaveGenCtlClick();
    const auto draw = f.Draw;
    f.Draw = [](Drawing&, const DesignParameters&) { throw std::bad_alloc(); };
    f.SaveAllCtlClick();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].contains("not enough memory")) << w.errors[0].toStdString();
    EXPECT_TRUE(fs::is_empty(dir.path)); // the failed draw is not saved
    QTest::mouseClick(f.ShowMaterialCtl, Qt::LeftButton); // the window goes on
    f.Draw = draw;
    f.SaveAllCtlClick();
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
