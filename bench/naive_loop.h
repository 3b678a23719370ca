// The loop the program's drawing is measured against: a QTimer at 1 ms, a
// QPainter opened per tick, update() of the line's rectangle, so one
// repaint per tick. Keys 5 and 7 on a 300 by 200 canvas.
#pragma once

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <functional>

class NaiveLoop : public QWidget {
public:
    NaiveLoop() : image_(300, 200, QImage::Format_RGB32) {
        image_.fill(Qt::black);
        resize(300, 200);
        setAttribute(Qt::WA_OpaquePaintEvent);
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start() { timer_.start(); }
    void stop() { timer_.stop(); }
    std::function<void()> onTick;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.drawImage(e->rect().topLeft(), image_, e->rect());
    }

private:
    void tick() {
        a1_ = (a1_ + 5) % 360;
        a2_ = (a2_ + 7) % 360;
        const double k = 3.14 / 180;
        const double px = std::nearbyint(50 * std::cos(a1_ * k) + 150);
        const double py = std::nearbyint(50 * std::sin(a1_ * k) + 100);
        const QPointF a(px, py), b(30 * std::cos(a2_ * k) + px, 30 * std::sin(a2_ * k) + py);
        {
            QPainter p(&image_);
            p.setPen(QColor(0, 0, 255));
            p.drawLine(a, b);
        }
        update(QRectF(a, b).normalized().toAlignedRect().adjusted(-1, -1, 1, 1));
        if (onTick) onTick();
    }
    QImage image_;
    QTimer timer_;
    int a1_ = 0, a2_ = 0;
};
