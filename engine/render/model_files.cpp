/*
 * Both reads go through the data-file reader and turn every result except ok into false plus a
 * message, so callers never handle its status codes.
 */
#include "engine/render/model_files.h"

#include "engine/files/data_files.h"

namespace vel::render {

namespace fs = std::filesystem;

bool readModelFile(const fs::path& file, std::vector<unsigned char>& bytes, std::string& error) {
  std::string why;
  if (files::readFile(file, files::FileKind::model, bytes, why) == files::Read::ok) return true;
  error = why;
  return false;
}

bool readModelBuffer(const fs::path& modelFile, std::string_view uri,
                     std::vector<unsigned char>& out, std::string& error) {
  // A bare name such as "wolf.glb" has an empty parent path, so "." stands in as the folder the
  // uri is resolved against.
  const fs::path folder = modelFile.has_parent_path() ? modelFile.parent_path() : fs::path(".");
  fs::path file;
  std::string why;
  if (!files::resolveInside(folder, uri, file, why) ||
      files::readFile(file, files::FileKind::model, out, why) != files::Read::ok) {
    error = "the buffer \"" + std::string(uri) + "\": " + why;
    return false;
  }
  return true;
}

}  // namespace vel::render
