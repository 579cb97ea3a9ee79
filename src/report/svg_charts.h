// The charts of the page as inline SVG, laid out here (never in the browser): the treemap of
// the "where" section, horizontal bars of the largest sums, and the matrix of rank agreement.
// Every chart carries a <title> and is followed on the page by a table that says the same.
#ifndef CORVANE_REPORT_SVG_CHARTS_H_
#define CORVANE_REPORT_SVG_CHARTS_H_

#include <optional>
#include <string>
#include <vector>

#include "report/report_data.h"

namespace corvane::report {

// A short form of a number for the eye: four significant digits ("0.0123", "1.235e-05").
std::string ShortNumber(double value);

// The fill of a tile: change frequency 0..1 from pale yellow to dark red; a neutral blue-grey
// without change-frequency data.
std::string FrequencyColor(std::optional<double> frequency);

void AppendTreemap(std::string& out, const Where& where, const std::string& title);

struct Bar {
  std::string label;
  double value = 0.0;
  std::string href;  // where the label links to (may be empty)
};

void AppendBars(std::string& out, const std::vector<Bar>& bars, const std::string& title);

// A matrix of Kendall's tau-b over the scorers that ran.
void AppendAgreementMatrix(std::string& out, const std::vector<std::string>& scorers,
                           const std::vector<PairAgreement>& pairs, const std::string& title);

}  // namespace corvane::report

#endif  // CORVANE_REPORT_SVG_CHARTS_H_
