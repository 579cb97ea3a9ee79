// One table of {type name, constructor} rows feeds both CreateAlgorithm and
// GetAvailableAlgorithms, so adding a scorer is one row here.
#include "algorithms/factory.h"

#include <memory>
#include <string_view>

#include "algorithms/betweenness.h"
#include "algorithms/composite.h"
#include "algorithms/degree.h"
#include "algorithms/eigenvector.h"
#include "algorithms/pagerank.h"

namespace corvane::algorithms {
namespace {

struct FactoryRow {
  std::string_view type;
  // Returns a new scorer on each call, owned by the caller.
  std::unique_ptr<Algorithm> (*create)();
};

// The New... functions return pointers to different scorer types, so their addresses cannot share
// one field type. Each instantiation wraps one of them and converts its result to the base
// pointer, giving every row the same signature.
template <auto New>
std::unique_ptr<Algorithm> construct() {
  return New();
}

constexpr FactoryRow kRows[] = {
    {kDegree, &construct<NewDegreeScorer>},
    {kPageRank, &construct<NewPageRankScorer>},
    {kComposite, &construct<NewCompositeScorer>},
    {kBetweenness, &construct<NewBetweennessScorer>},
    {kEigenvector, &construct<NewEigenvectorScorer>},
};

}  // namespace

base::Result<std::unique_ptr<Algorithm>> AlgorithmFactory::CreateAlgorithm(
    const AlgorithmType& algorithmType) const {
  for (const FactoryRow& row : kRows) {
    // Exact comparison; the table is short enough for a linear scan.
    if (row.type == algorithmType) return row.create();
  }
  return base::Error(std::make_shared<AlgorithmError>("UNKNOWN_ALGORITHM",
                                                      "unknown algorithm type: " + algorithmType));
}

std::map<AlgorithmType, AlgorithmInfo> AlgorithmFactory::GetAvailableAlgorithms() const {
  std::map<AlgorithmType, AlgorithmInfo> infos;
  for (const FactoryRow& row : kRows) {
    // The temporary scorer lives only until its info is stored. emplace keeps the first entry if
    // two rows share a type name.
    infos.emplace(AlgorithmType(row.type), row.create()->GetInfo());
  }
  return infos;
}

}  // namespace corvane::algorithms
