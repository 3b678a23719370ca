#include "app/forms/surface.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "app/forms/detail.h"
#include "app/forms/raster.h"
#include "app/forms/rgb.h"

namespace forms {
namespace detail {

int toPixel(double value) {
    if (!std::isfinite(value)) return 0;
    value = std::clamp(value, -1.0e7, 1.0e7);
    return int(std::nearbyint(value));
}

namespace {

// Collects the surfaces drawn on since the last refresh and hands their
// dirty parts to the screen once per display frame: at a thousand lines a
// second a repaint per line would cost more than the drawing itself.
class RepaintScheduler {
public:
    static RepaintScheduler& instance() {
        static RepaintScheduler scheduler;
        return scheduler;
    }
    void queue(SurfaceImage* s) {
        pending_.insert(s);
        ensureTimer();
        if (!timer_->isActive()) timer_->start();
    }
    void forget(SurfaceImage* s) { pending_.erase(s); }

private:
    void ensureTimer() {
        if (timer_) return;
        timer_ = new QTimer();
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        double rate = 60.0;
        if (auto* screen = QGuiApplication::primaryScreen()) rate = screen->refreshRate();
        if (!(rate >= 20.0 && rate <= 240.0)) rate = 60.0;
        timer_->setInterval(int(std::lround(1000.0 / rate)));
        QObject::connect(timer_, &QTimer::timeout, [this] {
            auto pending = std::move(pending_);
            pending_.clear();
            for (SurfaceImage* s : pending) s->flush();
        });
    }
    std::unordered_set<SurfaceImage*> pending_;
    QTimer* timer_ = nullptr;
};

// A control that paints every pixel of its own area.
bool coversItself(const QWidget* w) {
    if (dynamic_cast<const PictureWidget*>(w)) return true;
    if (const auto* image = dynamic_cast<const ImageWidget*>(w))
        return image->picture.Width() >= w->width() && image->picture.Height() >= w->height();
    return false;
}

}  // namespace

SurfaceImage::SurfaceImage(QWidget* target) : target_(target), font(defaultFont()) {
    // A window's surface grows to the window's size as the window is given
    // it; made at the toolkit's first size for a window (640 by 480), it
    // would be filled for nothing before the splash can show.
    if (target->isWindow())
        resize(1, 1);
    else
        resize(target->width(), target->height());
}

SurfaceImage::~SurfaceImage() { RepaintScheduler::instance().forget(this); }

void SurfaceImage::resize(int w, int h) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (!image_.isNull() && image_.width() >= w && image_.height() >= h) {
        // Shrinking keeps the image: what lies outside the new size comes
        // back when the surface grows again, as the popup's rules must.
        return;
    }
    QImage grown(std::max(w, image_.width()), std::max(h, image_.height()), QImage::Format_RGB32);
    grown.fill(toRgb(back));
    if (!image_.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(grown);
    markAllDirty();
}

void SurfaceImage::fillBackground() {
    image_.fill(toRgb(back));
    if (!background.isNull()) {
        QPainter p(&image_);
        p.drawImage(0, 0, background.image());
    }
    markAllDirty();
}

void SurfaceImage::markDirty(const QRect& r) {
    dirty_ |= r;
    if (!queued_) {
        queued_ = true;
        RepaintScheduler::instance().queue(this);
    }
}

void SurfaceImage::flush() {
    queued_ = false;
    QRect r = dirty_;
    dirty_ = QRect();
    if (r.isEmpty() || !target_->isVisible()) return;
    // What a control covers with pixels of its own is out of sight: a
    // window's background changed under its picture repaints nothing.
    QRegion seen(r);
    for (QObject* child : target_->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isWindow() && w->isVisible() && coversItself(w)) seen -= w->geometry();
    }
    if (!seen.isEmpty()) target_->update(seen);
}

void SurfaceImage::paint(QPainter& painter, const QRect& exposed) const {
    painter.drawImage(exposed.topLeft(), image_, exposed);
}

}  // namespace detail

using detail::SurfaceImage;
using detail::toPixel;
using detail::toRgb;

Drawable::Drawable(QWidget* target) : image_(std::make_unique<SurfaceImage>(target)) {}
Drawable::~Drawable() = default;

void Drawable::Cls() {
    Touching.raise();
    image_->fillBackground();
    image_->curX = 0;
    image_->curY = 0;
    Cleared.raise();
}

namespace {

// Over the 32-bit pixels; pixels outside the image are skipped one by one.
void drawLine(SurfaceImage& s, int x1, int y1, int x2, int y2, QRgb rgb) {
    QImage& img = s.image();
    const int w = img.width(), h = img.height();
    auto* bits = reinterpret_cast<QRgb*>(img.bits());
    const qsizetype stride = img.bytesPerLine() / 4;
    TraceLine(x1, y1, x2, y2, [&](int x, int y) {
        if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h)) bits[y * stride + x] = rgb;
    });
    QRect r = QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    r &= img.rect();
    if (!r.isEmpty()) s.markDirty(r);
}

}  // namespace

