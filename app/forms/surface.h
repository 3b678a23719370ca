// Drawing on a persistent image: every picture surface and every window
// surface owns one, the size of its client area. Drawing changes the image
// and marks the changed part dirty; the screen is refreshed from the united
// dirty parts at most at the display's rate, never once per drawing call.
#pragma once

#include <QString>

#include <memory>

#include "app/forms/event.h"
#include "app/forms/picture.h"
#include "app/forms/types.h"

class QWidget;

namespace forms {

namespace detail {
class SurfaceImage;
}

class Drawable {
public:
    Drawable(const Drawable&) = delete;
    Drawable& operator=(const Drawable&) = delete;
    virtual ~Drawable();

    // Fill with BackColor (and the Picture, if one is set); cursor to 0, 0.
    void Cls();
    // A plain one-pixel line that leaves out its end point, so that a line
    // drawn on from where the last one ended sets the shared pixel once; a
    // line of length zero still sets its one pixel.
    void Line(Single x1, Single y1, Single x2, Single y2, Long colour);
    // A box with corners (x1, y1) and (x2, y2), both included; filled or as
    // a one-pixel outline.
    void LineBox(Single x1, Single y1, Single x2, Single y2, Long colour, bool filled = true);
    void PSet(Single x, Single y, Long colour);
    // Colour of a pixel of the image, -1 outside it.
    Long Point(Single x, Single y) const;
    // The whole persistent image, which may reach past the surface after a
    // shrink, and whether one of its pixels holds a colour; neither counts
    // as touching the image.
    int ImageWidth() const;
    int ImageHeight() const;
    bool Holds(int x, int y, Long colour) const;
    // Text at the cursor in ForeColor, its top at CurrentY; then the cursor
    // goes to the start of the next line.
    void Print(const QString& text);

    Single CurrentX() const;
    void setCurrentX(Single x);
    Single CurrentY() const;
    void setCurrentY(Single y);

    Long BackColor() const;
    // Refills the image with the new colour: what was drawn goes with the
    // old background, which a repaint in a new design relies on.
    void setBackColor(Long colour);
    Long ForeColor() const;
    void setForeColor(Long colour);

    // The background picture; setting it redraws the image from it.
    void setPicture(const Picture& picture);
    // The persistent image as it is now.
    Picture Image() const;

    detail::SurfaceImage& surfaceImage() const { return *image_; }

    // Raised whenever the image is wiped: Cls, a new BackColor, a Picture.
    Event<> Cleared;
    // Raised before anything draws on the image or wipes it, and before the
    // text cursor is read or moved: whoever holds drawing back can catch up
    // first.
    Event<> Touching;

protected:
    explicit Drawable(QWidget* target);
    std::unique_ptr<detail::SurfaceImage> image_;
};

}  // namespace forms
