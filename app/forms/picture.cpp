/*
 * Holds an immutable image that copies of a picture share, loaded from a resource or built from a
 * one-bit bitmap in two given colours. Both loaders end in the constructor that converts to 32-bit
 * RGB, and both raise an error naming the resource when it can't be read. A picture without an
 * image answers size 0.
 */
#include "app/forms/picture.h"

#include <QBuffer>
#include <QImage>
#include <QResource>

#include "app/forms/rgb.h"

namespace forms {

namespace {
const QImage& nullImage() {
    // Static, because image() hands out a reference that must outlive the call.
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

namespace {

// The header of a binary PBM: "P4", whitespace, width, whitespace, height,
// one whitespace character, then the rows, each padded to a whole byte.
// The program's own bitmaps carry no comments; a header with one is refused.
bool readBitmapHeader(const QByteArray& bytes, int& width, int& height, qsizetype& start) {
    qsizetype i = 0;
    const auto space = [&] { return i < bytes.size() && QByteArrayView(" \t\r\n").contains(bytes[i]); };
    const auto number = [&](int& value) {
        while (space()) ++i;
        value = 0;
        const qsizetype first = i;
        // At most six digits are taken, so the value stays within 999999 and can't overflow; a
        // seventh digit then fails the whitespace test that follows.
        while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - first < 6)
            value = value * 10 + (bytes[i++] - '0');
        return i > first && value > 0;
    };
    if (!bytes.startsWith("P4")) return false;
    i = 2;
    // space() only looks and number() does the skipping, so i still stands on the last whitespace
    // character here. For "P4\n10 2\n" that is index 7, and the rows start at 8.
    if (!space() || !number(width) || !space() || !number(height) || !space()) return false;
    start = i + 1;
    // Ten pixels need (10 + 7) / 8 = 2 bytes a row. The height is widened first so that the
    // product isn't computed in int.
    return bytes.size() - start >= qsizetype(height) * ((width + 7) / 8);
}

}  // namespace

Picture Picture::FromBitmapResource(const QString& name, Long ink, Long paper) {
    const QResource resource(QStringLiteral(":/") + name);
    // A missing resource gives empty bytes, which the header check refuses.
    const QByteArray bytes = resource.isValid() ? resource.uncompressedData() : QByteArray();
    int width = 0, height = 0;
    qsizetype start = 0;
    if (!readBitmapHeader(bytes, width, height, start))
        Raise(ErrInvalidPicture, ErrorText(ErrInvalidPicture) + QStringLiteral(": ") + name);
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb colours[2] = {detail::toRgb(paper), detail::toRgb(ink)};
    const qsizetype stride = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(bytes.constData() + start + y * stride);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5. A set
        // bit is ink, a clear one paper.
        for (int x = 0; x < width; ++x) out[x] = colours[(row[x >> 3] >> (7 - (x & 7))) & 1];
    }
    return Picture(image);
}

bool Picture::isNull() const { return !image_ || image_->isNull(); }
int Picture::Width() const { return image_ ? image_->width() : 0; }
int Picture::Height() const { return image_ ? image_->height() : 0; }

Long Picture::pixel(int x, int y) const {
    // Outside the picture, or without one, the answer is -1.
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
