// What the window says of a design, and that it says it as the command
// line does: each message while its cause holds, none after.
#include "tests/GuiTestUtil.h"

using namespace grovanta;
using namespace guitest;

namespace fs = std::filesystem;

namespace {

// Types "--key value" options into the window's controls as a user would.
void TypeOptions(MainWindow& f, const std::string& args)
{
    std::istringstream words(args);
    std::string option, value;
    while (words >> option >> value) {
        ASSERT_EQ(option.rfind("--", 0), 0u) << option;
        const Field* field = FindField(option.substr(2));
        ASSERT_NE(field, nullptr) << option;
        QWidget* control = Named<QWidget>(f, field->Key);
        if (auto* number = qobject_cast<NumberField*>(control)) number->setText(QString::fromStdString(value));
        else if (auto* choice = qobject_cast<QComboBox*>(control)) choice->setCurrentIndex(field->ChoiceIndex(value));
        else if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(value == "yes");
        else FAIL() << option << " has no control to type into";
    }
}

// What the window holds now, once the draw and the reviews are done.
QString Held(MainWindow& f)
{
    f.Redraw();
    f.WaitForDraw();
    f.WaitForCarved();
    QCoreApplication::processEvents();
    return f.HeldMessages().join('\n');
}

} // namespace

TEST(WindowMessages, EachHoldsWhileItsCauseDoesInTheWindowAsOnTheCommandLine)
{
    // Each message by a phrase of the window's and one of the command line's.
    struct Kind {
        const char* name;
        const char* window;
        const char* cli;
    } const kinds[] = {
        {"clamp", "Panel Width (X): 5000 is above its maximum", "--panel-width: 5000 is outside"},
        {"unit slip", "is 76.2 x 0.6 m; for millimetres tick \"Use millimeter scales\" first", "is 76.2 x 0.6 m; for "
                                                                                               "millimetres add --mm"},
        {"end mill", "which needs an end mill (Tool Shape: End mill)", "which needs an end mill (--tool-shape flat)"},
        {"stock", "through the stock of 0.150 in (Stock Thickness)", "through the stock of 0.150 in (--stock-thickness)"},
        {"heights", "**** PROBABLE PROBLEM *** Maximum Groove Height is GREATER than 3x Groove Space",
         "**** PROBABLE PROBLEM *** Maximum Groove Height is GREATER than 3x Groove Space"},
        {"range", "Minimum Height is above Maximum Height", "--min-height is above --max-height"},
        {"wide", "grooves are wider than the ball", "grooves are wider than the ball"},
        {"flat", "it is milled flat", "it is milled flat"},
    };
    struct Case {
        const char* args;
        std::vector<const char*> says;
    } const cases[] = {
        {"", {}},
        {"--panel-width 5000", {"clamp", "unit slip"}},
        {"--panel-width 3000", {"unit slip"}},
        {"--strategy pocket --tool-shape ball", {"end mill"}},
        {"--stock-thickness 0.15", {"stock"}},
        {"--groove-sets 60", {"heights"}},
        {"--min-height 0.7 --max-height 0.5", {"range"}},
        {"--tool-diameter 0.6", {"wide"}},
        {"--strategy pocket --tool-shape flat --tool-diameter 0.25 --feed 150", {"flat"}},
    };
    TempDir dir;
    Window w;
    MainWindow& f = w.form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        f.NewDesign();
        TypeOptions(f, c.args);
        const QString window = Held(f);
        const testutil::ProcessResult cli =
            testutil::RunCli(std::string(c.args) + " --formats gcode --basename M --out out", dir.path);
        for (const Kind& k : kinds) {
            const bool expected =
                std::find_if(c.says.begin(), c.says.end(), [&](const char* s) { return std::string_view(s) == k.name; }) !=
                c.says.end();
            EXPECT_EQ(window.contains(k.window), expected) << k.name << " in the window:\n" << window.toStdString();
            EXPECT_EQ(cli.err.find(k.cli) != std::string::npos, expected) << k.name << " on the command line:\n" << cli.err;
        }
        // The window names its fields, never the command line's options.
        EXPECT_FALSE(window.contains("(--")) << window.toStdString();
        // Gone with its cause: the start design again holds nothing.
        f.NewDesign();
        EXPECT_EQ(Held(f), "");
    }
}

// The status line says what happened last: a clamp typed on past is no
// longer said (it kept "0. is below its minimum" after "0.25" was typed), a
// clamp taken stays, and a draw erases neither.
TEST(WindowMessages, TheStatusLineDropsWhatWasNeverTakenAndKeepsWhatWas)
{
    Window w;
    MainWindow& f = w.form;
    auto status = [&] { return Named<QLabel>(f, "status")->text(); };
    NumberField* tool = Spin(f, "tool-diameter");
    tool->setText("0.");
    EXPECT_TRUE(status().startsWith("Tool Diameter: 0. is below its minimum")) << status().toStdString();
    EXPECT_EQ(f.HeldMessages().size(), 1);
    tool->setText("0.2");
    tool->setText("0.25");
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(f.HeldMessages().isEmpty());

    NumberField* width = Spin(f, "panel-width");
    width->setFocus();
    width->setText("5000");
    const QString clamp = "Panel Width (X): 5000 is above its maximum, 3000.000; 3000.000 is taken.";
    EXPECT_EQ(status(), clamp);
    f.Redraw();
    f.WaitForDraw();
    EXPECT_EQ(status(), clamp) << "the draw erased it";
    EXPECT_TRUE(f.HeldMessages().contains(clamp));
    // The field shows the limit once it is left: taken, as said.
    LeaveField(width);
    ASSERT_EQ(width->text(), "3000.000");
    EXPECT_FALSE(f.HeldMessages().contains(clamp));
    EXPECT_EQ(status(), clamp);
    // The unit slip of a 3000 in panel holds until the panel is a door again.
    EXPECT_EQ(f.HeldMessages().size(), 1);
    EXPECT_TRUE(Named<QPushButton>(f, "warnings")->isVisibleTo(&f));
    width->setText("24");
    EXPECT_TRUE(f.HeldMessages().isEmpty());
    EXPECT_FALSE(Named<QPushButton>(f, "warnings")->isVisibleTo(&f));
}

// Programs of a panel that looks typed in the other unit are saved only
// once the question is answered yes (they were written at 25.4 times the
// size without a word).
TEST(WindowMessages, ProgramsOfSizesInTheOtherUnitAreSavedOnlyWhenConfirmed)
{
    Window w;
    MainWindow& f = w.form;
    TempDir dir;
    SaveInto(f, dir, "Big");
    Check(f, "gcode")->setChecked(true);
    Spin(f, "panel-width")->setText("600");
    Spin(f, "panel-height")->setText("400");
    Spin(f, "groove-sets")->setText("4");
    QStringList asked;
    bool answer = false;
    f.ConfirmLongJob = [&](const QString& m) { return asked << m, answer; };
    f.SaveAll();
    f.WaitForDraw();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("The sizes look typed in the other unit (600 x 400 in is 15.2 x 10.2 m)"))
        << asked[0].toStdString();
    EXPECT_FALSE(fs::exists(dir.path / "Big_L1.nc"));
    answer = true;
    f.SaveAll();
    f.WaitForDraw();
    EXPECT_EQ(asked.size(), 2);
    EXPECT_TRUE(fs::exists(dir.path / "Big_L1.nc"));
}
