// Image files and tiles without a window: the tile arithmetic (grid, last tiles, row order,
// sub-volumes that add up to the whole), squish block means, grey levels, format names and
// suffixes, the encoders' streams, and the frame templates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/frame_loop.h"
#include "export/image_encoders.h"
#include "export/image_files.h"
#include "export/tile_context.h"

namespace {

// The context is released with std::free, not delete. Holding it in a unique_ptr with this deleter
// frees it even when an ASSERT leaves a test early.
struct TileFree {
    void operator()(TileContext* t) const { std::free(t); }
};
using Tiles = std::unique_ptr<TileContext, TileFree>;

// Gives a context whose tile and image sizes are both set, so that its rows and columns can be
// queried. The border is counted inside the tile size on each side.
Tiles tiles(int image_w, int image_h, int tile_w, int tile_h, int border) {
    Tiles t(trCreate());
    trTileSize(t.get(), tile_w, tile_h, border);
    trSetImageSize(t.get(), image_w, image_h);
    return t;
}

}  // namespace

TEST(TileContext, CreateDefaultsAndNullContext) {
    Tiles t(trCreate());
    ASSERT_TRUE(t);
    EXPECT_EQ(trQuery(t.get(), TR_TILE_WIDTH), 256);
    EXPECT_EQ(trQuery(t.get(), TR_TILE_HEIGHT), 256);
    EXPECT_EQ(trQuery(t.get(), TR_TILE_BORDER), 0);
    EXPECT_EQ(trQuery(t.get(), TR_ROW_ORDER), TR_BOTTOM_TO_TOP);
    // -1 means that no tile has been placed yet, as 0 is a real row and column.
    EXPECT_EQ(trQuery(t.get(), TR_CURRENT_ROW), -1);
    EXPECT_EQ(trQuery(t.get(), TR_CURRENT_COLUMN), -1);
    EXPECT_EQ(trQuery(t.get(), 99), 0);
    // 112 is a row order and not something that can be queried, so like the unknown 99 it gives 0.
    EXPECT_EQ(trQuery(t.get(), 112), 0);
    EXPECT_EQ(trQuery(nullptr, TR_ROWS), 0);
    trSetRowOrder(t.get(), 114);  // ignored
    EXPECT_EQ(trQuery(t.get(), TR_ROW_ORDER), TR_BOTTOM_TO_TOP);
    trSetRowOrder(t.get(), TR_TOP_TO_BOTTOM);
    EXPECT_EQ(trQuery(t.get(), TR_ROW_ORDER), TR_TOP_TO_BOTTOM);
    // With a null context the setters must simply return and the queries give 0.
    trTileSize(nullptr, 1, 1, 0);
    trSetImageSize(nullptr, 1, 1);
    EXPECT_EQ(trEndTile(nullptr), 0);
}

TEST(TileContext, GridAndLastTileSizes) {
    struct Case {
        int image_w, image_h, tile_w, tile_h, border;
        int columns, rows, last_w, last_h;
    } cases[] = {
        {1000, 1000, 256, 256, 0, 4, 4, 232, 232},
        {1600, 1200, 800, 600, 0, 2, 2, 800, 600},
        {1000, 500, 300, 200, 10, 4, 3, 1000 - 3 * 280 + 20, 500 - 2 * 180 + 20},
        {256, 256, 256, 256, 0, 1, 1, 256, 256},
        {257, 1, 256, 256, 0, 2, 1, 1, 1},
    };
    // In the third case a border of 10 leaves 280 x 180 new pixels per tile, so 1000 x 500 needs 4
    // columns and 3 rows. The last tile has the remaining pixels plus both borders: 1000 - 840 +
    // 20 = 180 wide and 500 - 360 + 20 = 160 high.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.image_w) + "x" + std::to_string(c.image_h));
        Tiles t = tiles(c.image_w, c.image_h, c.tile_w, c.tile_h, c.border);
        EXPECT_EQ(trQuery(t.get(), TR_COLUMNS), c.columns);
        EXPECT_EQ(trQuery(t.get(), TR_ROWS), c.rows);
        // Walk every tile (bottom row first, the default order) and note the sizes.
        double v[4];
        int widths_total = 0;
        for (int k = 0; k < c.columns * c.rows; k++) {
            // The tile number is set by hand and trPlaceTile works out the row, column and size
            // from it, so the grid can be walked without drawing anything.
            t->CurrentTile = k;
            trPlaceTile(t.get(), v);
            bool last_column = t->CurrentColumn == c.columns - 1, last_row = t->CurrentRow == c.rows - 1;
            EXPECT_EQ(t->CurrentTileWidth, last_column ? c.last_w : c.tile_w);
            EXPECT_EQ(t->CurrentTileHeight, last_row ? c.last_h : c.tile_h);
            // Only row 0 is added up, so each column counts once. Without the borders the widths
            // must give the image exactly: 3 * 280 + 160 = 1000 in the bordered case.
            if (t->CurrentRow == 0) widths_total += t->CurrentTileWidth - 2 * c.border;
        }
        EXPECT_EQ(widths_total, c.image_w);
    }
}

