#include "platform/widgets/application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Lengths in centimetres and inches go through the measuring surface, a hidden form.
    Ordwen::ensureGuiApplication();
    return RUN_ALL_TESTS();
}
