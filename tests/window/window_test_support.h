#pragma once

#include "referee/core/field.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <iosfwd>
#include <sstream>
#include <streambuf>
#include <string>

class QWidget;

// Collects what the code under test writes to one of the standard streams,
// for as long as it lives.
class StreamCapture {
public:
    explicit StreamCapture(std::ostream &stream);
    ~StreamCapture();
    std::string text() const { return captured.str(); }

private:
    // Made before `saved`, whose initialiser already hands it to the stream.
    std::ostringstream captured;
    std::ostream &stream;
    std::streambuf *saved;
};

// The colour a cell of colour number `value` must show on the screen: the
// table's colours, with the half-transparent 5 and 6 laid over white.
QColor expectedCellColour(int value);

// True when the two colours differ by at most one in each channel, which
// allows for the rounding of the blend.
bool closeTo(const QColor &a, const QColor &b);

// Where `field` and the picture of a view disagree, as text, or empty when
// every pixel of every cell shows its cell's colour.
std::string pictureMismatch(const QImage &picture, const tincta::Field &field);

// Writes `field` as a map file: 41 lines of 45 digits.
void writeMap(const QString &path, const tincta::Field &field);

// The number of times `needle` occurs in `haystack`.
int occurrences(const std::string &haystack, const std::string &needle);
