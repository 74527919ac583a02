// The one way the game reads and writes files from outside its code: scenes, models, images,
// fonts, sounds, settings, bindings, scenario files, the analytics beside the profile.
//
// Reading takes regular files only (a FIFO, a device or a folder is refused at once, never
// waited on) up to a size limit per kind of file. References a data file makes to another
// (a scene's material, clip or model, a model's buffer) stay inside their folder. Writing never
// follows a link: a file is replaced through a temporary file created exclusively beside it,
// flushed to the disk, then renamed over it.
//
// The reasons given in `why` name what is wrong ("a named pipe, not a regular file"); the
// caller names the file, so each message says which file and why.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel::files {

// What a file holds, for its size limit.
enum class FileKind {
  scene,     // a scene, include or prefab (JSON)
  model,     // a model and each of its buffers
  image,     // an image or sprite sheet (encoded)
  font,      // a font
  sound,     // a sound (WAV)
  config,    // settings.toml, input.toml, the services' settings
  scenario,  // a scenario file
  text,      // a small index or list beside the data (sprites.txt, index.json)
};

// The largest file of `kind` the game reads, in bytes.
std::size_t sizeLimit(FileKind kind);

enum class Read {
  ok,       // `out` holds the whole file
  missing,  // there is no such file (also a dangling link)
  refused,  // not a regular file, over the limit, unreadable: `why` says which
};

// Reads the whole regular file `file` of at most `maxBytes` into `out`.
Read readFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& out,
              std::string& why);
Read readFile(const std::filesystem::path& file, std::size_t maxBytes,
              std::vector<unsigned char>& out, std::string& why);
inline Read readFile(const std::filesystem::path& file, FileKind kind, std::string& out,
                     std::string& why) {
  return readFile(file, sizeLimit(kind), out, why);
}
inline Read readFile(const std::filesystem::path& file, FileKind kind,
                     std::vector<unsigned char>& out, std::string& why) {
  return readFile(file, sizeLimit(kind), out, why);
}

// Whether `ref` may name a file inside the folder it is taken from: not empty, relative, no
// ".." among its names, no NUL. False with `why` otherwise.
bool checkReference(std::string_view ref, std::string& why);

// `folder` / `ref` for a reference passing checkReference. When the file exists it must also
// lie inside `folder` once links are followed (a link planted in the folder may not lead out).
// False with `why` otherwise; `out` is then empty.
bool resolveInside(const std::filesystem::path& folder, std::string_view ref,
                   std::filesystem::path& out, std::string& why);

// Replaces `file` with `text`, creating its folder when missing. The text goes to a new
// temporary file beside it (created exclusively with a unique name, never through a link),
// is flushed to the disk, then renamed over `file`, and the folder is flushed. False with `why`
// when any step fails; `file` is then as it was and no temporary file is left.
bool replaceFile(const std::filesystem::path& file, std::string_view text, std::string& why);

// Opens `file` for appending, creating it when missing, and returns its descriptor: -1 with
// `why` for a link, a FIFO, a device, a folder or any open that fails. Never blocks.
int openForAppend(const std::filesystem::path& file, std::string& why);

// Appends `text` to `file` as openForAppend opens it.
bool appendToFile(const std::filesystem::path& file, std::string_view text, std::string& why);

}  // namespace vel::files
