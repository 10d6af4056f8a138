// The number field: keys, focus, selection, its menu and its signals.
#include "tests/GuiTestUtil.h"

using namespace grovanta;
using namespace guitest;

namespace fs = std::filesystem;

TEST(SpinEdit, KeysFocusAndChanges)
{
    NumberField s;
    EXPECT_EQ(s.text(), "0.0");
    s.setMinimum(1);
    s.setMaximum(3000);
    QSignalSpy changes(&s, &NumberField::valueChanged);
    s.setValue(24);
    EXPECT_EQ(s.text(), "24.000");
    EXPECT_EQ(changes.count(), 1);
    s.setValue(24); // same text: nothing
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
    EXPECT_EQ(s.value(), 3000);
    EXPECT_EQ(s.text(), "5000");
    LeaveField(&s);
    EXPECT_EQ(s.text(), "3000.000");

    // At the limit a step changes nothing and raises nothing.
    changes.clear();
    QTest::keyClick(&s, Qt::Key_Up);
    EXPECT_EQ(changes.count(), 0);
    QTest::keyClick(&s, Qt::Key_Down);
    EXPECT_EQ(s.text(), "2999.000");

}

TEST(SpinEdit, EditorDisabledReadOnlyAndSelection)
{
    NumberField s;
    s.setValue(5);
    s.setEditorEnabled(false);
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

    s.setEditorEnabled(true);
    s.setReadOnly(true);
    QTest::keyClick(&s, Qt::Key_Up);
    s.stepButtons()->downButton()->click();
    EXPECT_EQ(s.text(), "6.000");

    s.setReadOnly(false);
    s.deselect();
    FocusInto(&s, Qt::MouseFocusReason);
    EXPECT_FALSE(s.hasSelectedText());
    FocusInto(&s, Qt::TabFocusReason);
    EXPECT_EQ(s.selectedText(), "6.000");

    s.show(); // size changes reach a shown control
    s.resize(80, 5);
    QApplication::processEvents();
    EXPECT_EQ(s.height(), s.minEditHeight());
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
        NumberField s;
        s.setMaximum(100);
        s.setValue(12);
        s.setAutoSelect(c.autoSelect);
        s.setCursorPosition(2);
        FocusInto(&s, c.reason);
        EXPECT_EQ(s.hasSelectedText(), c.selected) << c.reason << " " << c.autoSelect;
        if (!c.selected) {
            EXPECT_EQ(s.cursorPosition(), 2) << c.reason << " " << c.autoSelect;
        }
    }

    // Leaving for the context menu or another window is not leaving the
    // field: the typed text stays until the user really leaves.
    NumberField s;
    s.setMaximum(3000);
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
    NumberField s;
    s.setValue(5);
    s.selectAll(); // cut, copy and delete act on a selection
    QApplication::clipboard()->setText("9");
    for (bool editor : {true, false}) {
        s.setEditorEnabled(editor);
        std::unique_ptr<QMenu> menu(s.contextMenu());
        std::map<QString, bool> enabled;
        for (QAction* a : menu->actions())
            if (!a->objectName().isEmpty()) enabled[a->objectName()] = a->isEnabled();
        ASSERT_TRUE(enabled.count("edit-paste") && enabled.count("edit-cut") && enabled.count("edit-delete"));
        EXPECT_EQ(enabled["edit-paste"], editor);
        EXPECT_EQ(enabled["edit-cut"], editor);
        EXPECT_TRUE(enabled["edit-delete"]) << editor;
        EXPECT_TRUE(enabled["edit-copy"]) << editor;
    }
}