// Row order 112 draws the top row of tiles first: with 3 columns and 2 rows, tiles 0..2 are row 1
// (GL rows count from the bottom) and tiles 3..5 row 0; order 113 the reverse.
TEST(TileContext, RowOrders) {
    // Each pair is a row and then a column, listed in the order in which the tiles are drawn.
    const int expected_112[6][2] = {{1, 0}, {1, 1}, {1, 2}, {0, 0}, {0, 1}, {0, 2}};
    const int expected_113[6][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}};
    for (int order : {TR_TOP_TO_BOTTOM, TR_BOTTOM_TO_TOP}) {
        Tiles t = tiles(300, 200, 100, 100, 0);
        trSetRowOrder(t.get(), order);
        const int(*expected)[2] = order == TR_TOP_TO_BOTTOM ? expected_112 : expected_113;
        double v[4];
        for (int k = 0; k < 6; k++) {
            t->CurrentTile = k;
            trPlaceTile(t.get(), v);
            EXPECT_EQ(trQuery(t.get(), TR_CURRENT_ROW), expected[k][0]) << order << " tile " << k;
            EXPECT_EQ(trQuery(t.get(), TR_CURRENT_COLUMN), expected[k][1]) << order << " tile " << k;
        }
    }
}

// The tiles' sub-volumes tile the whole volume: adjacent edges meet, the outer ones are the
// volume's, and each tile's share is its pixel share.
TEST(TileContext, SubVolumesCoverTheVolume) {
    // This gives 4 columns and 3 rows with smaller last tiles, 232 wide and 88 high, so the shares
    // are tested on unequal tiles too.
    Tiles t = tiles(1000, 600, 256, 256, 0);
    trSetFrustum(t.get(), -2, 3, -1, 0.5, 1, 28);
    EXPECT_EQ(t->Perspective, 1);
    int columns = t->Columns, rows = t->Rows;
    std::vector<double> lefts(columns), rights(columns), bottoms(rows), tops(rows);
    double v[4];
    for (int k = 0; k < columns * rows; k++) {
        t->CurrentTile = k;
        trPlaceTile(t.get(), v);
        // A column is visited once in each row and its edges are overwritten each time, so the
        // checks after the loop use the values from the last row visited.
        lefts[t->CurrentColumn] = v[0];
        rights[t->CurrentColumn] = v[1];
        bottoms[t->CurrentRow] = v[2];
        tops[t->CurrentRow] = v[3];
        // The volume is 5 wide for 1000 pixels, so a full tile of 256 takes 1.28 and the last one
        // of 232 takes 1.16.
        EXPECT_NEAR(v[1] - v[0], 5.0 * t->CurrentTileWidth / 1000, 1e-12);
        EXPECT_NEAR(v[3] - v[2], 1.5 * t->CurrentTileHeight / 600, 1e-12);
    }
    EXPECT_DOUBLE_EQ(lefts[0], -2);
    EXPECT_NEAR(rights[columns - 1], 3, 1e-12);
    EXPECT_DOUBLE_EQ(bottoms[0], -1);
    EXPECT_NEAR(tops[rows - 1], 0.5, 1e-12);
    for (int c = 1; c < columns; c++) EXPECT_NEAR(lefts[c], rights[c - 1], 1e-12);
    for (int r = 1; r < rows; r++) EXPECT_NEAR(bottoms[r], tops[r - 1], 1e-12);
    // An orthographic volume must clear the perspective flag left by the frustum, and its near
    // plane may be negative.
    trSetOrtho(t.get(), -1, 1, -1, 1, -5, 5);
    EXPECT_EQ(t->Perspective, 0);
    EXPECT_EQ(t->Near, -5);
}

