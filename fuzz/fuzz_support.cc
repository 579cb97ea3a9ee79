// Shared fuzz helpers; see fuzz_support.h. The UTF-8 rules are written out byte by byte here
// (not taken from the writer or reader under test) so that the two can be checked against them.
#include "fuzz_support.h"

#include <cerrno>
#include <cmath>

#include "base/json_reader.h"

namespace corvane::fuzz {

namespace {

// Steps both readers in lockstep and stops at the first error or at the end of input, so the loop
// relies on the tokenizer reaching one of the two. Event and position are compared before the
// branches, so they must match on the final event as well.
void checkScansAgree(std::string_view input) {
  base::JsonReader plain(input, base::JsonScan::kPlain);
  base::JsonReader vector(input, base::JsonScan::kVector);
  for (;;) {
    base::JsonEvent event = plain.Next();
    FUZZ_CHECK(vector.Next() == event, "the scans disagree on an event");
    FUZZ_CHECK(vector.EventPosition() == plain.EventPosition(),
               "the scans disagree on a position: " + plain.EventPosition());
    if (event == base::JsonEvent::kError) {
      FUZZ_CHECK(vector.error().Text() == plain.error().Text(),
                 "the scans disagree on an error: " + plain.error().Text());
      return;
    }
    if (event == base::JsonEvent::kEnd) return;
    // Reached only for events that are neither an error nor the end, so texts are compared just
    // for those.
    FUZZ_CHECK(vector.Text() == plain.Text() && vector.TextIsStable() == plain.TextIsStable(),
               "the scans disagree on a text");
  }
}

}  // namespace

// Builds the tree with an explicit stack instead of recursion: a begin event pushes a container,
// its end event pops it. On false, `out` may hold a partly built tree, so callers must not judge
// it by the record rules.
bool ReadTree(std::string_view input, Value& out) {
  checkScansAgree(input);
  base::JsonReader reader(input, base::JsonScan::kPlain);
  // These pointers lead into the `items` and `members` vectors of parent values. They stay valid
  // because only the innermost open container grows: when a parent's vector reallocates, its
  // earlier children are closed and no longer on the stack.
  std::vector<Value*> open;  // containers still open, innermost last
  std::string key;
  out = Value();
  bool haveRoot = false;
  for (;;) {
    base::JsonEvent event = reader.Next();
    if (event == base::JsonEvent::kError) return false;
    // Input that ends before a value was seen also counts as a failure, through `haveRoot`.
    if (event == base::JsonEvent::kEnd) return haveRoot && open.empty();
    if (event == base::JsonEvent::kKey) {
      // One variable is enough for all depths: the value's first event uses up the key, so keys
      // inside a nested object may overwrite it.
      key.assign(reader.Text());
      continue;
    }
    if (event == base::JsonEvent::kEndObject || event == base::JsonEvent::kEndArray) {
      if (open.empty()) Fail("tokenizer closed a container that was not open");
      open.pop_back();
      continue;
    }
    Value v;
    switch (event) {
      case base::JsonEvent::kBeginObject:
        v.kind = Value::Kind::kObject;
        break;
      case base::JsonEvent::kBeginArray:
        v.kind = Value::Kind::kArray;
        break;
      case base::JsonEvent::kString:
        v.kind = Value::Kind::kString;
        v.text.assign(reader.Text());
        break;
      case base::JsonEvent::kNumber:
        v.kind = Value::Kind::kNumber;
        v.text.assign(reader.Text());
        break;
      case base::JsonEvent::kTrue:
      case base::JsonEvent::kFalse:
        v.kind = Value::Kind::kBool;
        v.text = event == base::JsonEvent::kTrue ? "true" : "false";
        break;
      // `v` already has kind kNull by default.
      case base::JsonEvent::kNull:
        break;
      default:
        Fail("unexpected tokenizer event");
    }
    bool container = v.kind == Value::Kind::kObject || v.kind == Value::Kind::kArray;
    Value* placed;
    if (open.empty()) {
      if (haveRoot) Fail("tokenizer produced two top-level values");
      out = std::move(v);
      haveRoot = true;
      placed = &out;
    } else if (open.back()->kind == Value::Kind::kObject) {
      open.back()->members.push_back(Member{key, std::move(v)});
      // The address is taken after the move, since `v` itself dies at the end of this iteration.
      placed = &open.back()->members.back().second;
    } else {
      open.back()->items.push_back(std::move(v));
      placed = &open.back()->items.back();
    }
    if (container) open.push_back(placed);
  }
}

namespace {

// Length of the well-formed UTF-8 sequence starting at s[i], or 0.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
  // The cast matters where char is signed: 0xC2 would otherwise compare as a negative number.
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  // The bounds test makes a sequence cut off by the end of input ill-formed: E2 82 at the end
  // gives 0, with no read past the view.
  auto cont = [&](std::size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  // C0 and C1 are left out because they could only encode values below U+0080. They reach the
  // final return 0, as do stray continuation bytes and F5 to FF.
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(i + 1) || !cont(i + 2)) return 0;
    // Example: E0 9F BF would be U+07FF, which fits in two bytes.
    if (c == 0xE0 && b(i + 1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(i + 1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
    if (c == 0xF0 && b(i + 1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && b(i + 1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = sequenceLength(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string ReplaceInvalidUtf8(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = sequenceLength(s, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Advances a single byte, so a broken sequence can give several replacements: E2 82 41
      // becomes U+FFFD, U+FFFD, "A".
      i += 1;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

// Only `key` is folded, so a `field` with a capital letter could never match. Example: "EDGE"
// followed by C5 BF folds to "edges".
bool FoldEquals(std::string_view key, std::string_view field) {
  std::string folded;
  for (std::size_t i = 0; i < key.size();) {
    // substr clamps at the end of the key, so a short tail simply compares unequal.
    if (key.substr(i, 2) == "\xC5\xBF") {
      folded += 's';
      i += 2;
    } else if (key.substr(i, 3) == "\xE2\x84\xAA") {
      folded += 'k';
      i += 3;
    } else {
      char c = key[i];
      folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      i += 1;
    }
  }
  return folded == field;
}

bool FloatFits(const std::string& number, double* out) {
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size()) Fail("number text strtod does not take: " + number);
  // Overflow is recognised by the infinite result, not by errno, because underflow may set ERANGE
  // too. So 1e999 is refused while 1e-999 passes as zero or a tiny value. `out` is left alone on
  // refusal.
  if (std::isinf(v)) return false;
  if (out) *out = v;
  return true;
}

bool IntFits(const std::string& number, std::int64_t* out) {
  // Decided on the spelling, not the value: 1.0 and 1e2 are refused although they are whole
  // numbers.
  if (number.find_first_of(".eE") != std::string::npos) return false;
  // strtoll leaves errno unchanged on success, so an old ERANGE would otherwise reject a good
  // number. 9223372036854775807 passes; one more sets ERANGE.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(number.c_str(), &end, 10);
  if (errno == ERANGE) return false;
  if (end != number.c_str() + number.size()) Fail("integer text strtoll does not take: " + number);
  if (out) *out = v;
  return true;
}

bool AllNumbersFit(const Value& root) {
  // A work list replaces recursion. Visiting order is irrelevant, since one number that does not
  // fit settles the answer.
  std::vector<const Value*> todo = {&root};
  while (!todo.empty()) {
    const Value* v = todo.back();
    todo.pop_back();
    if (v->kind == Value::Kind::kNumber && !FloatFits(v->text)) return false;
    for (const Value& item : v->items) todo.push_back(&item);
    for (const auto& member : v->members) todo.push_back(&member.second);
  }
  return true;
}

std::vector<std::string> SplitArgs(std::string_view bytes) {
  std::vector<std::string> args;
  std::string current;
  for (char c : bytes) {
    if (c == '\0' || c == '\n') {
      args.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it must be cleared before reuse.
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  // The result has at least one element, which lets callers use args[0]. Empty input gives one
  // empty argument, "a\n" gives just "a", and "a\n\nb" keeps the empty one in the middle.
  if (!current.empty() || args.empty()) args.push_back(std::move(current));
  return args;
}

}  // namespace corvane::fuzz
