/*
 * Gives the window tests their shared tools: capturing a stream, judging a grabbed picture against
 * a field, writing a field as a map file and counting text. The expected colours are written out
 * here instead of being read from the display's own table, so an error there shows.
 */
#include "tests/window/window_test_support.h"

#include "referee/window/q_field_painter.h"

#include <QFile>

#include <ostream>

StreamCapture::StreamCapture(std::ostream &stream)
    : stream(stream), saved(stream.rdbuf(captured.rdbuf())) {}

StreamCapture::~StreamCapture() {
    // The stream outlives this object, so it must get its old buffer back before the captured one
    // is destroyed. Captures of one stream must therefore end in reverse order.
    stream.rdbuf(saved);
}

QColor expectedCellColour(int value) {
    switch (value) {
    case 1:
        return QColor(255, 0, 0);
    case 2:
        return QColor(0, 255, 0);
    case 3:
        return QColor(0, 0, 255);
    case 4:
        return QColor(255, 255, 0);
    case 5:
        // Blue with alpha 127 over white: red and green become 255 * 128 / 255 = 128, and blue
        // stays 255.
        return QColor(128, 128, 255);
    case 6:
        return QColor(255, 128, 128);
    default:
        // A number without a colour of its own is filled with a default
        // QColor, which paints opaque black.
        return QColor(0, 0, 0);
    }
}

bool closeTo(const QColor &a, const QColor &b) {
    // One step of difference per channel allows for rounding when half-transparent colours are
    // blended.
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1 && a.alpha() == b.alpha();
}

std::string pictureMismatch(const QImage &picture, const tincta::Field &field) {
    using tincta::kCellPixels;
    if (picture.width() != tincta::kColumns * kCellPixels ||
        picture.height() != tincta::kRows * kCellPixels)
        return "picture is " + std::to_string(picture.width()) + " x " +
               std::to_string(picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Whole-number division finds the cell: pixel (44, 15) lies in column 2, row 1.
            const int value = field[y / kCellPixels][x / kCellPixels];
            const QColor seen = picture.pixelColor(x, y);
            if (!closeTo(seen, expectedCellColour(value)))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") of colour " +
                       std::to_string(value) + " shows " + seen.name(QColor::HexArgb).toStdString();
        }
    }
    return {};
}

void writeMap(const QString &path, const tincta::Field &field) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    for (const auto &row : field) {
        QByteArray line;
        for (int cell : row)
            line.append(char('0' + cell));
        line.append('\n');
        file.write(line);
    }
}

int occurrences(const std::string &haystack, const std::string &needle) {
    int count = 0;
    // The search resumes behind each match, so "aa" is found twice in "aaaa". The needle must not
    // be empty, or the search would never advance.
    for (auto at = haystack.find(needle); at != std::string::npos;
         at = haystack.find(needle, at + needle.size()))
        ++count;
    return count;
}
