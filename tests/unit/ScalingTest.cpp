// How the designs grow with the DPI: icon sizes and places, faces, lines,
// and pictures made smaller without losing what they show.

#include <gtest/gtest.h>

#include "DeskFixture.h"
#include "ui/Scaling.h"

namespace quarvel::ui {
namespace {

TEST(Scaling, IconsComeInTheSizesIconsHoldAndNeverOutgrowTheirBoxes) {
    // 125 % would give 40 px, which no icon holds and a slot's 41 px inside
    // could not take at 48: the size below it.
    const struct {
        int dpi, size;
    } cases[] = {{72, 24}, {96, 32}, {120, 32}, {144, 48}, {168, 48}, {192, 64}, {240, 64}, {288, 96}, {384, 128}};
    for (const auto& c : cases) EXPECT_EQ(IconSizeForDpi(c.dpi), c.size) << c.dpi << " DPI";
}

TEST(Scaling, AnIconStaysAtTheTopLeftAtTheDesignsDpiAndIsCentredAbove) {
    // A slot's inside, 39 x 31 px at 96 DPI, holds the 32 px icon a pixel
    // taller than itself; at 192 it is 80 x 64.
    EXPECT_EQ(IconPlace(39, 31, 32, 96).x, 0);
    EXPECT_EQ(IconPlace(39, 31, 32, 96).y, 0);
    EXPECT_EQ(IconPlace(80, 64, 64, 192).x, 8);
    EXPECT_EQ(IconPlace(80, 64, 64, 192).y, 0);
    EXPECT_EQ(IconPlace(61, 56, 48, 144).x, 6);
    EXPECT_EQ(IconPlace(61, 56, 48, 144).y, 4);
    // Never pushed out of the box's top-left corner.
    EXPECT_EQ(IconPlace(60, 47, 48, 144).y, 0);
}

TEST(Scaling, TheBitmapFaceIsKeptOnlyWhereItIsNotStretched) {
    const struct {
        const char* face;
        double points;
        int dpi;
        const char* drawn;
    } cases[] = {
        // Every size the designs ask for at 96 DPI, the About box's 18
        // point title the largest.
        {"MS Sans Serif", 8.25, 96, "MS Sans Serif"},
        {"MS Sans Serif", 13.5, 96, "MS Sans Serif"},
        {"MS Sans Serif", 15, 96, "MS Sans Serif"},
        {"MS Sans Serif", 18, 96, "MS Sans Serif"},
        {"MS Sans Serif", 24, 96, "MS Sans Serif"},
        {"MS Sans Serif", 36, 96, "Microsoft Sans Serif"},
        {"MS Sans Serif", 8.25, 120, "Microsoft Sans Serif"},
        {"MS Sans Serif", 8.25, 72, "Microsoft Sans Serif"},
        {"MS Sans Serif", 8.25, 192, "Microsoft Sans Serif"},
        {"Arial", 8.25, 192, "Arial"},
    };
    for (const auto& c : cases) {
        Font font{c.face, c.points, false};
        EXPECT_EQ(FaceFor(font, c.dpi), c.drawn) << c.face << " " << c.points << " pt at " << c.dpi << " DPI";
    }
    EXPECT_EQ(FontPixelHeight(8.25, 96), 11);
    EXPECT_EQ(FontPixelHeight(8.25, 192), 22);
}

TEST(Scaling, LinesWidenWithTheDpiAndNeverVanish) {
    EXPECT_EQ(LineWidthForDpi(1, 96), 1);
    EXPECT_EQ(LineWidthForDpi(2, 192), 4);
    EXPECT_EQ(LineWidthForDpi(3, 144), 5);
    EXPECT_EQ(LineWidthForDpi(0, 96), 1);
}

Pixels Filled(int width, int height, std::uint32_t pixel) {
    return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, pixel)};
}

TEST(Scaling, APictureMadeSmallerAveragesEveryPixelItCovers) {
    // A one-pixel checker of opaque white and transparent: every pixel of
    // half the size is half-covered grey, where dropping pixels would give
    // all white or all clear.
    Pixels checker = Filled(4, 4, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if ((x + y) % 2 == 0) checker.data[static_cast<std::size_t>(y) * 4 + x] = 0xFFFFFFFFu;
    Pixels half = ScaledTo(checker, 2, 2);
    for (std::uint32_t p : half.data) EXPECT_EQ(p, 0x80808080u);

    // 256 to 48 is no whole step: a solid square keeps its colour to the
    // edges, and a square a quarter wide keeps a quarter of the area.
    Pixels solid = ScaledTo(Filled(256, 256, 0xFF2040C0u), 48, 48);
    for (std::uint32_t p : solid.data) EXPECT_EQ(p, 0xFF2040C0u);
    Pixels band = Filled(256, 256, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 64; ++x) band.data[static_cast<std::size_t>(y) * 256 + x] = 0xFF000000u;
    double alpha = 0;
    for (std::uint32_t p : ScaledTo(band, 48, 48).data) alpha += p >> 24;
    EXPECT_NEAR(alpha / (48 * 48 * 255), 0.25, 0.002);

    // Larger than the source only by the nearest pixel: nothing is smeared.
    Pixels doubled = ScaledTo(checker, 8, 8);
    EXPECT_EQ(doubled.at(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(doubled.at(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(doubled.at(2, 0), 0u);
}

TEST(Scaling, ASmallIconInTheCornerOfALargeCellIsFoundAsItsOwnSquare) {
    auto withContent = [](int side, int reach) {
        Pixels p = Filled(side, side, 0);
        for (int y = 1; y < reach; ++y)
            for (int x = 2; x < reach; ++x) p.data[static_cast<std::size_t>(y) * side + x] = 0xFF000000u;
        return p;
    };
    EXPECT_EQ(ContentSquare(withContent(256, 32)), 32);
    EXPECT_EQ(ContentSquare(withContent(256, 30)), 32);
    EXPECT_EQ(ContentSquare(withContent(256, 48)), 48);
    // A large image that fills its cell, or shows nothing, is itself.
    EXPECT_EQ(ContentSquare(withContent(256, 200)), 256);
    EXPECT_EQ(ContentSquare(Filled(256, 256, 0)), 256);
}

}  // namespace
}  // namespace quarvel::ui

namespace quarvel {
namespace {

class LabelsAndBoxes : public DeskFixture {};

TEST_F(LabelsAndBoxes, ALabelNamesTheBoxToItsRightOnItsRowAndNoOther) {
    start();
    EXPECT_EQ(ui::BoxNamedBy(form1().Label1), &form1().Text1);  // "Open Program:"
    Form2& add = desk->form2;
    EXPECT_EQ(ui::BoxNamedBy(add.Label2), &add.Text1);
    EXPECT_EQ(ui::BoxNamedBy(add.Label3), &add.Text2);
    EXPECT_EQ(ui::BoxNamedBy(add.Label4), &add.Text3);
    // The title beside the first row, and the desk's mode words, name none.
    EXPECT_EQ(ui::BoxNamedBy(add.Label1), nullptr);
    EXPECT_EQ(ui::BoxNamedBy(form1().Label2), nullptr);
}

}  // namespace
}  // namespace quarvel
