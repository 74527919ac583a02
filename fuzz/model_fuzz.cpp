// The model decoder on any bytes: a binary glTF when they start as one, glTF JSON otherwise.
// External buffers are never read (the reader refuses every uri), so each run sees only its
// input. A decode either gives a mesh that fits the limits or an error; it never crashes,
// hangs or runs out of memory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "engine/render/model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const vel::render::ModelBufferReader noFiles =
      [](const std::string&, std::vector<unsigned char>&, std::string& error) {
        error = "no external buffers while fuzzing";
        return false;
      };
  const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
  vel::render::Model model;
  vel::render::ModelMesh mesh;
  std::string error;
  if (vel::render::decodeModel({data, size}, binary, noFiles, model, mesh, error)) {
    using Limits = vel::render::ModelLimits;
    const bool fits =
        !mesh.vertices.empty() && mesh.vertices.size() <= Limits::kVertices &&
        mesh.indices.size() <= Limits::kIndices &&
        mesh.texturePixels.size() == static_cast<std::size_t>(mesh.textureWidth) *
                                         static_cast<std::size_t>(mesh.textureHeight) * 4 &&
        model.joints.size() == model.inverseBind.size() &&
        model.joints.size() <= static_cast<std::size_t>(vel::render::kMaxJoints);
    if (!fits) std::abort();
    for (std::uint32_t i : mesh.indices)
      if (i >= mesh.vertices.size()) std::abort();
    for (int j : model.joints)
      if (j < 0 || static_cast<std::size_t>(j) >= model.parent.size()) std::abort();
    for (const auto& v : mesh.vertices)
      for (std::uint8_t j : v.joints)
        if (j != 0 && j >= model.joints.size()) std::abort();
  } else if (error.empty()) {
    std::abort();  // a refusal always says why
  }
  return 0;
}
