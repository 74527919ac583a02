// A model loaded from a glTF 2.0 file: one vertex buffer for all its primitives, an optional
// base-colour texture, an optional skeleton with its clips. The model is fitted into the box
// -0.5..0.5 on every axis, because a scene object's scale is the size of what it shows.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/mat4.h"
#include "platform/math.h"

namespace vel::render {

struct Vertex {
  float pos[3];
  float normal[3];
  std::uint8_t colour[4];
  float uv[2];
  std::uint8_t joints[4];
  std::uint8_t weights[4];
};

// A joint's local pose.
struct NodePose {
  Vec3 t;
  Quat r;
  Vec3 s{1, 1, 1};
};

struct Clip {
  struct Channel {
    int node = 0;
    int path = 0;  // 0 translation, 1 rotation, 2 scale
    std::vector<float> times;
    std::vector<float> values;  // 3 or 4 per key
  };
  std::string name;
  float duration = 0;
  std::vector<Channel> channels;
};

constexpr int kMaxJoints = 48;

struct Model {
  std::string name;
  GLuint vao = 0, vbo = 0, ebo = 0;
  GLsizei indexCount = 0;
  GLuint texture = 0;  // 0: none (the shader uses white)
  Mat4 fit;            // model space into the unit box
  // Skeleton: nodes in an order where parents come first.
  std::vector<int> parent;
  std::vector<NodePose> rest;
  std::vector<int> joints;  // node of each joint
  std::vector<Mat4> inverseBind;
  std::vector<Clip> clips;
  bool skinned() const { return !joints.empty(); }
  int clipIndex(std::string_view clipName) const;  // -1 when absent

  Model() = default;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  ~Model();
};

// What a model file may hold. A file past these limits is refused, so a hostile or broken
// model costs bounded time and memory whatever its counts say.
struct ModelLimits {
  static constexpr std::size_t kFileBytes = 64u << 20;
  static constexpr std::size_t kJsonDepth = 64;         // arrays and objects nested in its JSON
  static constexpr std::size_t kJsonValues = 1u << 20;  // numbers, strings, arrays... in it
  static constexpr std::size_t kVertices = 1u << 20;    // all its mesh parts together
  static constexpr std::size_t kIndices = 3u << 20;
  static constexpr std::size_t kMeshParts = 1u << 16;  // primitives drawn, counting repeats
  static constexpr std::size_t kClipKeys = 1u << 20;   // animation keys of all its clips
  static constexpr int kTextureSide = 4096;            // pixels of the base-colour image
};

// A model file decoded, before anything goes to the graphics card.
struct ModelMesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  // The base-colour texture as 8-bit RGBA rows; empty when the model has none.
  int textureWidth = 0, textureHeight = 0;
  std::vector<std::uint8_t> texturePixels;
};

// Reads a buffer a model names by uri (as written in the file) into `out`; false with `error`
// saying why.
using ModelBufferReader = std::function<bool(const std::string& uri,
                                             std::vector<unsigned char>& out, std::string& error)>;

// Decodes a model's bytes (a .glb when `binary`, else glTF JSON): the skeleton and clips into
// `model`, the vertices and texture into `mesh`. Every offset, stride and count is checked
// against the bytes there are; false with `error` saying what is wrong and where.
bool decodeModel(std::span<const std::uint8_t> bytes, bool binary,
                 const ModelBufferReader& readBuffer, Model& model, ModelMesh& mesh,
                 std::string& error);

// Loads a .glb or .gltf file; on failure returns false with `error` saying why.
bool loadModel(const std::filesystem::path& file, Model& model, std::string& error);

// Builds a model from vertices made in code (the ground, the sky, primitive shapes).
void uploadModel(Model& model, const std::vector<Vertex>& vertices,
                 const std::vector<std::uint32_t>& indices);

}  // namespace vel::render
