/*
 * Runs every test with GuiTestEnvironment registered, so JUCE's GUI is up.
 */
#include "tests/support/GuiTestEnvironment.h"

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    // googletest takes ownership of the environment and deletes it.
    testing::AddGlobalTestEnvironment (new GuiTestEnvironment());
    return RUN_ALL_TESTS();
}
