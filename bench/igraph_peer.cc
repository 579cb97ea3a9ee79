// The C++ peer for bench/compare: the same job as one corvane run, on the igraph C library.
// Reads the nodes and edges files with simdjson On-Demand (bare array or wrapper object), keeps
// each node's identifier, type, name and file path and each edge's type, skips edges with a
// missing endpoint, builds an igraph graph, runs the measure, and prints the top k.
//   igraph_peer ALGORITHM NODES EDGES [TOP]
//
// Measures: degree -> igraph_degree (all, loops twice) / (n - 1); pagerank -> PRPACK with
// damping 0.85 (an exact solve that redistributes dangling rank); composite -> mean of the two;
// betweenness -> igraph_betweenness_subset over 1000 sources drawn with a fixed seed (all nodes
// when n <= 1000) and every target; eigenvector -> igraph_eigenvector_centrality (ARPACK) on
// the reversed graph (corvane sums over the nodes a node points to), scaled to a maximum of 1.
// Node properties are parsed past, not kept.
#include <igraph.h>
#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

struct NodeRecord {
  std::string id;
  std::string type;
  std::string name;
  std::string filePath;
};

[[noreturn]] void die(const char* what, const char* detail) {
  std::fprintf(stderr, "igraph_peer: %s: %s\n", what, detail);
  std::exit(1);
}

void check(simdjson::error_code error, const char* what) {
  if (error) die(what, simdjson::error_message(error));
}

// The array of records: the document itself, or the value of `key` in a wrapper object.
simdjson::ondemand::array recordArray(simdjson::ondemand::document& doc, const char* key) {
  simdjson::ondemand::json_type type;
  check(doc.type().get(type), key);
  simdjson::ondemand::array array;
  if (type == simdjson::ondemand::json_type::array) {
    check(doc.get_array().get(array), key);
  } else {
    check(doc[key].get_array().get(array), key);
  }
  return array;
}

