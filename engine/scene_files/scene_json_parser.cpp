// Scene JSON: the parser that builds the tree (scene_json.h) with its own stack, so that no
// input can exhaust the program's, and the bounded read of a whole file before it.

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "engine/files/data_files.h"
#include "engine/scene_files/scene_json.h"
#include "platform/utf8.h"

namespace vel::scene_files {

namespace {

// Byte classes, so that the loops over blanks and plain string bytes test one table entry per
// byte.
enum : std::uint8_t { kBlank = 1, kPlain = 2 };
// Built at compile time, one entry per byte value. The quote, the backslash and the control bytes
// below 0x20 are not plain, so a loop over plain bytes stops where string() has something to
// decide. A space carries both bits (3), and bytes from 0x80 up are plain.
constexpr auto kByteClass = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t c = 0x20; c < table.size(); ++c) table[c] = kPlain;
  table['"'] = table['\\'] = 0;
  for (const unsigned char c : {' ', '\n', '\r', '\t'})
    table[c] = static_cast<std::uint8_t>(table[c] | kBlank);
  return table;
}();
bool is(char c, std::uint8_t what) {
  // The cast matters where char is signed: byte 0xC3 would otherwise become -61 and index before
  // the table.
  return (kByteClass[static_cast<unsigned char>(c)] & what) != 0;
}

// A JSON parser with its own stack, so that no input can exhaust the program's. Finished values
// wait on one stack; a closing bracket moves its container's entries into the arena in one
// block, so the tree is contiguous and built in time linear in the input.
class Parser {
 public:
  // `inPlace`: the text lives as long as the arena, and plain strings may point into it.
  Parser(std::string_view text, std::size_t maxDepth, JsonArena& arena, bool inPlace)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        maxDepth_(maxDepth),
        arena_(arena),
        inPlace_(inPlace) {
    // The stacks hold the entries of the open containers only: a scene file's fit in these.
    values_.reserve(256);
    keys_.reserve(128);
    open_.reserve(16);
  }

  const Json* run(std::string& why);

 private:
  // Marks where a container's entries begin on values_ and keys_. In [1,[2,3]] the outer mark is 0
  // and the inner one 1, so closing the inner array takes the values 2 and 3 and leaves the 1
  // below them alone.
  struct Open {
    bool object;
    std::size_t firstValue, firstKey;
  };

  // Returns false every time, so a caller can write return fail(...). The position is counted from
  // the start of the text only here, which spares the parse from tracking lines; at must lie
  // between begin_ and end_.
  bool fail(const char* at, std::string what) {
    std::size_t line = 0, column = 0;
    lineColumn({begin_, static_cast<std::size_t>(end_ - begin_)},
               static_cast<std::size_t>(at - begin_), line, column);
    why_ = "JSON syntax error at line " + std::to_string(line) + ", column " +
           std::to_string(column) + ": " + std::move(what);
    return false;
  }
  void skipSpace() {
    while (p_ < end_ && is(*p_, kBlank)) ++p_;
  }
  std::string found() const {
    if (p_ >= end_) return "the end of the file";
    const unsigned char c = static_cast<unsigned char>(*p_);
    if (c < 0x20 || c >= 0x7f) return "a byte " + std::to_string(c);
    return std::string("'") + *p_ + "'";
  }
  bool value();
  bool string(std::string_view& out);
  bool number();
  bool literal(std::string_view word, Json j);
  bool open(bool object);
  bool close();
  bool uniqueKeys(const std::string_view* keys, std::size_t n);

  const char* begin_;
  const char* p_;
  const char* end_;
  std::size_t maxDepth_;
  JsonArena& arena_;
  bool inPlace_;
  std::vector<Json> values_;
  std::vector<std::string_view> keys_;
  std::vector<Open> open_;
  std::vector<std::string_view> sorted_;
  std::string scratch_;
  std::string why_;
};

}  // namespace

