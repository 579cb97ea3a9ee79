// Normalising the algorithm name: lower-case the whole text, then look it up, byte for byte,
// in a table of ten accepted names. There is no trimming and no prefix matching.
//
// Lower-casing follows the simple Unicode case mapping, but only its effect on the lookup
// matters, and every accepted name is ASCII. So besides A-Z only the two characters whose lower
// case is ASCII are mapped: U+0130 (capital I with dot above) to "i" and U+212A (Kelvin sign)
// to "k". Every other non-ASCII character stays non-ASCII under the mapping and can never
// match, so it is left as it is; invalid UTF-8 likewise never matches.
#include "cli/algorithm_name.h"

#include <array>
#include <utility>

#include "algorithms/algorithm.h"

namespace corvane::cli {
namespace {

struct NameEntry {
  std::string_view accepted;
  std::string_view canonical;
};

constexpr std::array<NameEntry, 10> kNameTable{{
    {"degree", algorithms::kDegree},
    {"degree_centrality", algorithms::kDegree},
    {"pagerank", algorithms::kPageRank},
    {"page_rank", algorithms::kPageRank},
    {"composite", algorithms::kComposite},
    {"combined", algorithms::kComposite},
    {"betweenness", algorithms::kBetweenness},
    {"betweenness_centrality", algorithms::kBetweenness},
    {"eigenvector", algorithms::kEigenvector},
    {"eigenvector_centrality", algorithms::kEigenvector},
}};

std::string lowerForLookup(std::string_view text) {
  static constexpr std::string_view kCapitalIWithDot = "\xC4\xB0";  // U+0130
  static constexpr std::string_view kKelvinSign = "\xE2\x84\xAA";   // U+212A
  std::string lower;
  lower.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::string_view rest = text.substr(i);
    if (rest.starts_with(kCapitalIWithDot)) {
      lower += 'i';
      i += kCapitalIWithDot.size();
    } else if (rest.starts_with(kKelvinSign)) {
      lower += 'k';
      i += kKelvinSign.size();
    } else {
      char c = text[i++];
      lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  return lower;
}

}  // namespace

base::Result<std::string> parseAlgorithm(std::string_view algoStr) {
  std::string lower = lowerForLookup(algoStr);
  for (const NameEntry& entry : kNameTable) {
    if (entry.accepted == lower) return std::string(entry.canonical);
  }
  return base::Error::New("unknown algorithm: " + std::string(algoStr) +
                          " (available: degree, pagerank, composite, betweenness, eigenvector)");
}

}  // namespace corvane::cli
