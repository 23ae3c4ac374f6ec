#pragma once

#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

#include <memory>

// The application object the tray needs, on the offscreen platform, made
// before the first test and gone after the last.
class TGuiTestEnvironment : public testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        FApplication = std::make_unique<QApplication>(FArgc, FArgv);
    }
    void TearDown() override { FApplication.reset(); }

private:
    char FName[5] = "test";
    char* FArgv[2] = {FName, nullptr};
    int FArgc = 1;
    std::unique_ptr<QApplication> FApplication;
};
