#include "ui/Scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace quarvel::ui {

namespace {

// The sizes icon files and the shell's image lists hold.
constexpr std::array<int, 8> kIconSizes{16, 24, 32, 48, 64, 96, 128, 256};

// The character height, in pixels at 96 DPI, of the largest font the bitmap
// face holds, its 24 point one. Up to there the system draws the nearest
// bitmap as it is; beyond it, a bitmap blown up to a whole multiple.
constexpr int kLargestBitmapHeight = 32;

// How much of each source pixel, along one axis, each pixel of the new size
// covers: for pixel i, the first source pixel and the weights that follow.
struct Span {
    int first = 0;
    std::vector<double> weights;
};

std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(static_cast<std::size_t>(to));
    double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        double begin = i * step, end = (i + 1) * step;
        Span& span = spans[static_cast<std::size_t>(i)];
        span.first = static_cast<int>(std::floor(begin));
        for (int s = span.first; s < end && s < from; ++s) {
            double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            if (covered > 0) span.weights.push_back(covered / step);
        }
    }
    return spans;
}

std::uint32_t Pack(const double channel[4]) {
    std::uint32_t packed = 0;
    for (int c = 0; c < 4; ++c) {
        auto value = static_cast<std::uint32_t>(std::clamp(std::lround(channel[c]), 0L, 255L));
        packed |= value << (8 * c);
    }
    return packed;
}

}  // namespace

int IconSizeForDpi(int dpi) {
    int scaled = kDesignIconSize * std::max(dpi, 1) / kDesignDpi;
    int chosen = kIconSizes.front();
    for (int size : kIconSizes)
        if (size <= scaled) chosen = size;
    return chosen;
}

Offset IconPlace(int width, int height, int icon, int dpi) {
    if (dpi <= kDesignDpi) return {};
    return {std::max(0, (width - icon) / 2), std::max(0, (height - icon) / 2)};
}

int FontPixelHeight(double points, int dpi) { return static_cast<int>(std::lround(points * dpi / 72.0)); }

std::string FaceFor(const Font& font, int dpi) {
    if (font.name != kBitmapFace) return font.name;
    bool held = FontPixelHeight(font.size, dpi) <= kLargestBitmapHeight;
    return dpi == kDesignDpi && held ? font.name : kScalableFace;
}

const std::vector<std::string>& ScalableFaceStandIns() {
    // Nearest first in width: the designs' captions were measured in the
    // bitmap face, which the scalable face matches letter for letter and
    // Arial's widths come closest to; Wine draws Arial's in Liberation Sans
    // from the host, and has its own Tahoma, a little wider, everywhere.
    static const std::vector<std::string> faces{"Arial", "Liberation Sans", "Tahoma"};
    return faces;
}

const TextBox* BoxNamedBy(const Label& label) {
    // Rows are told apart by the height of a line of text in the designs.
    constexpr int kSameRow = 120;
    const Rect& named = label.place();
    const TextBox* nearest = nullptr;
    for (const Control* c : label.form().controls()) {
        auto* box = dynamic_cast<const TextBox*>(c);
        if (!box) continue;
        const Rect& at = box->place();
        if (std::abs(at.top - named.top) > kSameRow || at.left < named.left + named.width - kSameRow) continue;
        if (!nearest || at.left < nearest->place().left) nearest = box;
    }
    return nearest;
}

int LineWidthForDpi(int width, int dpi) {
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(width) * dpi / kDesignDpi)));
}

Pixels ScaledTo(const Pixels& source, int width, int height) {
    Pixels scaled{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return scaled;
    if (width > source.width || height > source.height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                scaled.data[static_cast<std::size_t>(y) * width + x] =
                    source.at(x * source.width / width, y * source.height / height);
        return scaled;
    }
    std::vector<Span> columns = Spans(source.width, width), rows = Spans(source.height, height);
    for (int y = 0; y < height; ++y) {
        const Span& row = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            const Span& column = columns[static_cast<std::size_t>(x)];
            double sum[4] = {0, 0, 0, 0};
            for (std::size_t j = 0; j < row.weights.size(); ++j)
                for (std::size_t i = 0; i < column.weights.size(); ++i) {
                    std::uint32_t pixel =
                        source.at(column.first + static_cast<int>(i), row.first + static_cast<int>(j));
                    double weight = row.weights[j] * column.weights[i];
                    for (int c = 0; c < 4; ++c) sum[c] += weight * ((pixel >> (8 * c)) & 0xFFu);
                }
            scaled.data[static_cast<std::size_t>(y) * width + x] = Pack(sum);
        }
    }
    return scaled;
}

int ContentSquare(const Pixels& picture) {
    int side = std::min(picture.width, picture.height);
    int reach = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.at(x, y) >> 24) reach = std::max({reach, x + 1, y + 1});
    if (reach == 0 || reach > side / 4) return side;
    for (int size : kIconSizes)
        if (size >= reach) return std::min(size, side);
    return side;
}

}  // namespace quarvel::ui
