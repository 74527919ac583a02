/*
 * Looks for the data relative to the running executable first, and uses the source path fixed at
 * build time when no scene index is found there.
 */
#include "app/data_dir.h"

#include <string>
#include <system_error>

#include "app/commands.h"

namespace vel::app {

namespace {

// The running program's own file; empty where the system does not say.
std::filesystem::path programFile() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
}

}  // namespace

std::filesystem::path dataDir() {
  const std::filesystem::path exe = programFile();
  if (!exe.empty()) {
    const std::filesystem::path installed =
        (exe.parent_path() / VELLICOR_DATA_FROM_BIN).lexically_normal();
    std::error_code ec;
    // The index file is the test, since a folder alone proves nothing; with `ec`, a failed lookup
    // falls through instead of throwing.
    if (std::filesystem::is_regular_file(installed / "scenes" / "index.json", ec)) return installed;
  }
  return VELLICOR_SOURCE_DATA_DIR;
}

std::string defaultScenesDir() {
  return (dataDir() / "scenes").string();
}

}  // namespace vel::app
