// GoogleTest entry for the window tests: one QApplication for all of them.
#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Grovanta");
    QStandardPaths::setTestModeEnabled(true); // settings of the tests stay apart
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