TEST(TileContext, PerspectiveFrustum) {
    Tiles t(trCreate());
    // An angle of 90 degrees at near distance 1 gives a half height of tan(45 degrees) = 1, and
    // the aspect of 2 makes the half width 2.
    trSetPerspective(t.get(), 90, 2, 1, 28);
    // tan(pi/4) with pi taken as 3.14159265.
    EXPECT_NEAR(t->Left, -2, 1e-8);
    EXPECT_NEAR(t->Right, 2, 1e-8);
    EXPECT_NEAR(t->Bottom, -1, 1e-8);
    EXPECT_NEAR(t->Top, 1, 1e-8);
    EXPECT_EQ(t->Near, 1);
    EXPECT_EQ(t->Far, 28);
    EXPECT_EQ(t->Perspective, 1);
}

// Squish against block means computed here, for a pattern that differs in every pixel and channel;
// the columns and rows beyond width' x squish are dropped.
TEST(ImageFiles, SquishIsTheIntegerBlockMean) {
    for (int squish : {2, 3, 5}) {
        // None of the squish factors divides 23 or 17, so each run has columns and rows to drop:
        // factor 5 leaves 4 x 3 blocks and uses only 20 x 15 pixels.
        const int w = 23, h = 17;
        std::vector<unsigned char> image(4 * w * h), original;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                for (int c = 0; c < 4; c++) image[4 * (y * w + x) + c] = static_cast<unsigned char>((x * 37 + y * 101 + c * 53) % 256);
        // The image is squished in place, so the expected means have to be computed from a copy
        // taken beforehand.
        original = image;
        squish_rgba_image(image.data(), w, h, squish);
        int w2 = w / squish, h2 = h / squish;
        for (int j = 0; j < h2; j++)
            for (int i = 0; i < w2; i++) {
                for (int c = 0; c < 3; c++) {
                    int sum = 0;
                    for (int y = j * squish; y < (j + 1) * squish; y++)
                        for (int x = i * squish; x < (i + 1) * squish; x++) sum += original[4 * (y * w + x) + c];
                    // The result is packed at the new width w2, so pixels are found with w2 here
                    // while the original is still read with w. The integer division rounds the
                    // mean down.
                    ASSERT_EQ(image[4 * (j * w2 + i) + c], sum / (squish * squish)) << squish << " " << i << "," << j;
                }
                // The fourth byte is always 255 in the result, whatever the source had there; the
                // pattern above fills it with varying values.
                ASSERT_EQ(image[4 * (j * w2 + i) + 3], 255);
            }
    }
}

TEST(ImageFiles, GreyLevelsAndDepthFractions) {
    EXPECT_EQ(grey_level(255, 255, 255), 255);
    EXPECT_EQ(grey_level(0, 0, 0), 0);
    EXPECT_EQ(grey_level(10, 20, 30), 20);
    EXPECT_EQ(grey_level(1, 1, 0), 0);  // the mean rounded down
    // The depth comes first, then the near and the far point: a depth at the near point gives 1
    // and one at the far point gives 0.
    EXPECT_DOUBLE_EQ(depth_fraction(0.3, 0.3, 0.9), 1.0);
    EXPECT_DOUBLE_EQ(depth_fraction(0.9, 0.3, 0.9), 0.0);
    EXPECT_GT(depth_fraction(0.1, 0.3, 0.9), 1.0);  // nearer than the near point: not clamped in .fdm
}

