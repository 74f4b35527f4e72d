#pragma once

#include <QIcon>
#include <QMap>
#include <QString>

// An icon drawn for several sizes, each a compiled-in pixel file ("side in pixels" to the
// picture's path, PixelPicture.h), read only once a size is first asked for: a window
// system that takes the window's icon asks for every size, the offscreen platform for
// none. A size between those drawn is made from the next larger. It looks the same in
// every mode and state: it is for windows, which are never disabled.
QIcon PixelIcon(const QMap<int, QString>& pictures);
