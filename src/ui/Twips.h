#pragma once
// Twips, 1440 an inch, against the pixels of a screen at its real pixels per
// inch: the one conversion of every window, the desk's place on the screen
// and the fakes alike. At 192 pixels an inch a pixel is 7.5 twips, so the
// ratio is never taken as a whole number of twips per pixel; results round
// to the nearest whole, halves away from zero, as MulDiv rounds them.

#include <cmath>

namespace quarvel::ui {

inline constexpr int kTwipsPerInch = 1440;

inline int TwipsToPixels(double twips, int dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

inline int PixelsToTwips(double pixels, int dpi) {
    return dpi > 0 ? static_cast<int>(std::lround(pixels * kTwipsPerInch / dpi)) : 0;
}

}  // namespace quarvel::ui
