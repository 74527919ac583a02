/*
 * Turns the words of a scenario line into the ScenarioFileRun handler that runs it.
 * ScenarioFileRun::execute passes one line's tokens to findCommand, which compares them with the
 * words of each row's name and returns the longest name whose argument count fits. When no row
 * fits, the same table supplies the expected text of the error, which lineError throws and
 * ScenarioFileRun::run reports. The table is built on first use and then shared, so the references
 * handed out stay valid until the program ends.
 */
#include "app/scenario/scenario_commands.h"

#include <algorithm>

#include "app/scenario/scenario_file_run.h"
#include "app/scenario/scenario_query.h"

namespace vel::app {

namespace {

using A = ArgCounts;
using R = ScenarioFileRun;

// The words are views into `name`, so they live no longer than its characters do. The table's
// names are string literals, so for them that is no limit.
std::vector<std::string_view> wordsOf(std::string_view name) {
  std::vector<std::string_view> words;
  while (!name.empty()) {
    const std::size_t space = name.find(' ');
    // Without a space left, `space` is npos and substr takes the whole rest; the next line then
    // empties `name` to end the loop.
    words.push_back(name.substr(0, space));
    name = space == std::string_view::npos ? std::string_view{} : name.substr(space + 1);
  }
  return words;
}

// How many of `name`'s words the line starts with, as unquoted words.
std::size_t matched(const std::vector<std::string_view>& name, const std::vector<Token>& line) {
  // A quoted word ends the count, so quoting an argument keeps it from being read as part of a
  // command's name.
  std::size_t n = 0;
  while (n < name.size() && n < line.size() && !line[n].quoted && line[n].text == name[n]) ++n;
  return n;
}

// Joins with commas but puts `lastJoin` before the last item: {"banner", "count"} with " or "
// gives "banner or count". A single item gets no join, an empty list gives "".
std::string listed(const std::vector<std::string_view>& items, const char* lastJoin) {
  std::string s;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) s += i + 1 == items.size() ? lastJoin : ", ";
    s += items[i];
  }
  return s;
}

}  // namespace

// Being a friend of ScenarioFileRun lets this function take pointers to its private handlers. Row
// order decides the order of words in error texts but not which command wins, since findCommand
// goes by name length. An argument count excludes the name's own words, while the handler gets the
// whole line: its first argument is w[1] after "seed" but w[2] after "clock set". "touch" and
// "leave" share a handler, which can still tell them apart by w[0].
const std::vector<ScenarioCommand>& scenarioCommands() {
  static const std::vector<ScenarioCommand> table = {
      // Set-up
      {"profile set", A::exactly(3), "profile set KEY int|float|string VALUE", false,
       &R::profileSet},
      {"profile delete", A::exactly(1), "profile delete KEY", false, &R::profileDelete},
      {"seed", A::exactly(1), "seed N", false, &R::seed},
      {"dt", A::exactly(1), "dt SECONDS", false, &R::step},
      {"clock set", A::exactly(1), "clock set YYYY-MM-DDTHH:MM:SS", false, &R::clockSet},
      {"clock advance", A::exactly(1), "clock advance SECONDS", false, &R::clockAdvance},
      {"ads ready", A::exactly(2), "ads ready interstitial|rewarded|appopen true|false", false,
       &R::adsReady},
      {"ads outcome", A::exactly(1), "ads outcome watched|closed", false, &R::adsOutcome},
      {"mark", A::exactly(0), "mark", false, &R::markLine},
      {"scenes", A::exactly(1), "scenes \"DIR\"", false, &R::scenes},
      // Scenes and time
      {"load", A::exactly(1), "load \"SCENE\"", false, &R::load},
      {"run", A::exactly(1), "run SECONDS", false, &R::runSeconds},
      {"frames", A::exactly(1), "frames N", false, &R::frames},
      // Actions
      {"call", A::between(2, 3), "call COMPONENT OP [ARG]", true, &R::call},
      {"set", A::between(2, 4), "set COMPONENT.FIELD VALUE", true, &R::set},
      {"press", A::exactly(1), "press OBJECT", true, &R::press},
      {"type", A::exactly(2), "type OBJECT \"TEXT\"", true, &R::type},
      {"touch", A::exactly(2), "touch OBJECT OTHER", true, &R::touch},
      {"leave", A::exactly(2), "leave OBJECT OTHER", true, &R::touch},
      {"axis", A::exactly(2), "axis NAME VALUE", false, &R::axis},
      {"key", A::exactly(2), "key NAME down|up", false, &R::key},
      {"activate", A::exactly(2), "activate OBJECT true|false", true, &R::activate},
      {"enable", A::exactly(2), "enable COMPONENT true|false", true, &R::enable},
      {"spawn", A::either(2, 5), "spawn /NAME \"TAG\" [X Y Z]", true, &R::spawn},
      {"place", A::exactly(4), "place OBJECT X Y Z", true, &R::place},
      // Checks of the scene
      {"expect active", A::exactly(2), "expect active OBJECT true|false", true, &R::expectActive},
      {"expect visible", A::exactly(2), "expect visible OBJECT true|false", true,
       &R::expectVisible},
      {"expect enabled", A::exactly(2), "expect enabled COMPONENT true|false", true,
       &R::expectEnabled},
      {"expect text", A::exactly(2), "expect text OBJECT \"S\"", true, &R::expectText},
      {"expect fill", A::exactly(2), "expect fill OBJECT NUMBER", true, &R::expectFill},
      {"expect interactable", A::exactly(2), "expect interactable OBJECT true|false", true,
       &R::expectInteractable},
      {"expect field", A::between(2, 4), "expect field COMPONENT.FIELD VALUE", true,
       &R::expectField},
      {"expect children", A::exactly(2), "expect children OBJECT N", true, &R::expectChildren},
      {"expect position", A::either(2, 4), "expect position OBJECT X Y Z", true,
       &R::expectPosition},
      {"expect flag", A::exactly(3), "expect flag OBJECT NAME true|false", true, &R::expectFlag},
      {"expect sound", A::exactly(2), "expect sound OBJECT playing|stopped|paused", true,
       &R::expectSound},
      // Checks of what was recorded
      {"expect profile", A::exactly(2), "expect profile KEY VALUE|absent", false,
       &R::expectProfile},
      {"expect scene", A::exactly(1), "expect scene \"NAME\"", false, &R::expectScene},
      {"expect timescale", A::exactly(1), "expect timescale NUMBER", false, &R::expectTimescale},
      {"expect pending", A::exactly(3), "expect pending COMPONENT OP N", true, &R::expectPending},
      {"expect log count", A::exactly(2), "expect log count \"LINE\" N", false, &R::expectLogCount},
      {"expect log", A::exactly(1), "expect log \"LINE\"", false, &R::expectLog},
      {"expect nolog", A::exactly(1), "expect nolog \"LINE\"", false, &R::expectNoLog},
      {"expect analytics count", A::exactly(3),
       "expect analytics count event|progression \"NAME\" N", false, &R::expectAnalyticsCount},
      {"expect analytics event", A::exactly(1), "expect analytics event \"NAME\"", false,
       &R::expectAnalyticsEvent},
      {"expect analytics progression", A::exactly(2),
       "expect analytics progression start|complete|fail \"NAME\"", false,
       &R::expectAnalyticsProgression},
      {"expect ad banner", A::exactly(1), "expect ad banner shown|hidden", false,
       &R::expectAdBanner},
      {"expect ad count", A::exactly(2), "expect ad count interstitial|rewarded|mrec|appopen N",
       false, &R::expectAdCount},
      {"expect link", A::exactly(1), "expect link \"URL\"", false, &R::expectLink},
      // Output
      {"dump", A::between(0, 1), "dump [OBJECT]", true, &R::dump},
  };
  return table;
}

