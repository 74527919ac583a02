#include "engine/render/model_files.h"

#include "engine/files/data_files.h"

namespace vel::render {

namespace fs = std::filesystem;

namespace {

// The model's folder as the glTF reader is given it, and why the last file it asked for was
// refused (the reader itself only says "not found").
struct Context {
  fs::path modelFile;
  std::string base;
  std::string refused;
};

// The uri of the path the glTF reader joined from the model's folder and a buffer's uri; empty
// when it was joined from anywhere else (the reader also tries the working folder).
std::string_view uriOf(const Context& c, std::string_view joined) {
  if (joined.size() <= c.base.size() + 1 || joined.compare(0, c.base.size(), c.base) != 0 ||
      joined[c.base.size()] != '/')
    return {};
  return joined.substr(c.base.size() + 1);
}

bool exists(const std::string& joined, void* user) {
  auto& c = *static_cast<Context*>(user);
  const std::string_view uri = uriOf(c, joined);
  if (uri.empty()) return false;
  fs::path file;
  std::string why;
  if (!files::resolveInside(c.base, uri, file, why)) {
    c.refused = "the buffer \"" + std::string(uri) + "\": " + why;
    return false;
  }
  std::error_code ec;
  return fs::exists(file, ec);
}

bool readWhole(std::vector<unsigned char>* out, std::string* err, const std::string& joined,
               void* user) {
  auto& c = *static_cast<Context*>(user);
  std::string why;
  const bool ok = readModelBuffer(c.modelFile, uriOf(c, joined), *out, why);
  if (!ok && err != nullptr) *err = why;
  return ok;
}

// No "~" or variables expanded in a uri: it names a file in the model's folder as written.
std::string asWritten(const std::string& path, void*) {
  return path;
}

}  // namespace

bool readModelFile(const fs::path& file, std::vector<unsigned char>& bytes, std::string& error) {
  std::string why;
  if (files::readFile(file, files::FileKind::model, bytes, why) == files::Read::ok) return true;
  error = why;
  return false;
}

bool readModelBuffer(const fs::path& modelFile, std::string_view uri,
                     std::vector<unsigned char>& out, std::string& error) {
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

bool loadGltf(tinygltf::TinyGLTF& reader, tinygltf::Model& g, const fs::path& file,
              std::string& error, std::string& warn) {
  std::vector<unsigned char> bytes;
  if (!readModelFile(file, bytes, error)) return false;
  Context c{file, file.has_parent_path() ? file.parent_path().string() : std::string("."), {}};
  reader.SetFsCallbacks({&exists, &asWritten, &readWhole, nullptr, &c});
  const bool ok = file.extension() == ".glb"
                      ? reader.LoadBinaryFromMemory(&g, &error, &warn, bytes.data(),
                                                    static_cast<unsigned int>(bytes.size()), c.base)
                      : reader.LoadASCIIFromString(&g, &error, &warn,
                                                   reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<unsigned int>(bytes.size()), c.base);
  if (!ok && !c.refused.empty()) error = c.refused + (error.empty() ? "" : "; " + error);
  return ok;
}

}  // namespace vel::render
