#include "ui/application.h"

#include <QByteArray>
#include <QtGlobal>
#include <gtest/gtest.h>

// One application object for the whole run, on the offscreen platform.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    char name[] = "velnor";
    char* args[] = {name, nullptr};
    TApplication application(1, args);
    Application->SetTitle("Velnor");
    return RUN_ALL_TESTS();
}
