// A picture value: what an image control shows, what a window's Icon is and
// what a surface's Image gives. Copies are cheap (the pixels are shared).
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include "app/forms/types.h"

class QImage;

namespace forms {

class Picture {
public:
    Picture();
    explicit Picture(const QImage& image);
    ~Picture();
    Picture(const Picture&);
    Picture& operator=(const Picture&);

    // A picture compiled into the program, by its resource name ("icon.png").
    static Picture FromResource(const QString& name);
    // A two-colour picture compiled into the program as a binary PBM bitmap
    // ("splash.pbm"): set bits in ink, clear ones in paper (0x00BBGGRR).
    // Read without an image decoder, so a window can show it before any
    // decoder is loaded.
    static Picture FromBitmapResource(const QString& name, Long ink, Long paper);

    bool isNull() const;
    int Width() const;   // pixels
    int Height() const;  // pixels
    // Colour of one pixel as 0x00BBGGRR, -1 outside the picture.
    Long pixel(int x, int y) const;

    // The picture as a PNG file's bytes, pixel for pixel.
    QByteArray Png() const;

    const QImage& image() const;

private:
    std::shared_ptr<const QImage> image_;
};

}  // namespace forms
