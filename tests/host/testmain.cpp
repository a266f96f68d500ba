#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// Widgets need an application object; the tests run on the offscreen platform, also when the test
// list is read outside ctest.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
