// The images compiled into the program: the toolbar icons (19 x 19, the zoom icons 17 x 17) drawn
// in code, and the embedded image table with its one image "pinky" (the period tab marker).
#pragma once

#include <QtGui/QImage>
#include <QtGui/QPixmap>

// The icon of an action by its id ("new", "open", "save", "zoomin" ...); a blank image for an
// unknown id.
QPixmap ActionIcon(const char* id);

// The embedded image of that exact name, or an empty image.
QImage FindEmbeddedImage(const char* name);
