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
  return dataDirFor(programFile(), VELLICOR_BUILD_DIR, VELLICOR_SOURCE_DATA_DIR);
}

std::filesystem::path dataDirFor(const std::filesystem::path& exe,
                                 const std::filesystem::path& buildDir,
                                 const std::filesystem::path& sourceDir) {
  if (exe.empty()) return sourceDir;
  const std::filesystem::path installed =
      (exe.parent_path() / VELLICOR_DATA_FROM_BIN).lexically_normal();
  std::error_code ec;
  if (std::filesystem::is_regular_file(installed / "scenes" / "index.json", ec)) return installed;
  // Only a program inside its build tree reads the source tree. An installed copy keeps to its
  // own data even when that is incomplete, so the missing index is named rather than some
  // other tree's scenes played.
  const std::string program = exe.lexically_normal().string();
  std::string build = buildDir.lexically_normal().string();
  if (!build.empty() && build.back() != '/') build += '/';
  return program.starts_with(build) ? sourceDir : installed;
}

std::string defaultScenesDir() {
  return (dataDir() / "scenes").string();
}

}  // namespace vel::app
