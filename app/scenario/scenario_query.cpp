/*
 * Turns selector text into live objects, components and fields of the running scene, and converts
 * values between those fields and text. A selector is taken apart from its last colon: the text
 * before it is resolved first as an object, and the type after it is then looked up on that
 * object. object(), component() and field() call one another for these nested parts, and read()
 * and write() work on the FieldRef that field() returns. A selector that does not resolve throws
 * LineError. A FieldRef holds a raw component pointer, so it must be used while that component
 * still exists.
 */
#include "app/scenario/scenario_query.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/engine.h"
#include "platform/format.h"
#include "platform/numeric.h"

namespace vel::app {

void lineError(std::string expected, std::string got) {
  throw LineError{std::move(expected), std::move(got)};
}

// Compares addresses and never dereferences p, which is why read() can pass a pointer whose target
// is already gone. The cost is a walk over the objects and their components.
bool inScene(Engine& engine, const void* p) {
  const Scene* scene = engine.scene();
  if (!scene || !p) return false;
  for (const auto& o : scene->objects()) {
    if (o.get() == p) return true;
    for (const auto& c : o->components())
      if (c.get() == p) return true;
  }
  return false;
}

// The absolute bound serves values near zero, where the relative one shrinks to almost nothing.
// For 1000 and 1000.05 the difference 0.05 is over 1e-5 but under 1e-4 * 1000.05, so they are
// equal. A NaN fails both comparisons and equals nothing, itself included.
bool nearlyEqual(double a, double b) {
  double d = std::fabs(a - b);
  return d <= 1e-5 || d <= 1e-4 * std::fmax(std::fabs(a), std::fabs(b));
}

bool parseDouble(std::string_view s, double& out) {
  if (s.empty()) return false;
  std::string copy(s);  // strtod needs a terminated string; from_chars lacks floats on GCC 10-
  char* end = nullptr;
  out = std::strtod(copy.c_str(), &end);
  // The end check refuses trailing text such as "1.5x", and isfinite refuses "inf", "nan" and an
  // overflow such as "1e999". By then out has been overwritten, so callers must not use it after a
  // false return.
  return end == copy.c_str() + copy.size() && std::isfinite(out);
}

bool parseInt(std::string_view s, long long& out) {
  // from_chars takes a minus sign but no plus sign, so a plus is dropped first. The emptiness test
  // below comes after this, which makes a lone "+" fail.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool parseBool(std::string_view s, bool& out) {
  if (s == "true") return out = true, true;
  if (s == "false") return out = false, true;
  return false;
}

namespace {

// Selectors nest through OWNER:Type; a hostile one with thousands of steps must not exhaust
// the stack.
constexpr std::size_t kMaxSelectorSteps = 16;

void checkSteps(std::string_view sel) {
  std::size_t steps = 0;
  // Each colon costs one more nested object() call, so counting them in a flat loop bounds the
  // depth before any recursion starts. 16 colons pass and 17 are refused.
  for (char c : sel) steps += c == ':';
  if (steps > kMaxSelectorSteps)
    lineError("a selector of at most " + decimal(static_cast<std::int64_t>(kMaxSelectorSteps)) +
                  " OWNER: steps",
              decimal(static_cast<std::int64_t>(steps)) + " steps");
}

// Converting a double beyond the float range to float is undefined behaviour, so callers check
// here before they cast. NaN gives false.
bool fitsFloat(double d) {
  return std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

bool isNumeric(const Value& v) {
  return std::holds_alternative<std::int32_t>(v) || std::holds_alternative<float>(v);
}
// Needs a value that isNumeric() accepted; for any other alternative std::get throws. Enum values
// are held as int32 and therefore count as numbers too.
double numberOf(const Value& v) {
  if (auto* i = std::get_if<std::int32_t>(&v)) return *i;
  return static_cast<double>(std::get<float>(v));
}
// The object a reference value points to; `isRef` false when it is no reference.
GameObject* objectOf(const Value& v, bool& isRef) {
  isRef = true;
  if (auto* o = std::get_if<GameObject*>(&v)) return *o;
  // A component reference stands for the object that owns it. A null pointer still leaves isRef
  // true, so callers can tell a null reference from a value of another kind.
  if (auto* c = std::get_if<Component*>(&v)) return *c ? &(*c)->object() : nullptr;
  isRef = false;
  return nullptr;
}

const char* kindName(ValueKind k) {
  switch (k) {
    case ValueKind::Bool:
      return "flag";
    case ValueKind::Int:
      return "int";
    case ValueKind::Float:
      return "float";
    case ValueKind::String:
      return "string";
    case ValueKind::Enum:
      return "enum";
    case ValueKind::Vec3:
      return "vector";
    case ValueKind::Object:
      return "object reference";
    case ValueKind::ComponentRef:
      return "component reference";
  }
  return "value";
}

// Keeps empty pieces: "a//b" gives "a", "" and "b", and an empty string gives one empty piece. The
// path walkers depend on this to report a doubled or trailing slash. The pieces are views into s
// and must not outlive its text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = s.find(sep, start);
    parts.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

std::string str(std::string_view s) {
  return std::string(s);
}

// Splits "name[i]" into the name and the index; `hasIndex` false for a bare name.
void splitIndex(std::string_view s, std::string_view& name, std::size_t& index, bool& hasIndex,
                std::string_view selector) {
  hasIndex = false;
  index = 0;
  name = s;
  std::size_t open = s.find('[');
  if (open == std::string_view::npos) return;
  if (s.back() != ']') lineError("an index written [N]", quote(selector));
  // The count leaves out the name and both brackets: in "pos[12]" open is 3 and the size 7, so 7 -
  // 3 - 2 = 2 characters remain, "12". Empty brackets give empty digits, which parseInt refuses.
  std::string_view digits = s.substr(open + 1, s.size() - open - 2);
  long long i = 0;
  if (!parseInt(digits, i) || i < 0) lineError("an index of 0 or more", quote(selector));
  name = s.substr(0, open);
  index = static_cast<std::size_t>(i);
  hasIndex = true;
}

}  // namespace

std::string plainText(const Value& v) {
  // A new alternative in Value needs its own overload here. An unrelated pointer type would
  // otherwise convert silently to the bool overload and print as "true" or "false".
  struct Visit {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int32_t i) const { return decimal(i); }
    std::string operator()(float f) const { return general(f); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Vec3& p) const {
      return general(p.x) + " " + general(p.y) + " " + general(p.z);
    }
    std::string operator()(GameObject* o) const { return o ? o->path() : "null"; }
    std::string operator()(Component* c) const { return c ? c->object().path() : "null"; }
  };
  return std::visit(Visit{}, v);
}

std::string describe(const Value& v, const FieldInfo* f) {
  if (auto* s = std::get_if<std::string>(&v)) return quote(*s);
  // An enum number without a name falls through to plainText and shows as a decimal. If two names
  // share a number, the first one listed is shown.
  if (f && f->kind == ValueKind::Enum && f->enumNames) {
    if (auto* i = std::get_if<std::int32_t>(&v))
      for (const auto& [name, value] : *f->enumNames)
        if (value == *i) return name;
  }
  return plainText(v);
}

bool SceneQuery::same(const Value& actual, const Value& expected) {
  // Numbers come first because an int may be compared with a float: int 3 equals float 3.0
  // although the variant alternatives differ.
  if (isNumeric(actual) && isNumeric(expected))
    return nearlyEqual(numberOf(actual), numberOf(expected));
  bool refA = false, refE = false;
  GameObject* a = objectOf(actual, refA);
  GameObject* e = objectOf(expected, refE);
  // Two nulls are equal, and a reference never equals a value that is none. A component matches
  // its own object, because objectOf() has reduced both sides to objects.
  if (refA || refE) return refA && refE && a == e;
  // Ensures that expected holds a Vec3 whenever actual does, so the std::get below cannot throw.
  if (actual.index() != expected.index()) return false;
  if (auto* p = std::get_if<Vec3>(&actual)) {
    const Vec3& q = std::get<Vec3>(expected);
    return nearlyEqual(p->x, q.x) && nearlyEqual(p->y, q.y) && nearlyEqual(p->z, q.z);
  }
  return actual == expected;
}

const ClassBinding& SceneQuery::type(std::string_view name) const {
  const ClassBinding* b = engine_.registry().find(name);
  if (!b) lineError("a component type", quote(name));
  return *b;
}

// A bare type name works as a selector only while it is unambiguous. No component and several
// components both fail, and the message tells which by giving the count.
Component& SceneQuery::single(const ClassBinding& type) const {
  Scene* scene = engine_.scene();
  if (!scene) lineError("a loaded scene (load one first)", "none");
  const auto& all = scene->componentsOf(type);
  if (all.size() != 1)
    lineError("one " + type.typeName + " in the scene",
              all.empty() ? std::string("none") : decimal(static_cast<std::int64_t>(all.size())));
  return *all.front();
}

Component& SceneQuery::onObject(GameObject& o, const ClassBinding& type,
                                std::string_view owner) const {
  Component* c = o.get(type.typeName);
  if (!c) lineError("a " + type.typeName + " on " + str(owner), "none");
  return *c;
}

GameObject* SceneQuery::walkPath(std::string_view path) const {
  Scene* scene = engine_.scene();
  if (!scene) lineError("a loaded scene (load one first)", "none");
  // The path must begin with '/', as object() has checked; dropping it avoids an empty first
  // piece. "/A/B" becomes "A" and "B", while "/" alone leaves one empty piece and fails in the
  // loop.
  auto parts = split(path.substr(1), '/');
  GameObject* at = nullptr;
  std::string walked;
  for (std::string_view name : parts) {
    if (name.empty()) lineError("an object path /Name/Child/...", quote(path));
    const std::vector<GameObject*>& list = at ? at->children() : scene->roots;
    GameObject* next = nullptr;
    // Names go before indices, so a child named "2" wins over the child at index 2. Among siblings
    // of the same name the first that is not destroyed is taken.
    for (GameObject* o : list)
      if (o && !o->destroyed() && o->name() == name) {
        next = o;
        break;
      }
    long long i = 0;
    if (!next && parseInt(name, i) && i >= 0 && static_cast<std::size_t>(i) < list.size())
      next = list[static_cast<std::size_t>(i)];
    if (!next)
      lineError("an object at " + walked + "/" + str(name),
                at ? "no child " + quote(name) + " of " + walked : "no root object " + quote(name));
    walked += "/" + str(name);
    at = next;
  }
  // Not null: split() returns at least one piece, and each turn of the loop either sets this
  // pointer to an object or throws. object() dereferences it without a test.
  return at;
}

GameObject& SceneQuery::childPath(GameObject& from, std::string_view indices,
                                  std::string_view selector) const {
  GameObject* at = &from;
  // Steps here are indices only, never names. "2/0" takes child 2 of the starting object and then
  // child 0 of that one.
  for (std::string_view step : split(indices, '/')) {
    long long i = 0;
    if (!parseInt(step, i) || i < 0) lineError("a child index in " + str(selector), quote(step));
    GameObject* next = at->child(static_cast<std::size_t>(i));
    if (!next)
      lineError("child " + decimal(i) + " of " + at->path(),
                decimal(static_cast<std::int64_t>(at->childCount())) + " children");
    at = next;
  }
  return *at;
}

GameObject& SceneQuery::object(std::string_view sel) const {
  if (sel.empty()) lineError("an object", "nothing");
  checkSteps(sel);
  // For "/A/B:Door.target/1" the owner is "/A/B", rest is "Door.target/1" and head is
  // "Door.target". Splitting at the last colon leaves all earlier steps to the recursive call on
  // the owner.
  std::size_t colon = sel.rfind(':');
  if (colon == std::string_view::npos && sel.front() == '/') return *walkPath(sel);

  std::string_view owner =
      colon == std::string_view::npos ? std::string_view{} : sel.substr(0, colon);
  std::string_view rest = colon == std::string_view::npos ? sel : sel.substr(colon + 1);
  std::size_t slash = rest.find('/');
  std::string_view head = rest.substr(0, slash);
  std::size_t dot = head.find('.');
  const ClassBinding& b = type(head.substr(0, dot));
  // The recursion ends because the owner has at least one colon fewer than sel.
  Component& c = owner.empty() ? single(b) : onObject(object(owner), b, owner);

  GameObject* o = &c.object();
  // In "Door.target/1" both sel and rest have 13 characters and the slash is at 11, so 13 - (13 -
  // 11) = 11 characters stay: "Door.target". field() then resolves the component again from that
  // text.
  if (dot != std::string_view::npos) {
    // The selector up to the child indices names the reference field.
    std::string_view fieldSel =
        slash == std::string_view::npos ? sel : sel.substr(0, sel.size() - (rest.size() - slash));
    FieldRef ref = field(fieldSel);
    Value v = read(ref);
    bool isRef = false;
    o = objectOf(v, isRef);
    if (!isRef)
      lineError("an object or component reference at " + str(fieldSel),
                std::string("a ") + kindName(kind(ref)) + " field");
    // read() has already turned a reference to a removed object into null, so such a reference
    // ends here too instead of being followed.
    if (!o) lineError("an object at " + str(fieldSel), "null");
  }
  if (slash != std::string_view::npos) o = &childPath(*o, rest.substr(slash + 1), sel);
  return *o;
}

Component& SceneQuery::component(std::string_view sel) const {
  if (sel.empty()) lineError("a component", "nothing");
  checkSteps(sel);
  std::size_t colon = sel.rfind(':');
  std::string_view typeName = colon == std::string_view::npos ? sel : sel.substr(colon + 1);
  // Only the part after the last colon must be a plain type name. The owner before it may hold
  // paths, fields and indices, since object() resolves it.
  if (typeName.find_first_of("./[") != std::string_view::npos)
    lineError("a component Type or OBJECT:Type", quote(sel));
  const ClassBinding& b = type(typeName);
  if (colon == std::string_view::npos) return single(b);
  std::string_view owner = sel.substr(0, colon);
  return onObject(object(owner), b, owner);
}

FieldRef SceneQuery::field(std::string_view sel) const {
  checkSteps(sel);
  std::size_t colon = sel.rfind(':');
  std::size_t start = colon == std::string_view::npos ? 0 : colon + 1;
  // The search starts after the last colon because the owner can have dots of its own. In
  // "Door.target:Lamp.level" the colon is at 11 and the dot found is at 16, so component()
  // receives "Door.target:Lamp".
  std::size_t dot = sel.find('.', start);
  // A missing slash gives npos, the largest value, which is never below dot. A slash before the
  // dot means a child path where a component belongs.
  if (dot == std::string_view::npos || sel.find('/', start) < dot)
    lineError("a field COMPONENT.FIELD", quote(sel));
  FieldRef ref;
  ref.selector = str(sel);
  ref.component = &component(sel.substr(0, dot));
  const ClassBinding& b = ref.component->classBinding();

  std::string_view name;
  bool hasIndex = false;
  splitIndex(sel.substr(dot + 1), name, ref.index, hasIndex, sel);
  // A bound field that is really called "enabled" takes precedence. Otherwise ref.field stays
  // null, and kind(), read() and write() take that as the component's own enabled flag.
  if (name == "enabled" && !b.field(name)) {
    if (hasIndex) lineError("no index on " + str(sel.substr(0, sel.find('['))), quote(sel));
    return ref;
  }
  ref.field = b.field(name);
  if (!ref.field) lineError("a field of " + b.typeName, quote(name));
  if (ref.field->isArray) {
    if (!hasIndex) lineError("an element [N] of the array " + str(sel), "no index");
    // The size comes from the live component, so the check holds for this moment only; a FieldRef
    // kept while the array shrinks is no longer covered. A size of 3 allows 0 to 2, and an empty
    // array refuses every index.
    std::size_t n = fieldSize(*ref.component, *ref.field);
    if (ref.index >= n)
      lineError("an index below " + decimal(static_cast<std::int64_t>(n)) + " into " +
                    str(sel.substr(0, sel.find('['))),
                decimal(static_cast<std::int64_t>(ref.index)));
  } else if (hasIndex) {
    lineError("no index on " + str(sel.substr(0, sel.find('['))) + " (not an array)", quote(sel));
  }
  return ref;
}

ValueKind SceneQuery::kind(const FieldRef& ref) const {
  return ref.field ? ref.field->kind : ValueKind::Bool;
}

Value SceneQuery::read(const FieldRef& ref) const {
  if (!ref.field) return ref.component->enabled();
  Value out;
  if (!readField(*ref.component, *ref.field, ref.index, out))
    lineError("a readable field at " + ref.selector, "a read failure");
  // Both lines change the pointer inside out itself, so callers receive null rather than a
  // dangling pointer. The inScene() test must come before anything that dereferences it.
  if (auto* o = std::get_if<GameObject*>(&out); o && *o && !inScene(engine_, *o)) *o = nullptr;
  if (auto* k = std::get_if<Component*>(&out); k && *k && !inScene(engine_, *k)) *k = nullptr;
  return out;
}

void SceneQuery::write(const FieldRef& ref, const Value& v) const {
  if (!ref.field) {
    // std::get throws if v is not a bool. parseValue() meets this, since kind() reports Bool for a
    // null field.
    ref.component->setEnabled(std::get<bool>(v));
    return;
  }
  Value stored = v;
  // fromText() yields a GameObject pointer for component references as well, so the choice of
  // component is made here. Components are tried in list order, and the first write that succeeds
  // ends the search.
  if (ref.field->kind == ValueKind::ComponentRef) {
    // The value names an object: store the first of its components the field accepts.
    if (auto* o = std::get_if<GameObject*>(&v); o && *o) {
      for (const auto& c : (*o)->components())
        if (writeField(*ref.component, *ref.field, ref.index, Value{c.get()})) return;
      lineError("an object with a component " + ref.selector + " can hold",
                (*o)->path() + " with none");
    }
    // Only a null object gets this far, as the branch above returns or throws. It is retyped
    // because the field holds a Component pointer, a different alternative of Value.
    if (std::holds_alternative<GameObject*>(v)) stored = static_cast<Component*>(nullptr);
  }
  if (!writeField(*ref.component, *ref.field, ref.index, stored))
    lineError(std::string("a ") + kindName(kind(ref)) + " for " + ref.selector,
              describe(v, ref.field));
}

Value SceneQuery::fromText(ValueKind kind, const FieldInfo* f, const std::string& text,
                           const std::string& what) const {
  switch (kind) {
    case ValueKind::Bool: {
      bool b = false;
      if (!parseBool(text, b)) lineError("true or false for " + what, quote(text));
      return b;
    }
    // Names are tried before numbers. An integer is accepted through the fallthrough without being
    // compared with the named values.
    case ValueKind::Enum:
      if (f && f->enumNames)
        for (const auto& [name, value] : *f->enumNames)
          if (name == text) return value;
      [[fallthrough]];
    case ValueKind::Int: {
      long long i = 0;
      // Parsing into long long lets the int32 limits be tested before narrowing: 3000000000
      // parses, but exceeds 2147483647 and is not returned as i.
      if (!parseInt(text, i) || i < std::numeric_limits<std::int32_t>::min() ||
          i > std::numeric_limits<std::int32_t>::max()) {
        double d = 0;  // "3.0" is an integer too
        if (parseDouble(text, d) && isWhole<std::int32_t>(d))
          return saturatingCast<std::int32_t>(d);
        lineError(std::string(kind == ValueKind::Enum ? "an enum name or integer" : "an integer") +
                      " for " + what,
                  quote(text));
      }
      return static_cast<std::int32_t>(i);
    }
    case ValueKind::Float: {
      double d = 0;
      if (!parseDouble(text, d) || !fitsFloat(d))
        lineError("a number within the float range for " + what, quote(text));
      return static_cast<float>(d);
    }
    case ValueKind::String:
      return text;
    case ValueKind::Vec3: {
      std::vector<double> xyz;
      std::string word;
      // Runs one step past the end, where a space stands in for the missing character, so the last
      // word is stored by the same branch as the others. In "1, 2 3" the comma stores 1, the space
      // after it finds an empty word and does nothing, and 3 is stored at i = 6.
      for (std::size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if (c == ' ' || c == ',' || c == '\t') {
          double d = 0;
          if (!word.empty() && parseDouble(word, d) && fitsFloat(d))
            xyz.push_back(d);
          else if (!word.empty())
            lineError("three numbers X Y Z for " + what, quote(text));
          word.clear();
        } else {
          word += c;
        }
      }
      if (xyz.size() != 3) lineError("three numbers X Y Z for " + what, quote(text));
      return Vec3{static_cast<float>(xyz[0]), static_cast<float>(xyz[1]),
                  static_cast<float>(xyz[2])};
    }
    case ValueKind::Object:
    case ValueKind::ComponentRef:
      if (text == "null") return static_cast<GameObject*>(nullptr);
      // A selector that finds nothing throws inside object(), so null comes only from the literal
      // word above.
      return &object(text);
  }
  return text;
}

Value SceneQuery::parseValueAs(ValueKind kind, const FieldInfo* f, const std::vector<Token>& words,
                               const std::string& what) const {
  // A lone "=" is ordinary text, because a reference needs at least one character after the sign.
  if (words.size() == 1 && !words[0].quoted && words[0].text.size() > 1 &&
      words[0].text.front() == '=') {
    Value other = read(field(std::string_view(words[0].text).substr(1)));
    bool isRef = false;
    GameObject* o = objectOf(other, isRef);
    // Passes the pointer itself, not its path: siblings can share a name, and walking the path
    // again could end at the first of them.
    if ((kind == ValueKind::Object || kind == ValueKind::ComponentRef) && isRef) return o;
    if (kind == ValueKind::Float && isNumeric(other)) return static_cast<float>(numberOf(other));
    // Other pairings go through text and are parsed anew, so a float goes into an int field only
    // if its text reads as a whole number.
    return fromText(kind, f, plainText(other), what);
  }
  // Three separate words are joined for the vector parser. A single quoted word such as "1 2 3"
  // reaches the same parser through the last line.
  if (kind == ValueKind::Vec3 && words.size() == 3)
    return fromText(kind, f,
                    substitute(words[0]) + " " + substitute(words[1]) + " " + substitute(words[2]),
                    what);
  if (words.size() != 1)
    lineError(std::string("one value (") + kindName(kind) + ") for " + what,
              decimal(static_cast<std::int64_t>(words.size())) + " words");
  return fromText(kind, f, substitute(words[0]), what);
}

Value SceneQuery::parseValue(const FieldRef& ref, const std::vector<Token>& words) const {
  return parseValueAs(kind(ref), ref.field, words, ref.selector);
}

std::string SceneQuery::substitute(const Token& word) const {
  if (!word.quoted) return word.text;
  const std::string& s = word.text;
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t at = s.find("${", i);
    if (at == std::string::npos) {
      out.append(s, i, std::string::npos);
      break;
    }
    out.append(s, i, at - i);
    std::size_t close = s.find('}', at + 2);
    if (close == std::string::npos) lineError("a closing } after ${", quote(s));
    // In "a${Door.level}b" at is 1 and close is 13, so 13 - 1 - 2 = 10 characters name the field.
    // The inserted text is not scanned again, since i moves on in s, so a field value containing
    // "${" stays as it is.
    out += plainText(read(field(std::string_view(s).substr(at + 2, close - at - 2))));
    i = close + 1;
  }
  return out;
}

}  // namespace vel::app
