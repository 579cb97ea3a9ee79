// Aggregation by file and directory, and the treemap's folding. Files and directories are sorted
// by their sum (largest first, then by path bytes), so the layout depends only on the input.
// Directories beyond the kMaxGroups - 1 largest share one "other directories" group. Each group
// costs two rectangles (its frame and a possible "other" tile); the rest of kMaxRects goes to
// files, largest first: a file gets a tile of its own while that budget lasts and its tile would
// be at least kMinTileArea square pixels; the rest of a directory's files share its "other" tile.
#include "report/where.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "report/treemap.h"

namespace corvane::report {
namespace {

constexpr double kMinTileArea = 24.0;
constexpr double kGroupPad = 2.0;

template <class T>
void sortBySum(std::vector<T>& items) {
  // Each path occurs once in a list, so the path settles every tie. std::sort does not keep the
  // order of equal items, and without this the layout could vary.
  std::sort(items.begin(), items.end(), [](const T& a, const T& b) {
    if (a.sum != b.sum) return a.sum > b.sum;
    return a.path < b.path;
  });
}

// With a pad of 2, a 10 by 6 rectangle becomes 6 by 2. One that is 4 px or less on a side becomes
// empty instead of getting a negative size.
Rect inset(const Rect& r, double pad) {
  if (r.w <= 2 * pad || r.h <= 2 * pad) return Rect{r.x, r.y, 0, 0};
  return Rect{r.x + pad, r.y + pad, r.w - 2 * pad, r.h - 2 * pad};
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// `git` may be null, which leaves the change frequencies unset. The file and directory tables are
// filled before the layout starts, so they are complete even when nothing can be drawn.
Where BuildWhere(const algorithms::Scores& scores, const std::string& scorer, const graph::Graph& g,
                 const graph::GitFrequencyData* git) {
  Where where;
  where.scorer = scorer;
  const std::size_t n = static_cast<std::size_t>(g.GetNodeCount());

  // Maps a path to its position in where.files. The positions hold only until the sort below, and
  // the map is not used after it.
  std::unordered_map<std::string, std::size_t> fileIndex;
  for (std::size_t i = 0; i < n && i < scores.size(); ++i) {
    const graph::Node& node = g.NodeAt(static_cast<NodeIndex>(i));
    auto [it, added] = fileIndex.try_emplace(node.FilePath, where.files.size());
    if (added) {
      FileAggregate f;
      f.path = node.FilePath;
      f.directory = DirectoryOf(node.FilePath);
      if (git != nullptr) f.changeFrequency = git->GetFileFrequency(node.FilePath);
      where.files.push_back(std::move(f));
    }
    // The reference is taken after the push_back, which may move the vector's elements.
    FileAggregate& f = where.files[it->second];
    // A NaN or infinite score counts as zero, so it cannot spoil the sums or the sort order. Its
    // node is still counted.
    const double s = std::isfinite(scores[i]) ? scores[i] : 0.0;
    f.sum += s;
    // The first node sets the maximum directly; starting from zero would hide the true largest
    // score of a file whose scores are all negative.
    f.max = f.nodes == 0 ? s : std::max(f.max, s);
    ++f.nodes;
  }
  sortBySum(where.files);

  std::unordered_map<std::string, std::size_t> dirIndex;
  for (const FileAggregate& f : where.files) {
    auto [it, added] = dirIndex.try_emplace(f.directory, where.directories.size());
    if (added) {
      DirectoryAggregate d;
      d.path = f.directory;
      where.directories.push_back(std::move(d));
    }
    DirectoryAggregate& d = where.directories[it->second];
    d.sum += f.sum;
    d.max = d.files == 0 ? f.max : std::max(d.max, f.max);
    d.nodes += f.nodes;
    ++d.files;
    // A directory takes the highest frequency among its files and stays without one when none of
    // them has data.
    if (f.changeFrequency) {
      d.changeFrequency =
          d.changeFrequency ? std::max(*d.changeFrequency, *f.changeFrequency) : *f.changeFrequency;
    }
  }
  sortBySum(where.directories);
  // The sort has moved the directories, so the positions stored while collecting them are stale.
  // The rebuilt map is what assigns files to directories below.
  dirIndex.clear();
  for (std::size_t d = 0; d < where.directories.size(); ++d) {
    dirIndex[where.directories[d].path] = d;
  }

  // Groups: the largest directories with a positive sum, the rest in one "other" group.
  double total = 0.0;
  std::vector<double> groupSums;
  std::vector<std::int64_t> groupDirs;
  double otherSum = 0.0;
  std::int64_t otherDirs = 0;
  for (std::size_t d = 0; d < where.directories.size(); ++d) {
    const double s = where.directories[d].sum;
    // A directory without a positive sum gets no area; it stays in the table but is not drawn.
    if (!(s > 0.0)) continue;
    total += s;
    // The last slot is held back for the "other" group: at most 799 directories get their own,
    // which keeps the total within 800.
    if (groupSums.size() + 1 < kMaxGroups) {
      groupSums.push_back(s);
      groupDirs.push_back(static_cast<std::int64_t>(d));
    } else {
      otherSum += s;
      ++otherDirs;
    }
  }
  if (otherDirs > 0) {
    groupSums.push_back(otherSum);
    groupDirs.push_back(-1);
  }
  if (!(total > 0.0)) return where;
  const double scale = where.width * where.height / total;

  // Each directory's files, largest first.
  std::vector<std::vector<std::size_t>> filesOf(where.directories.size());
  // Files are visited in sorted order, so each directory's list is also largest first, as Squarify
  // prefers.
  for (std::size_t f = 0; f < where.files.size(); ++f) {
    filesOf[dirIndex[where.files[f].directory]].push_back(f);
  }

  const std::vector<Rect> groupRects = Squarify(groupSums, Rect{0, 0, where.width, where.height});
  // At most 800 groups take 1600 rectangles, so at least 1000 remain and the unsigned subtraction
  // cannot wrap.
  const std::size_t maxFileTiles = kMaxRects - 2 * groupSums.size();
  // This count runs across all groups. Large directories come first and may use up the budget,
  // after which every file of a later directory folds.
  std::size_t ownTiles = 0;
  for (std::size_t gi = 0; gi < groupSums.size(); ++gi) {
    TreemapGroup group;
    group.directory = groupDirs[gi];
    group.rect = groupRects[gi];
    const Rect inner = inset(group.rect, kGroupPad);
    if (group.directory < 0) {
      std::int64_t files = 0;
      // Counts the files of directories that have a positive sum but no group. The -1 entry in
      // groupDirs matches no directory.
      for (std::size_t d = 0; d < where.directories.size(); ++d) {
        if (where.directories[d].sum > 0.0 &&
            std::find(groupDirs.begin(), groupDirs.end(), static_cast<std::int64_t>(d)) ==
                groupDirs.end()) {
          files += where.directories[d].files;
        }
      }
      TreemapTile folded;
      folded.rect = inner;
      folded.folded = files;
      folded.sum = groupSums[gi];
      group.tiles.push_back(folded);
      where.directoriesFolded = otherDirs;
      where.filesFolded += files;
      where.groups.push_back(std::move(group));
      continue;
    }
    std::vector<double> values;
    std::vector<std::int64_t> files;
    TreemapTile other;
    for (std::size_t f : filesOf[static_cast<std::size_t>(group.directory)]) {
      const FileAggregate& file = where.files[f];
      // Files without a positive sum get no tile and are not counted as folded.
      if (!(file.sum > 0.0)) continue;
      // The area is estimated with the scale of the whole drawing, before the group's padding is
      // taken off.
      if (ownTiles < maxFileTiles && file.sum * scale >= kMinTileArea) {
        values.push_back(file.sum);
        files.push_back(static_cast<std::int64_t>(f));
        ++ownTiles;
      } else {
        other.sum += file.sum;
        ++other.folded;
        if (file.changeFrequency) {
          other.changeFrequency = other.changeFrequency
                                      ? std::max(*other.changeFrequency, *file.changeFrequency)
                                      : *file.changeFrequency;
        }
      }
    }
    // The folded sum goes last, after the values that pair one to one with `files`. That is why
    // rects[t] belongs to files[t] and rects.back() to the "other" tile.
    if (other.folded > 0) values.push_back(other.sum);
    const std::vector<Rect> rects = Squarify(values, inner);
    for (std::size_t t = 0; t < files.size(); ++t) {
      const FileAggregate& file = where.files[static_cast<std::size_t>(files[t])];
      group.tiles.push_back(TreemapTile{.rect = rects[t],
                                        .file = files[t],
                                        .folded = 0,
                                        .sum = file.sum,
                                        .changeFrequency = file.changeFrequency});
    }
    if (other.folded > 0) {
      other.rect = rects.back();
      where.filesFolded += other.folded;
      group.tiles.push_back(other);
    }
    where.groups.push_back(std::move(group));
  }
  // Counts file tiles and "other" tiles, not the directory frames.
  for (const TreemapGroup& group : where.groups) {
    where.tilesDrawn += static_cast<std::int64_t>(group.tiles.size());
  }
  return where;
}

}  // namespace corvane::report
