#include "app/forms/picture.h"

#include <QBuffer>
#include <QImage>

#include "app/forms/rgb.h"

namespace forms {

namespace {
const QImage& nullImage() {
    static const QImage image;
    return image;
}
}  // namespace

Picture::Picture() = default;
Picture::Picture(const QImage& image)
    : image_(std::make_shared<const QImage>(image.convertToFormat(QImage::Format_RGB32))) {}
Picture::~Picture() = default;
Picture::Picture(const Picture&) = default;
Picture& Picture::operator=(const Picture&) = default;

Picture Picture::FromResource(const QString& name) {
    QImage image(QStringLiteral(":/") + name);
    if (image.isNull()) Raise(ErrInvalidPicture, ErrorText(ErrInvalidPicture) + QStringLiteral(": ") + name);
    return Picture(image);
}

bool Picture::isNull() const { return !image_ || image_->isNull(); }
int Picture::Width() const { return image_ ? image_->width() : 0; }
int Picture::Height() const { return image_ ? image_->height() : 0; }

Long Picture::pixel(int x, int y) const {
    if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height()) return -1;
    return detail::fromRgb(image_->pixel(x, y));
}

QByteArray Picture::Png() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image().save(&buffer, "PNG")) Raise(ErrInvalidPicture);
    return bytes;
}

const QImage& Picture::image() const { return image_ ? *image_ : nullImage(); }

}  // namespace forms
