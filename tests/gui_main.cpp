// GoogleTest entry for the window tests: one QApplication for all of them.
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every test starts from a first run's settings, also when several run in
// one process (under Xvfb).
class FreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QSettings s;
        s.clear();
        s.sync();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("Grovanta");
    QStandardPaths::setTestModeEnabled(true);
    // Each test's settings of its own (tests run side by side, and a window
    // keeps its page, size and Live when it closes): none of the user's, and
    // none of another test's.
    const QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    for (const QSettings::Format f : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(f, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return RUN_ALL_TESTS();
}
