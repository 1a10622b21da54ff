#include <gtest/gtest.h>

#include <vector>

#include "ofTrueTypeFontAtlas.h"

namespace {

std::vector<unsigned char> filled(int w, int h, unsigned char value) {
    return std::vector<unsigned char>(static_cast<std::size_t>(w) * h, value);
}

}  // namespace

TEST(FontAtlas, PlacesBitmapsApartAndGrowsUpToItsBound) {
    ofTrueTypeFontAtlas atlas(512);
    EXPECT_EQ(atlas.width(), 128);
    int first, end;
    bool resized;
    ASSERT_TRUE(atlas.takeChanges(first, end, resized));
    EXPECT_TRUE(resized);

    // 40 x 50 glyphs, each painted with its own value, until it is full.
    std::vector<std::pair<int, int>> places;
    int x = 0, y = 0;
    for (int k = 0;; ++k) {
        const auto bitmap = filled(40, 50, static_cast<unsigned char>(k + 1));
        if (!atlas.add(40, 50, bitmap.data(), 40, x, y)) break;
        places.push_back({x, y});
        ASSERT_LT(k, 1000);
    }
    EXPECT_EQ(atlas.width(), 512);
    EXPECT_EQ(atlas.height(), 512);
    // 512 / 41 columns and 512 / 51 rows, one pixel kept free at the edges.
    EXPECT_EQ(places.size(), 12u * 10u);
    for (std::size_t k = 0; k < places.size(); ++k) {
        const auto [px, py] = places[k];
        const auto at = [&](int dx, int dy) { return atlas.pixels()[(py + dy) * atlas.width() + px + dx]; };
        ASSERT_EQ(at(0, 0), k + 1);
        ASSERT_EQ(at(39, 49), k + 1);
        // The pixel past each corner stays empty or belongs to no one yet.
        if (px + 40 < atlas.width()) {
            ASSERT_EQ(at(40, 49), 0);
        }
        if (py + 50 < atlas.height()) {
            ASSERT_EQ(at(39, 50), 0);
        }
    }
    // Bigger than the bound: never placed.
    const auto huge = filled(600, 10, 1);
    EXPECT_FALSE(atlas.add(600, 10, huge.data(), 600, x, y));
}

TEST(FontAtlas, ClearingStartsANewGenerationAndReportsTheRowsToUpload) {
    ofTrueTypeFontAtlas atlas(256);
    int first, end, x, y;
    bool resized;
    atlas.takeChanges(first, end, resized);
    EXPECT_FALSE(atlas.takeChanges(first, end, resized));

    const auto a = filled(10, 20, 9);
    ASSERT_TRUE(atlas.add(10, 20, a.data(), 10, x, y));
    ASSERT_TRUE(atlas.takeChanges(first, end, resized));
    EXPECT_FALSE(resized);
    EXPECT_EQ(first, y);
    EXPECT_EQ(end, y + 20);

    const unsigned generation = atlas.generation();
    atlas.clear();
    EXPECT_NE(atlas.generation(), generation);
    EXPECT_EQ(atlas.pixels()[y * atlas.width() + x], 0);
    ASSERT_TRUE(atlas.takeChanges(first, end, resized));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, atlas.height());
    // An empty bitmap takes no place.
    EXPECT_TRUE(atlas.add(0, 5, nullptr, 0, x, y));
    EXPECT_FALSE(atlas.takeChanges(first, end, resized));
}
