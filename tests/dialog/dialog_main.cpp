/*
 * Runs the dialog tests after making sure a GUI application exists.
 */
#include "platform/widgets/application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Ordwen::ensureGuiApplication();
    return RUN_ALL_TESTS();
}
