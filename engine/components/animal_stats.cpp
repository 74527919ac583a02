/*
 * Holds a list of stats bound as `values`, which changeStat() adjusts by index. The delta is added
 * without limits, so a stat may go below zero; an index outside the list changes nothing and logs
 * a warning.
 */
#include "platform/components/animal_stats.h"

#include "platform/format.h"
#include "platform/log.h"
#include "platform/object.h"

namespace vel {

const ClassBinding& AnimalStats::bindings() {
  static const ClassBinding table =
      BindingBuilder<AnimalStats>("AnimalStats").field("values", &AnimalStats::values).build();
  return table;
}

void AnimalStats::changeStat(int number, float delta) {
  if (number < 0 || static_cast<std::size_t>(number) >= values.size()) {
    FixedText<256> line;
    line << "AnimalStats on " << object().path() << ": stat " << number << " out of range ("
         << static_cast<std::int64_t>(values.size()) << " stats)";
    logWarning(line.view());
    return;
  }
  values[static_cast<std::size_t>(number)] += delta;
}

}  // namespace vel
