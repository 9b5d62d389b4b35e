// The tool's own skin art, drawn from code so that it can be changed and drawn again: the
// skin bitmaps for the 590 x 300 window (Red, Blue, and Green in two kinds for the two sets of
// text colours it carries), whose pure red (255, 0, 0) pixels are the parts of
// the window that are see-through, each with a lit twin that differs only under the buttons
// (what a button under the mouse shows), and the icons of the window and its buttons.
#pragma once

#include <QImage>
#include <QString>

#include <vector>

struct ArtFile {
    QString name;   // file name under resources/, such as "bitmaps/150.bmp"
    QImage image;
};

// Every file, bitmaps first; icons at their own size and twice as dense ("@2x").
std::vector<ArtFile> DrawAllArt();
