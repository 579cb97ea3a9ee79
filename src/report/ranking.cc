// Ranking and rank agreement. Kendall's tau-b follows Knight (1966): sort the pairs by x (then
// y), count the pairs tied in x and in both, then merge-sort by y counting the exchanges, which
// are the discordant pairs; the concordant pairs follow from the total. Everything is n log n,
// so agreement is cheap even at the largest graphs a scorer accepts.
#include "report/ranking.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_set>

namespace corvane::report {
namespace {

// Pairs tied in a run of equal values: sum of t(t-1)/2 over runs of a sorted sequence.
template <class Equal>
std::int64_t tiedPairs(std::size_t n, Equal equal) {
  std::int64_t total = 0;
  std::size_t run = 1;
  for (std::size_t i = 1; i <= n; ++i) {
    if (i < n && equal(i - 1, i)) {
      ++run;
    } else {
      total += static_cast<std::int64_t>(run) * static_cast<std::int64_t>(run - 1) / 2;
      run = 1;
    }
  }
  return total;
}

// Sorts `v` by value, returning the number of exchanges (inversions) a bubble sort would make.
std::int64_t mergeCount(std::vector<double>& v, std::vector<double>& buffer, std::size_t lo,
                        std::size_t hi) {
  if (hi - lo < 2) return 0;
  std::size_t mid = lo + (hi - lo) / 2;
  std::int64_t swaps = mergeCount(v, buffer, lo, mid) + mergeCount(v, buffer, mid, hi);
  std::size_t i = lo, j = mid, k = lo;
  while (i < mid && j < hi) {
    if (v[j] < v[i]) {
      swaps += static_cast<std::int64_t>(mid - i);
      buffer[k++] = v[j++];
    } else {
      buffer[k++] = v[i++];
    }
  }
  while (i < mid) buffer[k++] = v[i++];
  while (j < hi) buffer[k++] = v[j++];
  std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(lo),
            buffer.begin() + static_cast<std::ptrdiff_t>(hi),
            v.begin() + static_cast<std::ptrdiff_t>(lo));
  return swaps;
}

}  // namespace

std::vector<NodeIndex> RankOrder(const algorithms::Scores& scores, const graph::Graph& g) {
  std::vector<NodeIndex> order(scores.size());
  std::iota(order.begin(), order.end(), NodeIndex{0});
  std::sort(order.begin(), order.end(), [&](NodeIndex a, NodeIndex b) {
    const bool fa = std::isfinite(scores[a]);
    const bool fb = std::isfinite(scores[b]);
    if (fa != fb) return fa;
    if (fa && scores[a] != scores[b]) return scores[a] > scores[b];
    const std::string& ia = g.NodeAt(a).ID;
    const std::string& ib = g.NodeAt(b).ID;
    if (ia != ib) return ia < ib;
    return a < b;
  });
  return order;
}

std::vector<std::int64_t> CompetitionRanks(const algorithms::Scores& scores,
                                           const std::vector<NodeIndex>& order) {
  std::vector<std::int64_t> ranks(scores.size(), 0);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const bool same = i > 0 && scores[order[i]] == scores[order[i - 1]];
    ranks[order[i]] = same ? ranks[order[i - 1]] : static_cast<std::int64_t>(i) + 1;
  }
  return ranks;
}

TopK TakeTopK(const algorithms::Scores& scores, const std::vector<NodeIndex>& order,
              const std::vector<std::int64_t>& ranks, std::int64_t k) {
  TopK top;
  const std::size_t count =
      std::min(order.size(), static_cast<std::size_t>(std::max<std::int64_t>(k, 0)));
  for (std::size_t i = 0; i < count; ++i) {
    NodeIndex v = order[i];
    top.nodes.push_back(RankedNode{.node = v, .score = scores[v], .rank = ranks[v]});
  }
  if (count > 0 && count < order.size()) {
    const double last = scores[order[count - 1]];
    for (std::size_t i = count; i < order.size() && scores[order[i]] == last; ++i) {
      ++top.tiedBeyond;
    }
    top.tieAtCutoff = top.tiedBeyond > 0;
  }
  return top;
}

std::optional<double> KendallTauB(const algorithms::Scores& x, const algorithms::Scores& y) {
  const std::size_t n = std::min(x.size(), y.size());
  if (n < 2) return std::nullopt;
  std::vector<std::size_t> idx(n);
  std::iota(idx.begin(), idx.end(), std::size_t{0});
  // NaN has no order; it sorts as the lowest value so that the sorts stay well defined.
  auto key = [](double v) { return std::isnan(v) ? -HUGE_VAL : v; };
  std::sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
    const double xa = key(x[a]), xb = key(x[b]);
    return xa < xb || (xa == xb && key(y[a]) < key(y[b]));
  });
  std::vector<double> ys(n);
  for (std::size_t i = 0; i < n; ++i) ys[i] = key(y[idx[i]]);

  const std::int64_t total = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(n - 1) / 2;
  const std::int64_t tiedX =
      tiedPairs(n, [&](std::size_t a, std::size_t b) { return key(x[idx[a]]) == key(x[idx[b]]); });
  const std::int64_t tiedXY = tiedPairs(n, [&](std::size_t a, std::size_t b) {
    return key(x[idx[a]]) == key(x[idx[b]]) && ys[a] == ys[b];
  });
  std::vector<double> buffer(n);
  const std::int64_t swaps = mergeCount(ys, buffer, 0, n);
  const std::int64_t tiedY =
      tiedPairs(n, [&](std::size_t a, std::size_t b) { return ys[a] == ys[b]; });
  const double n0 = static_cast<double>(total);
  const double denom =
      std::sqrt((n0 - static_cast<double>(tiedX)) * (n0 - static_cast<double>(tiedY)));
  if (!(denom > 0.0)) return std::nullopt;
  // concordant - discordant = total - tiedX - tiedY + tiedXY - 2 * swaps
  const double numerator = static_cast<double>(total - tiedX - tiedY + tiedXY - 2 * swaps);
  return numerator / denom;
}

std::int64_t TopKOverlap(const std::vector<RankedNode>& a, const std::vector<RankedNode>& b) {
  std::unordered_set<NodeIndex> inA;
  for (const RankedNode& r : a) inA.insert(r.node);
  std::int64_t shared = 0;
  for (const RankedNode& r : b) shared += inA.count(r.node);
  return shared;
}

}  // namespace corvane::report