// Makes the tree's values; a friend of Json.
class JsonBuilder {
 public:
  static Json boolean(bool v) {
    Json j;
    j.type_ = Json::Type::Bool;
    j.b_ = v;
    return j;
  }
  static Json text(std::string_view stored) {
    Json j;
    j.type_ = Json::Type::String;
    j.s_ = stored.data();
    j.count_ = static_cast<std::uint32_t>(stored.size());
    return j;
  }
  static Json integer(std::int64_t v) {
    Json j;
    j.type_ = Json::Type::Int;
    j.i_ = v;
    return j;
  }
  static Json unsignedInteger(std::uint64_t v) {
    Json j;
    j.type_ = Json::Type::Uint;
    j.u_ = v;
    return j;
  }
  static Json number(double v) {
    Json j;
    j.type_ = Json::Type::Float;
    j.d_ = v;
    return j;
  }
  static Json container(bool object, std::uint32_t n, const Json* items,
                        const std::string_view* keys) {
    Json j;
    j.type_ = object ? Json::Type::Object : Json::Type::Array;
    j.count_ = n;
    j.items_ = items;
    j.keys_ = keys;
    return j;
  }
};

namespace {

const Json* Parser::run(std::string& why) {
  // A byte-order mark is not JSON, but editors write one.
  if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
  // A scalar root leaves open_ empty and skips the loop. Otherwise the loop runs until close() has
  // popped the outermost frame, which leaves the finished tree as the one entry on values_.
  bool ok = value();
  // Each pass finishes one value, then takes the separator or the closing bracket after it.
  while (ok && !open_.empty()) {
    skipSpace();
    const bool object = open_.back().object;
    if (p_ < end_ && *p_ == ',') {
      ++p_;
      if (object) {
        skipSpace();
        std::string_view key;
        if (p_ >= end_ || *p_ != '"') {
          ok = fail(p_, "expected a key string, found " + found());
          break;
        }
        if (!(ok = string(key))) break;
        // The key goes on its stack before its value is parsed, so when the object closes both
        // stacks hold the same number of its entries, in the same order.
        keys_.push_back(key);
        skipSpace();
        if (p_ >= end_ || *p_ != ':') {
          ok = fail(p_, "expected ':' after a key, found " + found());
          break;
        }
        ++p_;
      }
      // A comma commits to another entry: in [1,] value() meets the bracket and fails, so trailing
      // commas are refused.
      ok = value();
    } else if (p_ < end_ && *p_ == (object ? '}' : ']')) {
      ++p_;
      ok = close();
    } else {
      ok =
          fail(p_, std::string("expected ',' or '") + (object ? '}' : ']') + "', found " + found());
    }
  }
  if (ok) {
    skipSpace();
    if (p_ != end_) ok = fail(p_, "expected the end of the file, found " + found());
  }
  if (!ok) {
    why = why_;
    return nullptr;
  }
  Json* root = arena_.values(1);
  *root = values_.front();
  return root;
}

// One value; a container is opened and its first entry started, the loop in run() does the
// rest.
bool Parser::value() {
  // Goes down through first entries by looping, not by recursion. For [[5 it opens two frames,
  // pushes 5 and returns, leaving both frames for run() to close. Every return of true leaves a
  // finished value on top of values_.
  for (;;) {
    skipSpace();
    if (p_ >= end_) return fail(p_, "expected a value, found the end of the file");
    switch (*p_) {
      case '{':
      case '[': {
        const bool object = *p_ == '{';
        if (!open(object)) return false;
        ++p_;
        skipSpace();
        // An empty container has to be closed here, since run() takes a closing bracket only after
        // a finished value.
        if (p_ < end_ && *p_ == (object ? '}' : ']')) {
          ++p_;
          return close();
        }
        if (object) {
          std::string_view key;
          if (p_ >= end_ || *p_ != '"') return fail(p_, "expected a key string, found " + found());
          if (!string(key)) return false;
          keys_.push_back(key);
          skipSpace();
          if (p_ >= end_ || *p_ != ':')
            return fail(p_, "expected ':' after a key, found " + found());
          ++p_;
        }
        continue;  // the first entry
      }
      case '"': {
        std::string_view s;
        if (!string(s)) return false;
        values_.push_back(JsonBuilder::text(s));
        return true;
      }
      case 't':
        return literal("true", JsonBuilder::boolean(true));
      case 'f':
        return literal("false", JsonBuilder::boolean(false));
      case 'n':
        return literal("null", Json{});
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return number();
        return fail(p_, "expected a value, found " + found());
    }
  }
}

bool Parser::literal(std::string_view word, Json j) {
  // The length is tested first so that the view does not reach past end_. Only the word itself is
  // consumed: for truex the x is left, and run() refuses it as a missing separator or as text
  // after the root.
  if (static_cast<std::size_t>(end_ - p_) < word.size() ||
      std::string_view(p_, word.size()) != word)
    return fail(p_, "expected a value, found " + found());
  p_ += word.size();
  values_.push_back(j);
  return true;
}

// The caller must make sure that four bytes are readable. Each digit shifts the earlier ones up by
// four bits, so 00e9 gives 0xE9 (233). After a failure out holds a partial value that must not be
// used.
bool hex4(const char* p, std::uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = p[i];
    out <<= 4;
    if (c >= '0' && c <= '9')
      out |= static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      out |= static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      out |= static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return false;
  }
  return true;
}

