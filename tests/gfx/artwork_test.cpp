// The built-in images and fonts as the build generates them.
#include "images.h"
#include "ttfont_data.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr U16 kKey = 0xFFFF;

// the pixels follow the header directly, also for odd widths
using OddImage = BITMAPA_IMAGE<147, 115>;
static_assert(offsetof(OddImage, bitmap) == sizeof(BITMAPA));

// How an image meets what is under it.
enum class Ground {
    Whole,  // drawn whole (faces, backgrounds, icons, keys): no key pixel at all
    Keyed,  // drawn over other pictures: its surround is the key colour
};

struct ImageRow {
    const char *name;
    const void *image;
    unsigned width;
    unsigned height;
    size_t pixelBytes;  // size of the declared pixel array
    Ground ground;
};

#define IMG(n, w, h, g) {#n, &n, w, h, sizeof(n.bitmap), Ground::g}

const ImageRow kImages[] = {
    // quad tiles: face and 48 x 36 icons
    IMG(image_j3tYs, 147, 115, Whole),
    IMG(image_Al_r6, 48, 36, Whole),
    IMG(image_YZOSc, 48, 36, Whole),
    IMG(image_CvuHE, 48, 36, Whole),
    IMG(image_DcMnh, 48, 36, Whole),
    IMG(image_iWXpc, 48, 36, Whole),
    IMG(image_wswmM, 48, 36, Whole),
    IMG(image_98CXQ, 48, 36, Whole),
    IMG(image_Wk3UG, 48, 36, Whole),
    IMG(image_bjR_U, 48, 36, Whole),
    IMG(image_Mq9uM, 48, 36, Whole),
    IMG(image_bgqif, 48, 36, Whole),
    IMG(image_oOTGB, 48, 36, Whole),
    IMG(image_slFfd, 48, 36, Whole),
    IMG(image_2slF7, 48, 36, Whole),
    IMG(image_hhqs2, 48, 36, Whole),
    IMG(image_UQpk2, 48, 36, Whole),
    // large gauges
    IMG(image_aFtdH, 320, 240, Whole),
    IMG(image_5qU4m, 240, 240, Whole),
    IMG(image_rb5k_, 320, 240, Whole),
    IMG(image_xwGco, 320, 240, Keyed),
    // screens
    IMG(image_KayLd, 320, 240, Whole),
    IMG(image_xgAje, 320, 240, Whole),
    IMG(image_OPL9y, 320, 240, Whole),
    // 64 x 44 key-bar icons of the model's screens
    IMG(image_p3hkH, 64, 44, Whole),
    IMG(image_Y15qN, 64, 44, Whole),
    IMG(image_7gUxs, 64, 44, Whole),
    IMG(image_K4rdK, 64, 44, Whole),
    IMG(image_xfAc6, 64, 44, Whole),
    IMG(image_wdO78, 64, 44, Whole),
    IMG(image_RY3jv, 64, 44, Whole),
    IMG(image_ph5bg, 64, 44, Whole),
    IMG(image_DNhuv, 64, 44, Whole),
    IMG(image_u44yw, 64, 44, Whole),
    IMG(image_kRVBX, 64, 44, Whole),
    IMG(image_Anms3, 64, 44, Whole),
    IMG(image_ZALbl, 64, 44, Whole),
    // 64 x 48 menu keys, released and pressed
    IMG(image_jp3T_, 64, 48, Whole),
    IMG(image_yEuGP, 64, 48, Whole),
    IMG(image_AAsFY, 64, 48, Whole),
    IMG(image_9r_vl, 64, 48, Whole),
    IMG(up, 64, 48, Whole),
    IMG(up_s, 64, 48, Whole),
    IMG(down, 64, 48, Whole),
    IMG(down_s, 64, 48, Whole),
    IMG(left, 64, 48, Whole),
    IMG(left_s, 64, 48, Whole),
    IMG(right, 64, 48, Whole),
    IMG(right_s, 64, 48, Whole),
    IMG(back, 64, 48, Whole),
    IMG(back_s, 64, 48, Whole),
    IMG(blank, 64, 48, Whole),
    IMG(blank_s, 64, 48, Whole),
    // widgets
    IMG(needle_boss, 20, 20, Keyed),
    IMG(touch_cross, 20, 20, Keyed),
};

