/*
 * Builds the message shown when a run's progress could not be stored, naming the profile file and
 * the ways to get going again.
 */
#include "app/cli/option_checks.h"
#include "app/commands.h"

namespace vel::app {

std::string savingFailedMessage(const std::filesystem::path& profile) {
  return shortened(
      "saving failed: the progress of this run is not in " + profile.string() +
      " (the log says why). The file is kept as it was; make room on its disk or close "
      "another program using it, and play again, or start a fresh profile with --profile "
      "NEW_FILE");
}

}  // namespace vel::app
