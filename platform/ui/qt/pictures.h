#pragma once

#include <QImage>

#include <memory>
#include <string>

struct TIconHandle;

// A picture embedded with the program, by its file name in resources/
// ("tray_icon.png"); a null image when there is none or it cannot be read.
QImage ReadPictureResource(const std::string& FileName);

// Reads the pictures the application's style paints with ahead of the first
// paint, so that painting does not load Qt's image-format plugins.
void PreloadStylePictures();

std::shared_ptr<TIconHandle> MakeIconImage(QImage Image);
