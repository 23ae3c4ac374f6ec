#pragma once

#include <QImage>

#include <memory>
#include <string>

struct HICON__;

// A picture embedded with the program, by its file name in resources/
// ("tray_icon.png"); a null image when there is none or it cannot be read.
QImage ReadPictureResource(const std::string& FileName);

std::shared_ptr<HICON__> MakeIconImage(QImage Image);
