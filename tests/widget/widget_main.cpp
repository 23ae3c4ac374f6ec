#include "test_application.h"

#include <gtest/gtest.h>

// One application object for the whole run, on the offscreen platform.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    auto application = MakeTestApplication();
    return RUN_ALL_TESTS();
}
