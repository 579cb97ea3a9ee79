// The squarified layout: every tile inside the bounds, areas in proportion to the values, the
// tiles covering the bounds without overlap, and tiles close to square for even values.
#include "report/treemap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "report/where.h"

namespace corvane::report {
namespace {

// Uneven values that sum to 25 over 240000 square pixels, so a value of 6 must get 57600. Staying
// inside the bounds, not overlapping and adding up to the full area together prove that the tiles
// cover the bounds.
TEST(SquarifyTest, AreasAreProportionalAndFillTheBounds) {
  const Rect bounds{10, 20, 600, 400};
  const std::vector<double> values = {6, 6, 4, 3, 2, 2, 1, 0.5, 0.25, 0.25};
  const double total = std::accumulate(values.begin(), values.end(), 0.0);
  std::vector<Rect> rects = Squarify(values, bounds);
  ASSERT_EQ(rects.size(), values.size());
  double area = 0;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    EXPECT_NEAR(r.w * r.h, values[i] / total * 600 * 400, 1e-6) << i;
    // The small tolerances allow for rounding as offsets and row thicknesses add up.
    EXPECT_GE(r.x, bounds.x - 1e-9);
    EXPECT_GE(r.y, bounds.y - 1e-9);
    EXPECT_LE(r.x + r.w, bounds.x + bounds.w + 1e-6);
    EXPECT_LE(r.y + r.h, bounds.y + bounds.h + 1e-6);
    area += r.w * r.h;
    for (std::size_t j = 0; j < i; ++j) {
      const Rect& o = rects[j];
      // The extent shared on one axis is negative when the tiles are apart and about zero when
      // they touch. Only a positive extent on both axes is an overlap.
      const double ox = std::min(r.x + r.w, o.x + o.w) - std::max(r.x, o.x);
      const double oy = std::min(r.y + r.h, o.y + o.h) - std::max(r.y, o.y);
      EXPECT_FALSE(ox > 1e-6 && oy > 1e-6) << i << " overlaps " << j;
    }
  }
  EXPECT_NEAR(area, 600 * 400, 1e-6);
}

// Each tile has an area of 10000. Four along the side of 400 are exact squares, and a fifth would
// worsen the ratio to about 1.56, so the row closes at 100 px thick.
TEST(SquarifyTest, EqualValuesGiveSquares) {
  std::vector<Rect> rects = Squarify(std::vector<double>(16, 1.0), Rect{0, 0, 400, 400});
  for (const Rect& r : rects) {
    EXPECT_NEAR(r.w, 100, 1e-9);
    EXPECT_NEAR(r.h, 100, 1e-9);
  }
}

TEST(SquarifyTest, ZeroValuesAndEmptyBoundsGiveEmptyTiles) {
  // The zeros stand between the positive values to show that results keep their input positions.
  // The two equal values share 5000 square pixels.
  std::vector<Rect> rects = Squarify({0, 2, 0, 2}, Rect{0, 0, 100, 50});
  EXPECT_EQ(rects[0].w * rects[0].h, 0);
  EXPECT_NEAR(rects[1].w * rects[1].h, 2500, 1e-9);
  // Bounds without width, and values without a positive sum, both take the early return.
  for (const Rect& r : Squarify({1, 2}, Rect{0, 0, 0, 50})) EXPECT_EQ(r.w * r.h, 0);
  for (const Rect& r : Squarify({0, 0}, Rect{0, 0, 10, 50})) EXPECT_EQ(r.w * r.h, 0);
}

TEST(WhereTest, AggregatesByFileAndDirectoryAndFoldsSmallTiles) {
  // 3000 files in one directory, one node each, one large file: at most kMaxRects rectangles,
  // the files without a tile of their own counted in one "other" tile.
  graph::Graph g;
  for (int i = 0; i < 3000; ++i) {
    g.AddNode(
        graph::Node{"n" + std::to_string(i), "function", "f", "lib/f" + std::to_string(i) + ".c"});
  }
  g.AddNode(graph::Node{"big", "function", "f", "src/big.c"});
  g.AddNode(graph::Node{"big2", "function", "f", "src/big.c"});
  g.Finish();
  algorithms::Scores s(3002, 1.0);
  s[3000] = 1000.0;
  s[3001] = 500.0;
  graph::GitFrequencyData git;
  git.FileFrequencies["src/big.c"].NormalizedFrequency = 0.75;
  Where w = BuildWhere(s, "degree", g, &git);
  ASSERT_EQ(w.files.size(), 3001u);
  EXPECT_EQ(w.files[0].path, "src/big.c");
  EXPECT_EQ(w.files[0].sum, 1500.0);
  EXPECT_EQ(w.files[0].max, 1000.0);
  EXPECT_EQ(w.files[0].nodes, 2);
  EXPECT_EQ(w.files[0].changeFrequency, 0.75);
  // Directories are ordered by their own sums: "lib" leads with 3000 against 1500, although the
  // largest file is in "src".
  ASSERT_EQ(w.directories.size(), 2u);
  EXPECT_EQ(w.directories[0].path, "lib");
  EXPECT_EQ(w.directories[0].files, 3000);
  EXPECT_EQ(w.directories[0].sum, 3000.0);
  EXPECT_LE(w.tilesDrawn + static_cast<std::int64_t>(w.groups.size()),
            static_cast<std::int64_t>(kMaxRects));
  // Two groups leave 2600 - 4 = 2596 file tiles for 3001 files, so some must fold whatever the
  // drawing's size.
  EXPECT_GT(w.filesFolded, 0);
  std::int64_t own = 0, folded = 0;
  for (const TreemapGroup& group : w.groups) {
    // The conditional on the left picks the counter to add to: one for a file's own tile, the
    // folded count for an "other" tile.
    for (const TreemapTile& t : group.tiles)
      (t.file >= 0 ? own : folded) += t.file >= 0 ? 1 : t.folded;
  }
  EXPECT_EQ(own + folded, 3001);
  EXPECT_EQ(folded, w.filesFolded);
  EXPECT_EQ(DirectoryOf("a/b/c.go"), "a/b");
  EXPECT_EQ(DirectoryOf("c.go"), "");
}

}  // namespace
}  // namespace corvane::report