std::string_view stringOr(simdjson::ondemand::value value) {
  std::string_view text;
  if (value.get_string().get(text)) return {};
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: igraph_peer ALGORITHM NODES EDGES [TOP]\n");
    return 2;
  }
  const std::string algo = argv[1];
  const std::size_t top = argc == 5 ? static_cast<std::size_t>(std::atol(argv[4])) : 50;

  simdjson::ondemand::parser parser;
  std::deque<NodeRecord> nodes;
  std::unordered_map<std::string_view, igraph_integer_t> index;
  {
    simdjson::padded_string json;
    check(simdjson::padded_string::load(argv[2]).get(json), argv[2]);
    simdjson::ondemand::document doc;
    check(parser.iterate(json).get(doc), argv[2]);
    for (auto element : recordArray(doc, "nodes")) {
      simdjson::ondemand::object object;
      check(element.get_object().get(object), "node");
      NodeRecord record;
      for (auto field : object) {
        std::string_view key;
        check(field.unescaped_key().get(key), "node key");
        if (key == "id") {
          record.id = stringOr(field.value());
        } else if (key == "type") {
          record.type = stringOr(field.value());
        } else if (key == "name") {
          record.name = stringOr(field.value());
        } else if (key == "file_path") {
          record.filePath = stringOr(field.value());
        }
      }
      auto found = index.find(record.id);
      if (found != index.end()) {
        NodeRecord& old = nodes[static_cast<std::size_t>(found->second)];
        old.type = std::move(record.type);
        old.name = std::move(record.name);
        old.filePath = std::move(record.filePath);
        continue;
      }
      nodes.push_back(std::move(record));
      index.emplace(nodes.back().id, static_cast<igraph_integer_t>(nodes.size() - 1));
    }
  }

  igraph_vector_int_t edgeList;
  igraph_vector_int_init(&edgeList, 0);
  std::vector<std::string> edgeTypes;
  std::int64_t skipped = 0;
  const bool reversed = algo == "eigenvector";
  {
    simdjson::padded_string json;
    check(simdjson::padded_string::load(argv[3]).get(json), argv[3]);
    simdjson::ondemand::document doc;
    check(parser.iterate(json).get(doc), argv[3]);
    for (auto element : recordArray(doc, "edges")) {
      simdjson::ondemand::object object;
      check(element.get_object().get(object), "edge");
      std::string_view source;
      std::string_view target;
      std::string type;
      for (auto field : object) {
        std::string_view key;
        check(field.unescaped_key().get(key), "edge key");
        // Views into the parser's string buffer stay valid for the whole document.
        if (key == "source_id") {
          source = stringOr(field.value());
        } else if (key == "target_id") {
          target = stringOr(field.value());
        } else if (key == "type") {
          type = stringOr(field.value());
        }
      }
      auto from = index.find(source);
      auto to = index.find(target);
      if (from == index.end() || to == index.end()) {
        ++skipped;
        continue;
      }
      igraph_vector_int_push_back(&edgeList, reversed ? to->second : from->second);
      igraph_vector_int_push_back(&edgeList, reversed ? from->second : to->second);
      edgeTypes.push_back(std::move(type));
    }
  }

  const auto n = static_cast<igraph_integer_t>(nodes.size());
  igraph_t graph;
  if (igraph_create(&graph, &edgeList, n, IGRAPH_DIRECTED) != IGRAPH_SUCCESS) {
    die("igraph_create", "failed");
  }
  igraph_vector_int_destroy(&edgeList);

  std::vector<double> scores(static_cast<std::size_t>(n), 0.0);
  auto degreeScores = [&](std::vector<double>& out) {
    igraph_vector_int_t degree;
    igraph_vector_int_init(&degree, 0);
    igraph_degree(&graph, &degree, igraph_vss_all(), IGRAPH_ALL, IGRAPH_LOOPS);
    const double denominator = n > 1 ? static_cast<double>(n - 1) : 1.0;
    for (igraph_integer_t i = 0; i < n; ++i) {
      out[static_cast<std::size_t>(i)] = static_cast<double>(VECTOR(degree)[i]) / denominator;
    }
    igraph_vector_int_destroy(&degree);
  };
  auto copyOut = [&](igraph_vector_t& v, std::vector<double>& out, double weight) {
    for (igraph_integer_t i = 0; i < n; ++i)
      out[static_cast<std::size_t>(i)] += weight * VECTOR(v)[i];
  };

  igraph_vector_t result;
  igraph_vector_init(&result, 0);
  igraph_real_t value = 0;
  if (algo == "degree") {
    degreeScores(scores);
  } else if (algo == "pagerank" || algo == "composite") {
    igraph_pagerank(&graph, IGRAPH_PAGERANK_ALGO_PRPACK, &result, &value, igraph_vss_all(), true,
                    0.85, nullptr, nullptr);
    if (algo == "composite") {
      degreeScores(scores);
      for (double& s : scores) s *= 0.5;
      copyOut(result, scores, 0.5);
    } else {
      copyOut(result, scores, 1.0);
    }
  } else if (algo == "betweenness") {
    std::vector<igraph_integer_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::mt19937_64 rng(1);
    std::shuffle(order.begin(), order.end(), rng);
    order.resize(std::min<std::size_t>(order.size(), 1000));
    igraph_vector_int_t sources;
    igraph_vector_int_view(&sources, order.data(), static_cast<igraph_integer_t>(order.size()));
    igraph_betweenness_subset(&graph, &result, igraph_vss_all(), true, igraph_vss_vector(&sources),
                              igraph_vss_all(), nullptr);
    copyOut(result, scores, 1.0);
  } else if (algo == "eigenvector") {
    igraph_eigenvector_centrality(&graph, &result, &value, true, true, nullptr, nullptr);
    copyOut(result, scores, 1.0);
  } else {
    die("unknown algorithm", algo.c_str());
  }
  igraph_vector_destroy(&result);

  std::vector<std::size_t> ranked(scores.size());
  std::iota(ranked.begin(), ranked.end(), 0);
  const std::size_t k = std::min(top, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(k), ranked.end(),
                    [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
  for (std::size_t i = 0; i < k; ++i) {
    std::printf("%s %.6g\n", nodes[ranked[i]].id.c_str(), scores[ranked[i]]);
  }
  std::printf("nodes %lld edges %lld skipped %lld\n", static_cast<long long>(n),
              static_cast<long long>(igraph_ecount(&graph)), static_cast<long long>(skipped));
  igraph_destroy(&graph);
  return 0;
}