// `line` must hold at least one token; ScenarioFileRun::run skips empty lines before it gets here.
// `lineText` serves only as the "got" part of the usage error.
const ScenarioCommand& findCommand(const std::vector<Token>& line, const std::string& lineText) {
  if (line[0].quoted) lineError("a command", quote(line[0].text));
  const ScenarioCommand* fits = nullptr;     // the longest name whose arity fits too
  const ScenarioCommand* nearest = nullptr;  // the longest name, whatever the arity
  std::size_t fitsWords = 0, nearestWords = 0, deepest = 0;
  for (const ScenarioCommand& c : scenarioCommands()) {
    const auto name = wordsOf(c.name);
    const std::size_t n = matched(name, line);
    // Partial matches count here too, so that the error can tell how far into a name the line got.
    deepest = std::max(deepest, n);
    if (n < name.size()) continue;
    if (n > nearestWords) nearest = &c, nearestWords = n;
    // The arity can hand a line to a shorter name. `expect log count` matches all of "expect log
    // count" but has 0 words left where 2 are needed, so "expect log" wins with "count" as its one
    // argument.
    if (n > fitsWords && c.args.allows(line.size() - n)) fits = &c, fitsWords = n;
  }
  if (fits) return *fits;
  // A whole name matched but its arity did not, and no other name matched further. `expect log "x"
  // 2` ends here with the usage of "expect log".
  if (nearest && nearestWords >= deepest) lineError(quote(nearest->usage), quote(lineText));

  // The words matched so far lead to other commands: say which words may come next.
  std::vector<std::string_view> next;
  // Collects the word that follows the first `deepest` words in each name that shares them. For
  // `expect ad 3`, `deepest` is 2 and the candidates are "banner" and "count", so the error
  // expects "expect ad banner or count" and got "3".
  for (const ScenarioCommand& c : scenarioCommands()) {
    const auto name = wordsOf(c.name);
    if (name.size() <= deepest || matched(name, line) < deepest) continue;
    bool seen = false;
    // Many names share a word, such as "expect", so each is listed once, at its first place in the
    // table. The list is short enough for a linear search.
    for (std::string_view n : next) seen = seen || n == name[deepest];
    if (!seen) next.push_back(name[deepest]);
  }
  // The line may simply end too early: `clock` alone gives "clock set or advance", got nothing.
  const std::string got = deepest < line.size() ? quote(line[deepest].text) : "nothing";
  if (deepest == 0) lineError("a command (" + listed(next, ", ") + ")", got);
  std::string prefix;
  // These words matched unquoted, so their plain text is what was typed.
  for (std::size_t i = 0; i < deepest; ++i) prefix += line[i].text + " ";
  lineError(prefix + listed(next, " or "), got);
}

}  // namespace vel::app