TEST(ImageFiles, FormatsFromSuffixesAndNames) {
    struct Case {
        const char* name;
        int expected;
    } suffixes[] = {{"picture.JPG", IMAGE_JPEG}, {"a.png", IMAGE_PNG}, {"a.Tif", IMAGE_TIFF}, {"a.jp2", IMAGE_JP2},
                    {"a.gif", IMAGE_GIF},       {"a.bmp", IMAGE_BMP}, {"a.raw", IMAGE_RAW},  {"a.pgm", IMAGE_PGM},
                    {"a.ppm", IMAGE_PPM},       {"picture.xyz", 0},   {"jpg", 0},            {"a.tiff", 0}};
    // Case does not matter, but the suffix must follow a dot and match in full: jpg alone has
    // none, and tiff is not taken for tif.
    for (const Case& c : suffixes) EXPECT_EQ(image_format_from_name(c.name, 0), c.expected) << c.name;
    struct Word {
        const char* word;
        int expected;
        bool retired;
    } words[] = {{"P", IMAGE_PPM, false},  {"J", IMAGE_JPEG, false}, {"T", IMAGE_TIFF, false},
                 {"jp2", IMAGE_JP2, false}, {"pngt", IMAGE_PNG, true},  {"png", IMAGE_PNG, false},
                 {"gif", IMAGE_GIF, false}, {"b", IMAGE_BMP, false},    {"ra", IMAGE_RAW, false},
                 {"pg", IMAGE_PGM, false},  {"jpegs", 0, false},        {"x", 0, false},
                 {"", 0, false}};
    // A word may be any beginning of a format name in either case. P alone fits several and means
    // ppm, while pg is needed for pgm. A word that runs on past the name, such as jpegs, is
    // refused.
    for (const Word& w : words) {
        // Started at the opposite of the expected value, so the check fails if the parser leaves
        // the flag unwritten.
        bool retired = !w.retired;
        EXPECT_EQ(parse_image_format_word(w.word, &retired), w.expected) << w.word;
        if (w.expected) {
            EXPECT_EQ(retired, w.retired) << w.word;
        }
    }
    // Each format is a single bit and its index is the bit's position. The value 3 has two bits
    // set and so names no format.
    for (int k = 0; k < kImageFormatCount; k++) EXPECT_EQ(image_format_index(1 << k), k);
    EXPECT_EQ(image_format_index(3), -1);
}

TEST(ImageFiles, RgbImagePixelAddress) {
    unsigned char pixels[3 * 4 * 3] = {};
    RgbImage image = {pixels, 4, 3};
    EXPECT_EQ(rgb_image_pixel(&image, 0, 0), pixels);
    // Pixel (3, 2) is the last one: 3 * 3 = 9 bytes into its row, after two rows of 12 bytes,
    // which is offset 33 of 36.
    EXPECT_EQ(rgb_image_pixel(&image, 3, 2), pixels + 3 * 3 + 3 * 4 * 2);
}