// A string at p_ (on its opening quote), stored in the arena.
bool Parser::string(std::string_view& out) {
  const char* start = ++p_;
  // Plain strings, the usual case, are copied in one go.
  while (p_ < end_ && is(*p_, kPlain)) ++p_;
  if (p_ < end_ && *p_ == '"') {
    const std::string_view plain(start, static_cast<std::size_t>(p_ - start));
    // In place, the view points straight into the text between the quotes and costs no copy.
    // Otherwise the arena gets its own copy, as the caller's text may be gone before the tree is.
    out = inPlace_ ? plain : arena_.copy(plain);
    ++p_;
    return true;
  }
  scratch_.assign(start, static_cast<std::size_t>(p_ - start));
  while (p_ < end_ && *p_ != '"') {
    const char c = *p_;
    if (static_cast<unsigned char>(c) < 0x20)
      return fail(p_, "a control character in a string must be escaped");
    if (c != '\\') {
      scratch_ += c;
      ++p_;
      continue;
    }
    if (end_ - p_ < 2) break;
    const char e = p_[1];
    p_ += 2;
    switch (e) {
      case '"':
      case '\\':
      case '/':
        scratch_ += e;
        break;
      case 'b':
        scratch_ += '\b';
        break;
      case 'f':
        scratch_ += '\f';
        break;
      case 'n':
        scratch_ += '\n';
        break;
      case 'r':
        scratch_ += '\r';
        break;
      case 't':
        scratch_ += '\t';
        break;
      case 'u': {
        std::uint32_t cp = 0, low = 0;
        if (end_ - p_ < 4 || !hex4(p_, cp)) return fail(p_ - 2, "a bad \\u escape");
        p_ += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (end_ - p_ < 6 || p_[0] != '\\' || p_[1] != 'u' || !hex4(p_ + 2, low) ||
              low < 0xDC00 || low > 0xDFFF)
            return fail(p_ - 6, "a \\u escape of half a surrogate pair");
          p_ += 6;
          // A pair carries 20 bits, ten in each half, above an offset of 0x10000. For D83D and
          // DE00 the halves give 0x3D and 0x200, so cp is 0x10000 + 0xF400 + 0x200 = 0x1F600. A
          // half on its own is refused, as it has no valid UTF-8 form.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          return fail(p_ - 6, "a \\u escape of half a surrogate pair");
        }
        utf8::append(scratch_, cp);
        break;
      }
      default:
        return fail(p_ - 2, "a bad escape in a string");
    }
  }
  if (p_ >= end_) return fail(start - 1, "a string with no closing quote");
  ++p_;
  // Decoded text differs from the source bytes, so it is copied even when parsing in place;
  // scratch_ is overwritten by the next such string.
  out = arena_.copy(scratch_);
  return true;
}

bool Parser::number() {
  const char* start = p_;
  auto digits = [&] {
    const char* d = p_;
    while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ > d;
  };
  if (*p_ == '-') ++p_;
  // After a leading zero no further digit is taken, so 01 yields 0 and run() then refuses the 1.
  // value() calls this method only on a minus or a digit, so the first read of *p_ is in range.
  if (p_ < end_ && *p_ == '0') {
    ++p_;
  } else if (!digits()) {
    return fail(start, "a bad number");
  }
  bool integral = true;
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    integral = false;
    if (!digits()) return fail(start, "a bad number");
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    integral = false;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (!digits()) return fail(start, "a bad number");
  }
  // The grammar is already checked, so from_chars can fail here only on range. 9223372036854775807
  // becomes an Int, 9223372036854775808 a Uint, and 18446744073709551616 falls through to a Float.
  // A fraction or an exponent leads straight to a Float, so 1.0 and 1e3 are not integers.
  if (integral) {
    std::int64_t i = 0;
    if (std::from_chars(start, p_, i).ec == std::errc()) {
      values_.push_back(JsonBuilder::integer(i));
      return true;
    }
    std::uint64_t u = 0;
    if (*start != '-' && std::from_chars(start, p_, u).ec == std::errc()) {
      values_.push_back(JsonBuilder::unsignedInteger(u));
      return true;
    }
  }
  double d = 0;
  if (std::from_chars(start, p_, d).ec != std::errc()) {
    // Out of range: strtod gives the infinity or the zero that the value checks then refuse
    // or take. It needs a terminated copy; the grammar above leaves it nothing locale-dependent.
    scratch_.assign(start, static_cast<std::size_t>(p_ - start));
    d = std::strtod(scratch_.c_str(), nullptr);
  }
  values_.push_back(JsonBuilder::number(d));
  return true;
}

