// How the model loader reaches files: the model itself and each buffer it names by uri go
// through the data-file reader (engine/files/data_files.h), so a FIFO or a device is refused
// rather than waited on, each file is held to the model size limit, and a buffer's uri must name
// a file inside the model's folder (no absolute path, no "..", no link leading out).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel::render {

// The whole model file `file`; false with `error` saying why.
bool readModelFile(const std::filesystem::path& file, std::vector<unsigned char>& bytes,
                   std::string& error);

// The buffer the model `modelFile` names by `uri` (a path relative to the model's folder, its
// %-escapes decoded); false with `error` naming the uri and why.
bool readModelBuffer(const std::filesystem::path& modelFile, std::string_view uri,
                     std::vector<unsigned char>& out, std::string& error);

}  // namespace vel::render
