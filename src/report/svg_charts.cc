// SVG writers. Coordinates are written with one decimal; text from the input goes through the
// escaping functions only. Labels are shortened to what fits their tile or bar (about 6.5 px per
// character at 11 px), so the drawing stays readable without the browser measuring text.
#include "report/svg_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/number_format.h"
#include "report/escape.h"

namespace corvane::report {
namespace {

// An exact half goes away from zero: 33.25 is scaled to 332.5, rounded to 333 and written as 33.3.
std::string num(double v) { return base::FormatFixed(std::round(v * 10.0) / 10.0, 1); }

// At most `chars` characters of `text` (counting UTF-8 sequences), with an ellipsis when cut.
std::string fit(const std::string& text, double width) {
  // A width of 34 px gives 34 / 6.5 = 5.2, so 5 characters. The floor at zero matters because
  // converting a negative double to an unsigned integer is undefined.
  const auto chars = static_cast<std::size_t>(std::max(0.0, width / 6.5));
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a UTF-8 sequence. Skipping them makes `count` count
    // characters and leaves `i` at the start of a sequence when the text is cut, so the cut never
    // splits a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    // The test comes before the increment, so a text of exactly `chars` characters is returned
    // whole. The ellipsis comes on top of the characters kept, and with room for none the result
    // is empty rather than a lone ellipsis.
    if (count == chars) {
      return chars == 0 ? std::string() : text.substr(0, i) + "\xE2\x80\xA6";
    }
    ++count;
  }
  return text;
}

struct Rgb {
  double r, g, b;
};

// `t` is not clamped here. Callers keep it in 0..1, since a channel beyond 0..255 would no longer
// fit its two hex digits.
Rgb mix(Rgb a, Rgb b, double t) {
  return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

std::string hex(Rgb c) {
  // Seven characters and the terminator: the buffer has no room to spare.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<unsigned>(std::lround(c.r)),
                static_cast<unsigned>(std::lround(c.g)), static_cast<unsigned>(std::lround(c.b)));
  return buf;
}

Rgb frequencyRgb(std::optional<double> frequency) {
  if (!frequency) return Rgb{143, 169, 201};
  // Finiteness is tested first because clamp passes NaN through. An infinite frequency is thus
  // drawn as 0, not as 1.
  double t = std::isfinite(*frequency) ? std::clamp(*frequency, 0.0, 1.0) : 0.0;
  const Rgb low{255, 244, 204}, mid{244, 150, 72}, high{165, 15, 21};
  // Two linear ramps meet at `mid`. For 0.25 the first runs at t = 0.5 and gives (249.5, 197,
  // 138), which hex() writes as #fac58a.
  return t < 0.5 ? mix(low, mid, t * 2.0) : mix(mid, high, (t - 0.5) * 2.0);
}

// Weighted brightness, green counting most, decides the text class. The middle colour (244, 150,
// 72) comes to about 169 and takes "on-light"; the darkest red comes to about 61 and takes
// "on-dark".
bool dark(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b < 140.0; }

std::string baseName(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ShortNumber(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", value);
  return buf;
}

std::string FrequencyColor(std::optional<double> frequency) { return hex(frequencyRgb(frequency)); }

// The file and directory numbers in the groups are positions in the vectors of the same `where`,
// so those vectors must not be reordered between BuildWhere and this call. Without groups the
// result is an empty drawing that still has its title.
void AppendTreemap(std::string& out, const Where& where, const std::string& title) {
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + num(where.width) + " " +
         num(where.height) + "\" width=\"" + num(where.width) + "\" height=\"" + num(where.height) +
         "\" role=\"img\" aria-labelledby=\"treemap-title\">";
  // aria-labelledby above refers to this fixed id, and ids must be unique in a document, so a page
  // can hold one such treemap.
  out += "<title id=\"treemap-title\">";
  AppendHtmlText(out, title);
  out += "</title>";
  for (const TreemapGroup& group : where.groups) {
    const std::string dirName =
        group.directory < 0 ? std::string("other directories")
                            : where.directories[static_cast<std::size_t>(group.directory)].path;
    out += "<g>";
    for (const TreemapTile& tile : group.tiles) {
      if (tile.rect.w <= 0 || tile.rect.h <= 0) continue;
      const Rgb fill = frequencyRgb(tile.changeFrequency);
      std::string label;
      std::string tip;
      // A negative file number marks a folded tile, which has only a count and a sum and so gets
      // its text from those.
      if (tile.file >= 0) {
        const FileAggregate& f = where.files[static_cast<std::size_t>(tile.file)];
        label = baseName(f.path.empty() ? std::string("(no file)") : f.path);
        tip = (f.path.empty() ? std::string("(no file)") : f.path) + ": sum " + ShortNumber(f.sum) +
              ", max " + ShortNumber(f.max) + ", " + std::to_string(f.nodes) + " nodes";
      } else {
        label = "other (" + std::to_string(tile.folded) + " files)";
        tip = dirName + ": " + std::to_string(tile.folded) + " smaller files folded, sum " +
              ShortNumber(tile.sum);
      }
      if (tile.changeFrequency) tip += ", change frequency " + ShortNumber(*tile.changeFrequency);
      out += "<rect x=\"" + num(tile.rect.x) + "\" y=\"" + num(tile.rect.y) + "\" width=\"" +
             num(tile.rect.w) + "\" height=\"" + num(tile.rect.h) + "\" fill=\"" + hex(fill) +
             "\" stroke=\"#ffffff\" stroke-width=\"0.5\"><title>";
      AppendHtmlText(out, tip);
      out += "</title></rect>";
      // The narrowest labelled tile leaves 40 - 6 = 34 px, room for five characters. The baseline
      // 12 px down still lies inside a height of 14.
      if (tile.rect.w >= 40 && tile.rect.h >= 14) {
        out += "<text class=\"";
        out += dark(fill) ? "on-dark" : "on-light";
        out += "\" x=\"" + num(tile.rect.x + 3) + "\" y=\"" + num(tile.rect.y + 12) + "\">";
        AppendHtmlText(out, fit(label, tile.rect.w - 6));
        out += "</text>";
      }
    }
    // SVG paints in document order, so the frame comes after the tiles to lie over their edges.
    if (group.rect.w > 0 && group.rect.h > 0) {
      out += "<rect class=\"frame\" x=\"" + num(group.rect.x) + "\" y=\"" + num(group.rect.y) +
             "\" width=\"" + num(group.rect.w) + "\" height=\"" + num(group.rect.h) + "\"><title>";
      AppendHtmlText(out, (dirName.empty() ? std::string("(top level)") : dirName));
      out += "</title></rect>";
      if (group.rect.w >= 90 && group.rect.h >= 40) {
        // The directory name sits near the lower edge, away from the file labels, which start at
        // the top of their tiles.
        out += "<text class=\"dir\" x=\"" + num(group.rect.x + 4) + "\" y=\"" +
               num(group.rect.y + group.rect.h - 6) + "\">";
        AppendHtmlText(
            out, fit(dirName.empty() ? std::string("(top level)") : dirName, group.rect.w - 8));
        out += "</text>";
      }
    }
    out += "</g>";
  }
  out += "</svg>";
}

void AppendBars(std::string& out, const std::vector<Bar>& bars, const std::string& title) {
  // The last 80 px hold the value written to the right of the longest bar.
  const double labelWidth = 330, barWidth = 520, row = 18, width = labelWidth + barWidth + 80;
  const double height = row * static_cast<double>(bars.size()) + 8;
  // Starting from zero keeps `max` at 0 when no value is positive; the width below then skips the
  // division.
  double max = 0.0;
  for (const Bar& b : bars) max = std::max(max, b.value);
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + num(width) + " " +
         num(height) + "\" width=\"" + num(width) + "\" height=\"" + num(height) +
         "\" role=\"img\"><title>";
  AppendHtmlText(out, title);
  out += "</title>";
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const Bar& b = bars[i];
    const double y = 4 + row * static_cast<double>(i);
    // The largest value fills the full 520 px; with a maximum of 4, a value of 1 gets 130 px.
    const double w = max > 0 && b.value > 0 ? barWidth * b.value / max : 0.0;
    out += "<text x=\"" + num(labelWidth - 6) + "\" y=\"" + num(y + 12) + "\" text-anchor=\"end\">";
    // The label is cut to 320 / 6.5 = 49 characters; the nested title keeps the whole text.
    AppendHtmlText(out, fit(b.label, labelWidth - 10));
    out += "<title>";
    AppendHtmlText(out, b.label);
    out += "</title></text>";
    // A zero or tiny value still shows as a half-pixel sliver, while the number beside it is
    // placed by the true width.
    out += "<rect class=\"bar\" x=\"" + num(labelWidth) + "\" y=\"" + num(y + 2) + "\" width=\"" +
           num(std::max(w, 0.5)) + "\" height=\"" + num(row - 5) + "\"/>";
    out += "<text x=\"" + num(labelWidth + w + 4) + "\" y=\"" + num(y + 12) + "\">" +
           ShortNumber(b.value) + "</text>";
  }
  out += "</svg>";
}

void AppendAgreementMatrix(std::string& out, const std::vector<std::string>& scorers,
                           const std::vector<PairAgreement>& pairs, const std::string& title) {
  const double cell = 64, left = 96, top = 24;
  const double size = static_cast<double>(scorers.size());
  const double width = left + cell * size + 4, height = top + cell * size + 4;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + num(width) + " " +
         num(height) + "\" width=\"" + num(width) + "\" height=\"" + num(height) +
         "\" role=\"img\"><title>";
  AppendHtmlText(out, title);
  out += "</title>";
  // Agreement is symmetric, so a pair matches in either order. The diagonal is 1 without a lookup,
  // and a pair that is not listed gives no value, drawn grey with "n/a".
  auto tau = [&pairs](const std::string& a, const std::string& b) -> std::optional<double> {
    if (a == b) return 1.0;
    for (const PairAgreement& p : pairs) {
      if ((p.a == a && p.b == b) || (p.a == b && p.b == a)) return p.kendallTauB;
    }
    return std::nullopt;
  };
  for (std::size_t i = 0; i < scorers.size(); ++i) {
    const double c = static_cast<double>(i);
    out += "<text x=\"" + num(left + cell * c + cell / 2) + "\" y=\"16\" text-anchor=\"middle\">";
    AppendHtmlText(out, scorers[i]);
    out += "</text><text x=\"" + num(left - 6) + "\" y=\"" + num(top + cell * c + cell / 2 + 4) +
           "\" text-anchor=\"end\">";
    AppendHtmlText(out, scorers[i]);
    out += "</text>";
  }
  for (std::size_t i = 0; i < scorers.size(); ++i) {
    for (std::size_t j = 0; j < scorers.size(); ++j) {
      const std::optional<double> t = tau(scorers[i], scorers[j]);
      // -1 blue, 0 white, 1 green.
      Rgb fill = !t ? Rgb{200, 200, 200}
                    : (*t >= 0 ? mix(Rgb{250, 250, 250}, Rgb{46, 125, 50}, std::min(1.0, *t))
                               : mix(Rgb{250, 250, 250}, Rgb{33, 102, 172}, std::min(1.0, -*t)));
      const double x = left + cell * static_cast<double>(j);
      const double y = top + cell * static_cast<double>(i);
      // Cells are drawn 2 px smaller than their spacing to leave a gap, so the text is centred at
      // cell / 2 - 1.
      out += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(cell - 2) +
             "\" height=\"" + num(cell - 2) + "\" fill=\"" + hex(fill) + "\"/>";
      out += "<text class=\"";
      out += dark(fill) ? "on-dark" : "on-light";
      out += "\" x=\"" + num(x + cell / 2 - 1) + "\" y=\"" + num(y + cell / 2 + 3) +
             "\" text-anchor=\"middle\">" + (t ? base::FormatFixed(*t, 2) : std::string("n/a")) +
             "</text>";
    }
  }
  out += "</svg>";
}

}  // namespace corvane::report
