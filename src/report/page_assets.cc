// The style and script of the page. Both are constants, so the policy's hashes are computed once
// per run from the very bytes the page holds. Colours come from custom properties with a dark
// set under prefers-color-scheme; the print rules drop the filter boxes and keep tables whole.
// The script touches only the tables: everything it sorts or filters is already in the HTML.
#include "report/page_assets.h"

#include <openssl/evp.h>

#include <string>

namespace corvane::report {
namespace {

// Supplies the report page's stylesheet and script together with the Content-Security-Policy that
// admits exactly those two blocks. The policy hashes the same constants the accessors return, so
// an edit to either text updates its hash without further work. The hash covers every byte between
// the element's tags, including the newline just after the raw string opens and the one before it
// closes, so the views must go into the page unescaped and untrimmed. Style and script also depend
// on each other: the script gives its search boxes the class `filter`, which the screen and print
// rules select.
constexpr std::string_view kStyle = R"CSS(
:root{--bg:#ffffff;--fg:#1d2330;--muted:#5b6475;--line:#d5dae3;--head:#eef1f6;--link:#1f5fbf;
--ok:#1e7b34;--look:#9a6200;--act:#b3261e;--bar:#4a78b5;--frame:#7b8699}
@media (prefers-color-scheme:dark){:root{--bg:#14171d;--fg:#e3e7ee;--muted:#9aa3b2;--line:#333a46;
--head:#1f242d;--link:#8ab4f8;--ok:#5fcf7c;--look:#f0b54a;--act:#ff7b72;--bar:#6f9bd8;--frame:#8892a6}}
html{background:var(--bg);color:var(--fg)}
body{font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;margin:0 auto;max-width:1320px;padding:12px 20px 48px}
h1{font-size:1.6em;margin:.2em 0}h2{font-size:1.3em;margin:1.6em 0 .4em;border-bottom:1px solid var(--line)}
h3{font-size:1.05em;margin:1.2em 0 .3em}
a{color:var(--link)}p.note,.muted{color:var(--muted)}
nav a{margin-right:1em}
.side{display:flex;flex-wrap:wrap;gap:0 18px;align-items:flex-start}.ranking{flex:0 1 330px;min-width:0}
.ranking td.id{max-width:230px}.wide{overflow-x:auto}
table{border-collapse:collapse;margin:.4em 0 1em;font-size:.92em;max-width:100%}
caption{text-align:left;font-weight:600;padding:.2em 0}
th,td{border:1px solid var(--line);padding:3px 7px;text-align:left;vertical-align:top}
th{background:var(--head);cursor:pointer}td.n{text-align:right;font-variant-numeric:tabular-nums}
td.id{word-break:break-all;max-width:420px}
header p{margin:.2em 0}h1+p{margin-top:0}#critical h2{margin-top:.6em}
table.critical{font-size:.86em}table.critical td{padding:2px 6px;white-space:nowrap;word-break:normal}
table.critical td.why{white-space:normal}
td.label{white-space:nowrap;max-width:340px;overflow:hidden;text-overflow:ellipsis}
td.why{min-width:300px}td.m{word-break:break-all}.half{flex:1 1 560px;min-width:0}
#nodes td.id{word-break:normal;white-space:nowrap;max-width:none}
svg .box{fill:var(--head);stroke:var(--frame)}svg .box.centre{stroke:var(--act);stroke-width:2}
svg .edge{stroke:var(--frame)}svg .more{fill:var(--muted)}
svg .pt{fill:var(--bar);fill-opacity:.45}svg .hot{fill:var(--act)}svg .corner{fill:var(--act);fill-opacity:.1}
tr:target{outline:2px solid var(--link)}
.verdict{font-weight:700;text-transform:uppercase;font-size:.85em;padding:1px 6px;border-radius:3px;border:1px solid}
.verdict.v-ok{color:var(--ok)}.verdict.v-look{color:var(--look)}.verdict.v-act{color:var(--act)}
.diag{border-left:4px solid var(--line);padding:.1em .8em;margin:.8em 0}
.diag.v-ok{border-color:var(--ok)}.diag.v-look{border-color:var(--look)}.diag.v-act{border-color:var(--act)}
svg{max-width:100%;height:auto;display:block;margin:.4em 0}
svg text{font:11px system-ui,sans-serif;fill:var(--fg)}svg text.on-dark{fill:#ffffff}svg text.on-light{fill:#111111}
svg .frame{fill:none;stroke:var(--frame);stroke-width:1}svg .bar{fill:var(--bar)}
svg .grid{stroke:var(--line)}
input.filter{margin:.3em 0;padding:3px 6px;width:18em;background:var(--bg);color:var(--fg);border:1px solid var(--line)}
.legend svg{display:inline-block;vertical-align:middle;margin:0 .2em 0 .6em}
svg text.dir{font-weight:700;paint-order:stroke;stroke:#ffffff;stroke-width:3px;fill:#111111}
@media print{input.filter,nav{display:none}.wide{overflow:visible}body{max-width:none;font-size:10pt;padding:0}
a{color:inherit;text-decoration:none}h2,h3{break-after:avoid}tr,svg,.diag{break-inside:avoid}
th{background:none}html{background:#fff;color:#000}}
)CSS";

// Tables opt in through the classes `sortable` and `filterable`. A cell with `data-v` sorts as a
// number, others by their text; if either of two cells is text, both are compared as strings. The
// current direction is read from `aria-sort` before the marks are cleared, so a second click on an
// ascending column turns it descending. Filtering only sets `hidden` on rows, which therefore
// stays with them when sorting moves them. The `report-data` JSON is parsed last, so a failure
// there leaves the tables working and is recorded in `data-report-error` on the root element.
constexpr std::string_view kScript = R"JS(
(function () {
  "use strict";
  var root = document.documentElement;
  try {
    var each = function (list, fn) { Array.prototype.forEach.call(list, fn); };
    var value = function (row, i) {
      var cell = row.cells[i];
      if (!cell) return "";
      var v = cell.getAttribute("data-v");
      return v !== null ? Number(v) : cell.textContent;
    };
    each(document.querySelectorAll("table.sortable"), function (table) {
      if (!table.tHead || !table.tBodies.length) return;
      var heads = table.tHead.rows[0].cells;
      each(heads, function (th, i) {
        th.tabIndex = 0;
        var sort = function () {
          var dir = th.getAttribute("aria-sort") === "ascending" ? -1 : 1;
          each(heads, function (h) { h.removeAttribute("aria-sort"); });
          th.setAttribute("aria-sort", dir === 1 ? "ascending" : "descending");
          var body = table.tBodies[0];
          var rows = Array.prototype.slice.call(body.rows);
          rows.sort(function (a, b) {
            var x = value(a, i), y = value(b, i);
            if (typeof x === "number" && typeof y === "number") {
              return dir * ((x > y) - (x < y));
            }
            return dir * String(x).localeCompare(String(y));
          });
          rows.forEach(function (r) { body.appendChild(r); });
        };
        th.addEventListener("click", sort);
        th.addEventListener("keydown", function (e) { if (e.key === "Enter") sort(); });
      });
    });
    each(document.querySelectorAll("table.filterable"), function (table) {
      var input = document.createElement("input");
      input.type = "search";
      input.className = "filter";
      input.placeholder = "Filter rows";
      input.setAttribute("aria-label", "Filter: " + (table.caption ? table.caption.textContent : "table"));
      input.addEventListener("input", function () {
        var q = input.value.toLowerCase();
        each(table.tBodies[0].rows, function (r) {
          r.hidden = q !== "" && r.textContent.toLowerCase().indexOf(q) < 0;
        });
      });
      table.parentNode.insertBefore(input, table);
    });
    var data = JSON.parse(document.getElementById("report-data").textContent);
    var status = document.getElementById("script-status");
    status.textContent = "Click a column heading to sort; type in a box to filter.";
    root.setAttribute("data-report-ready", data && data.manifest ? "ok" : "no-data");
  } catch (e) {
    root.setAttribute("data-report-error", String((e && e.message) || e));
  }
})();
)JS";

// Base64 of the raw digest bytes, the form a policy's hash source takes; the hex text that Sha256
// in input_scan.cc returns would not match. Gives an empty string when the digest call fails.
std::string sha256Base64(std::string_view data) {
  // Sized for the largest digest the library supports; SHA-256 fills 32 bytes and `length` reports
  // that count.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    return std::string();
  }
  // Base64 turns each started group of three bytes into four characters, and EVP_EncodeBlock adds
  // a terminating NUL, hence the extra byte. With a 64-byte maximum digest this is 4 * 22 + 1 = 89
  // bytes.
  unsigned char encoded[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
  // The returned count leaves out the NUL: 32 digest bytes make 11 groups, so `n` is 44, with one
  // '=' of padding at the end.
  const int n = EVP_EncodeBlock(encoded, digest, static_cast<int>(length));
  return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n));
}

}  // namespace

// The view points at a constant with static storage, so it stays valid for the whole run and the
// caller owns nothing.
std::string_view PageStyle() { return kStyle; }
std::string_view PageScript() { return kScript; }

// Everything is denied by default and only the two hashed blocks are let in. `base-uri` and
// `form-action` do not fall back to `default-src`, so they have to be spelled out. A hash in
// `style-src` covers style elements but not `style` attributes, so markup has to get its looks
// from classes or SVG presentation attributes. Both hashes are computed again on each call.
std::string ContentSecurityPolicy() {
  return "default-src 'none'; style-src 'sha256-" + sha256Base64(kStyle) +
         "'; script-src 'sha256-" + sha256Base64(kScript) +
         "'; img-src 'none'; font-src 'none'; connect-src 'none'; base-uri 'none'; "
         "form-action 'none'";
}

}  // namespace corvane::report