bool Parser::open(bool object) {
  // With a limit of 2, [[ is accepted and a third bracket fails. The message is put together here
  // because fail() would call it a syntax error. value() has not yet moved past the bracket, so
  // the position is the bracket's own.
  if (open_.size() >= maxDepth_) {
    std::size_t line = 0, column = 0;
    lineColumn({begin_, static_cast<std::size_t>(end_ - begin_)},
               static_cast<std::size_t>(p_ - begin_), line, column);
    why_ = "JSON nested deeper than " + std::to_string(maxDepth_) + " levels (the limit) at line " +
           std::to_string(line) + ", column " + std::to_string(column);
    return false;
  }
  open_.push_back({object, values_.size(), keys_.size()});
  return true;
}

bool Parser::close() {
  const Open o = open_.back();
  open_.pop_back();
  // Inner containers have already been folded into one value each, so what lies above the mark is
  // exactly this container's direct entries. They are copied before values_ is cut back, and the
  // container then takes their place as a single value for its parent.
  const std::size_t n = values_.size() - o.firstValue;
  Json* items = arena_.values(n);
  std::uninitialized_copy(values_.begin() + static_cast<std::ptrdiff_t>(o.firstValue),
                          values_.end(), items);
  values_.resize(o.firstValue);
  std::string_view* keys = nullptr;
  if (o.object) {
    keys = arena_.keys(n);
    std::uninitialized_copy(keys_.begin() + static_cast<std::ptrdiff_t>(o.firstKey), keys_.end(),
                            keys);
    keys_.resize(o.firstKey);
    if (!uniqueKeys(keys, n)) return false;
  }
  values_.push_back(JsonBuilder::container(o.object, static_cast<std::uint32_t>(n), items, keys));
  return true;
}

// Sorting a copy keeps the check at n log n however many keys an object has.
bool Parser::uniqueKeys(const std::string_view* keys, std::size_t n) {
  if (n < 2) return true;
  // Up to 8 keys take at most 28 comparisons and need no copy. The closing brace is consumed
  // before close() is called, so p_ - 1 puts the error on that brace.
  if (n <= 8) {
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t k = i + 1; k < n; ++k)
        if (keys[i] == keys[k])
          return fail(p_ - 1, "the key " + inQuotes(keys[i]) + " twice in an object");
    return true;
  }
  sorted_.assign(keys, keys + n);
  std::sort(sorted_.begin(), sorted_.end());
  auto dup = std::adjacent_find(sorted_.begin(), sorted_.end());
  if (dup == sorted_.end()) return true;
  return fail(p_ - 1, "the key " + inQuotes(*dup) + " twice in an object");
}

}  // namespace

const Json* parseJson(std::string_view text, std::size_t maxDepth, JsonArena& arena,
                      std::string& why) {
  Parser parser(text, maxDepth, arena, false);
  return parser.run(why);
}

const Json* parseJson(std::string&& text, std::size_t maxDepth, JsonArena& arena,
                      std::string& why) {
  // The arena must own the text before parsing starts, since plain strings in the tree will point
  // into it.
  Parser parser(arena.keep(std::move(text)), maxDepth, arena, true);
  return parser.run(why);
}

const Json* readJsonFile(const std::filesystem::path& file, JsonArena& arena, std::string& why,
                         std::size_t maxBytes, std::size_t maxDepth) {
  std::string text;
  if (files::readFile(file, maxBytes, text, why) != files::Read::ok) return nullptr;
  return parseJson(std::move(text), maxDepth, arena, why);
}

void lineColumn(std::string_view text, std::size_t offset, std::size_t& line, std::size_t& column) {
  if (offset > text.size()) offset = text.size();
  line = 1;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  column = offset - lineStart + 1;
}

}  // namespace vel::scene_files
