#pragma once

#include <QImage>

// Picture on a transparent Width x Height canvas, enlarged by the largest
// whole factor that fits and centred: pixel art stays sharp at every size.
// A picture larger than the canvas is scaled down to fit.
QImage FittedPicture(const QImage& Picture, int Width, int Height);