// Every encoder writes its format's signature into the caller's stream, leaves the stream open
// and positioned at its end (libtiff and giflib work on a duplicate descriptor).
TEST(ImageEncoders, WriteIntoTheCallersStream) {
    // A row of 13 pixels has 39 bytes, not a multiple of four, so encoders that pad their rows
    // have padding to write.
    const int w = 13, h = 9;
    std::vector<unsigned char> rgb(3 * w * h);
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = static_cast<unsigned char>(i * 7);
    struct Case {
        int code;
        std::string magic;
        size_t offset;
    } cases[] = {{IMAGE_BMP, "BM", 0},        {IMAGE_JPEG, "\xff\xd8\xff", 0}, {IMAGE_PNG, "\x89PNG", 0},
                 {IMAGE_TIFF, "II*", 0},      {IMAGE_GIF, "GIF8", 0},          {IMAGE_JP2, "jP  ", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FILE* f = std::tmpfile();
        ASSERT_TRUE(f);
        auto encoder = make_image_encoder(c.code, 0.75);
        ASSERT_TRUE(encoder);
        ASSERT_TRUE(encoder->encode(f, rgb.data(), w, h));
        // Noted before the seek, since it is the position the encoder left. It must equal the true
        // end of the file.
        long end = std::ftell(f);
        std::fseek(f, 0, SEEK_END);
        EXPECT_EQ(end, std::ftell(f));
        std::vector<char> bytes(static_cast<size_t>(end));
        std::rewind(f);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        // A JP2 file starts with the four-byte length of its first box, so its signature is looked
        // for at offset 4.
        EXPECT_EQ(std::string(bytes.data() + c.offset, c.magic.size()), c.magic);
        EXPECT_EQ(std::fclose(f), 0);
    }
    // There is no encoder object for PPM, so the result is empty and callers must check it before
    // use.
    EXPECT_FALSE(make_image_encoder(IMAGE_PPM, 0.75));
}

// BMP rows run bottom first, blue green red, each padded to four bytes.
TEST(ImageEncoders, BmpLayout) {
    const int w = 3, h = 2;
    const unsigned char rgb[w * h * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    FILE* f = std::tmpfile();
    ASSERT_TRUE(make_image_encoder(IMAGE_BMP, 0)->encode(f, rgb, w, h));
    std::vector<unsigned char> b(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    ASSERT_EQ(std::fread(b.data(), 1, b.size(), f), b.size());
    std::fclose(f);
    // Three pixels take 9 bytes, padded to 12. Two such rows after 54 bytes of headers make 78,
    // the size also stored, low byte first, at offset 2.
    ASSERT_EQ(b.size(), 54u + 2 * 12);
    EXPECT_EQ(b[2] | b[3] << 8, 78);
    EXPECT_EQ(b[18], 3);
    EXPECT_EQ(b[22], 2);
    const unsigned char bottom_row[12] = {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0};
    const unsigned char top_row[12] = {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0};
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 54, b.begin() + 66), std::vector<unsigned char>(bottom_row, bottom_row + 12));
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 66, b.end()), std::vector<unsigned char>(top_row, top_row + 12));
}

TEST(FrameTemplates, OnlyIntegerConversions) {
    struct Case {
        const char* text;
        bool valid;
        int percents;
    } cases[] = {
        {"imgout frame%03d.png", true, 1}, {"echo %d %i %o %u %x %X", true, 6}, {"%-+ #0*d", false, 1},
        {"%5.2d", true, 1},                 {"100%%", true, 2},                   {"%s", false, 1},
        {"%n", false, 1},                   {"%ld", false, 1},                    {"%f", false, 1},
        {"ends in %", false, 1},            {"no conversions", true, 0},          {"%.d", true, 1},
    };
    for (const Case& c : cases) {
        // Starts at a value no count can have, so the function must write the count even when it
        // rejects the template.
        int percents = -1;
        EXPECT_EQ(frame_template_valid(c.text, &percents), c.valid) << c.text;
        // The count is of percent signs and not of conversions: 100%% has 2 and produces one
        // character. In the rejected templates the offending sign is counted too.
        EXPECT_EQ(percents, c.percents) << c.text;
    }
    char buffer[kFrameCommandBuffer];
    ASSERT_TRUE(expand_frame_template("imgout frame%03d.png", 7, buffer));
    EXPECT_STREQ(buffer, "imgout frame007.png");
    ASSERT_TRUE(expand_frame_template("%d %x %%", 255, buffer));
    EXPECT_STREQ(buffer, "255 ff %");
    EXPECT_FALSE(expand_frame_template("%300d", 1, buffer));  // 300 characters and no room for the end byte
    EXPECT_TRUE(expand_frame_template("%299d", 1, buffer));
    // The result would be only five characters, so length is not the reason for refusing it: five
    // conversions are too many to expand, although the validity check above accepts six.
    EXPECT_FALSE(expand_frame_template("%d%d%d%d%d", 1, buffer));
    // Expansion refuses an invalid template itself, so a %s never gets as far as being formatted
    // with a number.
    EXPECT_FALSE(expand_frame_template("%s", 1, buffer));
}