void Drawable::Line(Single x1, Single y1, Single x2, Single y2, Long colour) {
    Touching.raise();
    drawLine(*image_, LinePixel(x1), LinePixel(y1), LinePixel(x2), LinePixel(y2), toRgb(colour));
    image_->curX = x2;
    image_->curY = y2;
}

void Drawable::LineBox(Single x1, Single y1, Single x2, Single y2, Long colour, bool filled) {
    Touching.raise();
    int l = toPixel(std::min(x1, x2)), r = toPixel(std::max(x1, x2));
    int t = toPixel(std::min(y1, y2)), b = toPixel(std::max(y1, y2));
    QImage& img = image_->image();
    QRect box = QRect(QPoint(l, t), QPoint(r, b));
    QRect clipped = box & img.rect();
    QRgb rgb = toRgb(colour);
    if (!clipped.isEmpty()) {
        if (filled) {
            for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                std::fill(row + clipped.left(), row + clipped.right() + 1, rgb);
            }
        } else {
            auto set = [&](int x, int y) {
                if (img.rect().contains(x, y)) img.setPixel(x, y, rgb);
            };
            for (int x = l; x <= r; ++x) set(x, t), set(x, b);
            for (int y = t; y <= b; ++y) set(l, y), set(r, y);
        }
        image_->markDirty(clipped);
    }
    image_->curX = x2;
    image_->curY = y2;
}

void Drawable::PSet(Single x, Single y, Long colour) {
    Touching.raise();
    int px = toPixel(x), py = toPixel(y);
    QImage& img = image_->image();
    if (img.rect().contains(px, py)) {
        img.setPixel(px, py, toRgb(colour));
        image_->markDirty(QRect(px, py, 1, 1));
    }
    image_->curX = x;
    image_->curY = y;
}

int Drawable::ImageWidth() const { return image_->image().width(); }
int Drawable::ImageHeight() const { return image_->image().height(); }

bool Drawable::Holds(int x, int y, Long colour) const {
    const QImage& img = image_->image();
    if (unsigned(x) >= unsigned(img.width()) || unsigned(y) >= unsigned(img.height())) return false;
    return reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] == toRgb(colour);
}

Long Drawable::Point(Single x, Single y) const {
    int px = toPixel(x), py = toPixel(y);
    const QImage& img = image_->image();
    QWidget* t = image_->target();
    // The image may be larger than the surface after a shrink: only the
    // visible part counts.
    if (px < 0 || py < 0 || px >= std::min(img.width(), std::max(1, t->width())) ||
        py >= std::min(img.height(), std::max(1, t->height())))
        return -1;
    return detail::fromRgb(img.pixel(px, py));
}

namespace {
// Text follows its cursor: a cursor one pixel further on must put the text
// one pixel further on. Rounding halves to even would not (15.5 and 16.5
// both land on 16), so a centred caption nudged by a pixel would not move.
int cursorPixel(double value) {
    if (!std::isfinite(value)) return 0;
    return int(std::floor(std::clamp(value, -1.0e7, 1.0e7) + 0.5));
}
}  // namespace

void Drawable::Print(const QString& text) {
    Touching.raise();
    QImage& img = image_->image();
    QFontMetricsF fm(image_->font);
    int x = cursorPixel(image_->curX);
    int y = cursorPixel(image_->curY);
    {
        QPainter p(&img);
        p.setFont(image_->font);
        p.setPen(detail::toColor(image_->fore));
        p.drawText(QPointF(x, y + fm.ascent()), text);
    }
    QRect r(x, y, int(std::ceil(fm.horizontalAdvance(text))) + 2, int(std::ceil(fm.height())) + 1);
    r &= img.rect();
    if (!r.isEmpty()) image_->markDirty(r);
    image_->curX = 0;
    image_->curY += fm.height();
}

Single Drawable::CurrentX() const {
    Touching.raise();
    return Single(image_->curX);
}
void Drawable::setCurrentX(Single x) {
    Touching.raise();
    image_->curX = x;
}
Single Drawable::CurrentY() const {
    Touching.raise();
    return Single(image_->curY);
}
void Drawable::setCurrentY(Single y) {
    Touching.raise();
    image_->curY = y;
}

Long Drawable::BackColor() const { return image_->back; }
void Drawable::setBackColor(Long colour) {
    Touching.raise();
    image_->back = colour & 0xFFFFFF;
    image_->fillBackground();
    Cleared.raise();
}
Long Drawable::ForeColor() const { return image_->fore; }
void Drawable::setForeColor(Long colour) { image_->fore = colour & 0xFFFFFF; }

void Drawable::setPicture(const Picture& picture) {
    Touching.raise();
    image_->background = picture;
    image_->fillBackground();
    Cleared.raise();
}

Picture Drawable::Image() const {
    QWidget* t = image_->target();
    const QImage& img = image_->image();
    return Picture(img.copy(0, 0, std::min(img.width(), std::max(1, t->width())),
                            std::min(img.height(), std::max(1, t->height()))));
}

}  // namespace forms
