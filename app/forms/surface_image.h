// Inside the runtime only: the persistent image behind every window surface
// and picture surface.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>

#include "app/forms/picture.h"
#include "app/forms/types.h"

class QPainter;
class QWidget;

namespace forms::detail {

class SurfaceImage {
public:
    explicit SurfaceImage(QWidget* target);
    ~SurfaceImage();

    QWidget* target() const { return target_; }
    QImage& image() { return image_; }
    const QImage& image() const { return image_; }

    // Follow the target's new size, keeping what was drawn.
    void resize(int w, int h);
    void fillBackground();
    void markDirty(const QRect& r);
    void markAllDirty() { markDirty(image_.rect()); }
    // Hand the dirty part to the screen now (the scheduler calls it).
    void flush();
    void paint(QPainter& painter, const QRect& exposed) const;

private:
    QWidget* target_;

public:
    Long back = 0xFFFFFF;
    Long fore = 0x000000;
    double curX = 0, curY = 0;
    Picture background;
    QFont font;

private:
    QImage image_;
    QRect dirty_;
    bool queued_ = false;
};

}  // namespace forms::detail