#undef IMG

std::vector<U16> Pixels(const ImageRow &row)
{
    const U16 *p = BitmapPixels(row.image);
    return std::vector<U16>(p, p + row.width * row.height);
}

TEST(Artwork, EveryImageHasItsSizeAndLayout)
{
    EXPECT_EQ(std::size(kImages), 55u);
    for (const ImageRow &row : kImages) {
        SCOPED_TRACE(row.name);
        const BITMAPA *h = static_cast<const BITMAPA *>(row.image);
        EXPECT_EQ(h->nb_layer, 0);
        EXPECT_EQ(h->pad[0] | h->pad[1] | h->pad[2], 0);
        EXPECT_EQ(h->x, row.width);
        EXPECT_EQ(h->y, row.height);
        EXPECT_EQ(row.pixelBytes, 2u * row.width * row.height);
    }
}

// A picture is not blank: besides its most common colour, at least 1 in 200
// of its pixels hold something else (the quad background's thin cross is
// about 1.5 %, the driver-information lamp over its transparent screen
// about 0.8 %). The icon with nothing on it is meant to be all black.
TEST(Artwork, ImagesShowSomething)
{
    for (const ImageRow &row : kImages) {
        SCOPED_TRACE(row.name);
        std::vector<U16> px = Pixels(row);
        std::map<U16, size_t> count;
        for (U16 p : px)
            count[p]++;
        if (std::string(row.name) == "image_Al_r6") {
            EXPECT_EQ(count.size(), 1u);
            EXPECT_EQ(count[0x0000], px.size());
            continue;
        }
        size_t most = 0;
        for (const auto &[colour, n] : count)
            most = std::max(most, n);
        EXPECT_GE(count.size(), 2u);
        EXPECT_GE((px.size() - most) * 200, px.size()) << "nearly one colour";
    }
}

// Whole images are stored opaque (white as 0xFFFE), so a face drawn with
// ALPHA_OVERWRITE never punches holes into the back layer; keyed ones have
// a transparent surround and still something opaque in them.
TEST(Artwork, KeyColourOnlyWhereMeant)
{
    for (const ImageRow &row : kImages) {
        SCOPED_TRACE(row.name);
        std::vector<U16> px = Pixels(row);
        size_t keys = std::count(px.begin(), px.end(), kKey);
        if (row.ground == Ground::Whole) {
            EXPECT_EQ(keys, 0u);
        } else {
            EXPECT_GT(keys, px.size() / 4);
            EXPECT_LT(keys, px.size());
            // corners lie outside round or cross-shaped pictures
            EXPECT_EQ(px.front(), kKey);
            EXPECT_EQ(px.back(), kKey);
        }
    }
}

TEST(Artwork, PressedKeysDifferFromReleased)
{
    const std::pair<const void *, const void *> pairs[] = {
        {&up, &up_s},       {&down, &down_s},   {&left, &left_s},          {&right, &right_s},
        {&back, &back_s},   {&blank, &blank_s}, {&image_jp3T_, &image_yEuGP}, {&image_AAsFY, &image_9r_vl},
    };
    for (const auto &[released, pressed] : pairs) {
        const U16 *a = BitmapPixels(released);
        const U16 *b = BitmapPixels(pressed);
        EXPECT_FALSE(std::equal(a, a + 64 * 48, b));
    }
}

