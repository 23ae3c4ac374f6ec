#pragma once

#include <QImage>

// The picture behind an icon handle: made once and never changed, so any
// thread may read it while the icon that holds it lives.
struct TIconHandle {
    QImage Image;
};
