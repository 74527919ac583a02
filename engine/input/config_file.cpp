/*
 * Resolves configuration paths from the environment and reads or replaces a file as one whole
 * text, reporting failure through the return value.
 */
#include "engine/input/config_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vel::devices {

std::filesystem::path configPath(const std::string& name) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A variable that is set but empty counts as unset. Without HOME too, the path is relative to
  // the working directory.
  if (xdg != nullptr && *xdg != '\0') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home != nullptr ? home : ".") / ".config";
  }
  return base / "vellicor" / name;
}

std::optional<std::string> readConfigFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool replaceConfigFile(const std::filesystem::path& file, const std::string& text,
                       std::string& error) {
  std::error_code ec;
  // The result is not checked here: without the folder, the write below fails and reports it.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  const std::filesystem::path tmp = file.string() + ".tmp";
  {
    // The block closes the stream before the rename.
    std::ofstream out(tmp);
    out << text;
    if (!out.flush()) {
      error = "cannot write " + tmp.string();
      return false;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    error = "cannot replace " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace vel::devices