// The quad background's cross lies exactly between the four 160 x 120 slots.
TEST(Artwork, QuadBackgroundCross)
{
    const U16 *p = BitmapPixels(&image_KayLd);
    for (int y = 0; y < 240; y++) {
        for (int x = 0; x < 320; x++) {
            bool cross = x == 159 || x == 160 || y == 118 || y == 119;
            U16 v = p[y * 320 + x];
            if (cross)
                ASSERT_NE(v, 0x0000) << x << "," << y;
            else
                ASSERT_EQ(v, 0x0000) << x << "," << y;
        }
    }
}

// --- fonts -------------------------------------------------------------------

struct FontRow {
    const char *name;
    const unsigned char *data;
    const U32 *size;
    bool digitsOnly;  // the number font needs digits and number signs only
    bool monospaced;
};

const FontRow kFonts[] = {
    {"PLAIN", TTFONT_PLAIN, &TTFONT_PLAIN_SIZE, false, false},
    {"TYPER", TTFONT_TYPER, &TTFONT_TYPER_SIZE, false, true},
    {"TYPERBDNUM", TTFONT_TYPERBDNUM, &TTFONT_TYPERBDNUM_SIZE, true, true},
    {"FUTURE", TTFONT_FUTURE, &TTFONT_FUTURE_SIZE, false, false},
    {"SCRIBE", TTFONT_SCRIBE, &TTFONT_SCRIBE_SIZE, false, false},
    {"WIDER", TTFONT_WIDER, &TTFONT_WIDER_SIZE, false, false},
};

constexpr FT_ULong kDegree = 0x00B0;

class ArtworkFonts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&m_lib), 0); }
    void TearDown() override { FT_Done_FreeType(m_lib); }

    FT_Face Open(const FontRow &f)
    {
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Memory_Face(m_lib, f.data, static_cast<FT_Long>(*f.size), 0, &face), 0);
        return face;
    }

    // Average advance, in pixels at 100 px, of the capitals and digits.
    static double MeanAdvance(FT_Face face)
    {
        const char *s = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        double sum = 0;
        int n = 0;
        FT_Set_Pixel_Sizes(face, 0, 100);
        for (const char *c = s; *c; c++, n++) {
            FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_NO_HINTING);
            sum += face->glyph->advance.x / 64.0;
        }
        return sum / n;
    }

    FT_Library m_lib = nullptr;
};

TEST_F(ArtworkFonts, EveryFontHoldsTheTextsCharacters)
{
    for (const FontRow &f : kFonts) {
        SCOPED_TRACE(f.name);
        FT_Face face = Open(f);
        ASSERT_NE(face, nullptr);
        std::vector<FT_ULong> need;
        if (f.digitsOnly) {
            for (const char *c = "0123456789+-.,:%/ "; *c; c++)
                need.push_back(static_cast<unsigned char>(*c));
        } else {
            for (FT_ULong c = 0x20; c <= 0x7E; c++)
                need.push_back(c);
        }
        need.push_back(kDegree);
        for (FT_ULong c : need)
            EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << "U+" << std::hex << c;

        // the glyphs render as bitmaps through the same path the blitter takes
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 16), 0);
        for (FT_ULong c : {FT_ULong('8'), kDegree}) {
            ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER), 0) << "U+" << std::hex << c;
            EXPECT_GT(face->glyph->bitmap.width, 0u);
            EXPECT_GT(face->glyph->bitmap.rows, 0u);
            EXPECT_EQ(face->glyph->bitmap.pixel_mode, FT_PIXEL_MODE_GRAY);
        }
        EXPECT_EQ(FT_IS_FIXED_WIDTH(face) != 0, f.monospaced);
        FT_Done_Face(face);
    }
}

TEST_F(ArtworkFonts, WideFontIsWiderThanPlain)
{
    FT_Face plain = Open(kFonts[0]);
    FT_Face wider = Open(kFonts[5]);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(wider, nullptr);
    EXPECT_GT(MeanAdvance(wider), MeanAdvance(plain) * 1.05);
    FT_Done_Face(plain);
    FT_Done_Face(wider);
}

}  // namespace
