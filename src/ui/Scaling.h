#pragma once
// How the designs grow with the screen's pixels per inch, beyond the twips:
// the size an icon is drawn at, where it sits in its box, the face a text is
// drawn in and the width of a drawn line. At 96 pixels an inch every answer
// is the design's own.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/Ui.h"

namespace quarvel::ui {

inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignIconSize = 32;

// The designs' 32 px icon at this DPI, rounded down to a size icons come in:
// 48 px at 144, 64 px at 192, and never larger than the box the design made
// for 32 px has grown to.
int IconSizeForDpi(int dpi);

// Where an icon of `icon` px goes in a box `width` x `height` px: its top
// left corner at the design's DPI, centred above it.
struct Offset {
    int x = 0, y = 0;
};
Offset IconPlace(int width, int height, int icon, int dpi);

// The bitmap face the designs name is drawn as designed at the design's DPI,
// where its bitmaps hold every size the designs ask for; at any other DPI,
// or a size beyond its largest bitmap, the system would stretch a bitmap
// letter by letter, and the scalable face of the same design takes its place.
inline constexpr const char* kBitmapFace = "MS Sans Serif";
inline constexpr const char* kScalableFace = "Microsoft Sans Serif";
// A font's character height in pixels, as the font is asked for.
int FontPixelHeight(double points, int dpi);
std::string FaceFor(const Font& font, int dpi);
// The faces tried in turn when the scalable face is not on the system:
// Wine has none by that name.
const std::vector<std::string>& ScalableFaceStandIns();

// The text box a label names: the nearest to its right on the same row.
// Above the design's DPI the label's text is set on the box's line, which
// the system's box no longer keeps where the design had it; nullptr for a
// label that names none.
const TextBox* BoxNamedBy(const Label& label);

// A line designed `width` px wide, at this DPI.
int LineWidthForDpi(int width, int dpi);

// Pictures as rows of 32-bit pixels, blue, green, red and alpha from the low
// byte up, the colours multiplied by the alpha (as the system keeps icons).
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> data;
    std::uint32_t at(int x, int y) const { return data[static_cast<std::size_t>(y) * width + x]; }
};

// A picture made smaller by averaging the area each new pixel covers: no
// detail is dropped, as every pixel of the larger picture counts. A size
// larger than the source is made by the nearest pixel instead.
Pixels ScaledTo(const Pixels& source, int width, int height);

// The square at the top left that holds everything a picture shows: a small
// icon that a large image list holds at the corner of its large cell (the
// shell does that with icons that have no large image) is this square. The
// whole picture when its content reaches further than a quarter of it.
int ContentSquare(const Pixels& picture);

}  // namespace quarvel::ui
