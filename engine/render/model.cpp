#include "engine/render/model.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/render/model_files.h"
#include "engine/render/tinygltf_include.h"

namespace vel::render {

namespace {

// Reads element `i` of an accessor as floats (normalised integers become 0..1).
bool readFloats(const tinygltf::Model& g, const tinygltf::Accessor& a, std::size_t i, float* out,
                int n) {
  if (a.bufferView < 0 || a.bufferView >= static_cast<int>(g.bufferViews.size())) return false;
  const auto& view = g.bufferViews[static_cast<std::size_t>(a.bufferView)];
  if (view.buffer < 0 || view.buffer >= static_cast<int>(g.buffers.size())) return false;
  const auto& buf = g.buffers[static_cast<std::size_t>(view.buffer)].data;
  const int compSize =
      tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
  const int comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
  if (compSize <= 0 || comps <= 0 || n > comps) return false;
  const int stride = a.ByteStride(view);
  if (stride <= 0) return false;
  const std::size_t at = view.byteOffset + a.byteOffset + i * static_cast<std::size_t>(stride);
  if (at + static_cast<std::size_t>(compSize * comps) > buf.size()) return false;
  const unsigned char* p = buf.data() + at;
  for (int c = 0; c < n; ++c) {
    const unsigned char* q = p + c * compSize;
    switch (a.componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, q, 4);
        out[c] = f;
        break;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        out[c] = a.normalized ? *q / 255.0f : *q;
        break;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t s;
        std::memcpy(&s, q, 2);
        out[c] = a.normalized ? s / 65535.0f : s;
        break;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        std::uint32_t s;
        std::memcpy(&s, q, 4);
        out[c] = static_cast<float>(s);
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

const tinygltf::Accessor* accessor(const tinygltf::Model& g, int index) {
  if (index < 0 || index >= static_cast<int>(g.accessors.size())) return nullptr;
  return &g.accessors[static_cast<std::size_t>(index)];
}

NodePose poseOf(const tinygltf::Node& n) {
  NodePose p;
  if (n.translation.size() == 3)
    p.t = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
           static_cast<float>(n.translation[2])};
  if (n.rotation.size() == 4)
    p.r = Quat{static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
               static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])}
              .normalized();
  if (n.scale.size() == 3)
    p.s = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
           static_cast<float>(n.scale[2])};
  return p;
}

Mat4 nodeMatrix(const tinygltf::Node& n) {
  if (n.matrix.size() == 16) {
    Mat4 m;
    for (std::size_t i = 0; i < 16; ++i) m.m[i] = static_cast<float>(n.matrix[i]);
    return m;
  }
  const NodePose p = poseOf(n);
  return Mat4::trs(p.t, p.r, p.s);
}

}  // namespace

int Model::clipIndex(std::string_view clipName) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == clipName) return static_cast<int>(i);
  return -1;
}

Model::~Model() {
  // Only with a live context: models are destroyed before the window closes it.
  if (vao != 0) glDeleteVertexArrays(1, &vao);
  if (vbo != 0) glDeleteBuffers(1, &vbo);
  if (ebo != 0) glDeleteBuffers(1, &ebo);
  if (texture != 0) glDeleteTextures(1, &texture);
}

void uploadModel(Model& model, const std::vector<Vertex>& vertices,
                 const std::vector<std::uint32_t>& indices) {
  glGenVertexArrays(1, &model.vao);
  glBindVertexArray(model.vao);
  glGenBuffers(1, &model.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, model.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &model.ebo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, model.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, colour)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(4);
  glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, stride, at(offsetof(Vertex, joints)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, weights)));
  glBindVertexArray(0);
  model.indexCount = static_cast<GLsizei>(indices.size());
}

bool loadModel(const std::filesystem::path& file, Model& model, std::string& error) {
  tinygltf::TinyGLTF reader;
  tinygltf::Model g;
  std::string warn;
  if (!loadGltf(reader, g, file, error, warn)) return false;
  model.name = file.stem().string();

  // Node order with parents first, and each node's parent.
  const std::size_t nodeCount = g.nodes.size();
  std::vector<int> parentOf(nodeCount, -1);
  for (std::size_t i = 0; i < nodeCount; ++i)
    for (int c : g.nodes[i].children)
      if (c >= 0 && static_cast<std::size_t>(c) < nodeCount &&
          parentOf[static_cast<std::size_t>(c)] < 0)
        parentOf[static_cast<std::size_t>(c)] = static_cast<int>(i);
  std::vector<int> order;
  std::vector<int> slot(nodeCount, -1);
  std::function<void(int)> visit = [&](int n) {
    if (slot[static_cast<std::size_t>(n)] >= 0) return;
    slot[static_cast<std::size_t>(n)] = static_cast<int>(order.size());
    order.push_back(n);
    for (int c : g.nodes[static_cast<std::size_t>(n)].children)
      if (c >= 0 && static_cast<std::size_t>(c) < nodeCount &&
          parentOf[static_cast<std::size_t>(c)] == n)
        visit(c);
  };
  for (std::size_t i = 0; i < nodeCount; ++i)
    if (parentOf[i] < 0) visit(static_cast<int>(i));
  std::vector<Mat4> global(nodeCount);
  for (int n : order) {
    const Mat4 local = nodeMatrix(g.nodes[static_cast<std::size_t>(n)]);
    const int p = parentOf[static_cast<std::size_t>(n)];
    global[static_cast<std::size_t>(n)] =
        p >= 0 ? global[static_cast<std::size_t>(p)] * local : local;
  }

  const tinygltf::Skin* skin = g.skins.empty() ? nullptr : &g.skins[0];
  if (skin != nullptr && (static_cast<int>(skin->joints.size()) > kMaxJoints || nodeCount > 128)) {
    error = "a skeleton of more than " + std::to_string(kMaxJoints) + " joints or 128 nodes";
    return false;
  }

  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (std::size_t ni = 0; ni < nodeCount; ++ni) {
    const auto& node = g.nodes[ni];
    if (node.mesh < 0 || node.mesh >= static_cast<int>(g.meshes.size())) continue;
    const bool skinnedNode = skin != nullptr && node.skin == 0;
    // A skinned mesh is placed by its joints; a static one by its node.
    const Mat4 place = skinnedNode ? Mat4{} : global[ni];
    for (const auto& prim : g.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
      if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) continue;
      auto attr = [&](const char* name) -> const tinygltf::Accessor* {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? nullptr : accessor(g, it->second);
      };
      const auto* pos = attr("POSITION");
      if (pos == nullptr) continue;
      const auto* nrm = attr("NORMAL");
      const auto* col = attr("COLOR_0");
      const auto* uv = attr("TEXCOORD_0");
      const auto* jnt = skinnedNode ? attr("JOINTS_0") : nullptr;
      const auto* wgt = skinnedNode ? attr("WEIGHTS_0") : nullptr;
      float base[4] = {1, 1, 1, 1};
      if (prim.material >= 0 && prim.material < static_cast<int>(g.materials.size())) {
        const auto& mat = g.materials[static_cast<std::size_t>(prim.material)];
        const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
        for (std::size_t k = 0; k < 4 && k < f.size(); ++k) base[k] = static_cast<float>(f[k]);
        const int tex = mat.pbrMetallicRoughness.baseColorTexture.index;
        if (model.texture == 0 && tex >= 0 && tex < static_cast<int>(g.textures.size())) {
          const int src = g.textures[static_cast<std::size_t>(tex)].source;
          if (src >= 0 && src < static_cast<int>(g.images.size())) {
            const auto& img = g.images[static_cast<std::size_t>(src)];
            const bool rgb = img.component == 3, rgba = img.component == 4;
            if (!img.image.empty() && (rgb || rgba) && img.bits == 8 &&
                img.image.size() >=
                    static_cast<std::size_t>(img.width * img.height * img.component)) {
              glGenTextures(1, &model.texture);
              glBindTexture(GL_TEXTURE_2D, model.texture);
              glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
              glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_RGB8, img.width, img.height, 0,
                           rgba ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, img.image.data());
              glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
              glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            }
          }
        }
      }
      const auto first = static_cast<std::uint32_t>(vertices.size());
      for (std::size_t i = 0; i < pos->count; ++i) {
        Vertex v{};
        float p[3] = {0, 0, 0}, n[3] = {0, 1, 0}, c[4] = {1, 1, 1, 1}, t[2] = {0, 0};
        float j[4] = {0, 0, 0, 0}, w[4] = {1, 0, 0, 0};
        readFloats(g, *pos, i, p, 3);
        if (nrm) readFloats(g, *nrm, i, n, 3);
        if (col) readFloats(g, *col, i, c, col->type == TINYGLTF_TYPE_VEC4 ? 4 : 3);
        if (uv) readFloats(g, *uv, i, t, 2);
        if (jnt) readFloats(g, *jnt, i, j, 4);
        if (wgt) readFloats(g, *wgt, i, w, 4);
        const Vec3 wp = place.point({p[0], p[1], p[2]});
        const Vec3 wn = (place.point({n[0], n[1], n[2]}) - place.point({})).normalized();
        v.pos[0] = wp.x;
        v.pos[1] = wp.y;
        v.pos[2] = wp.z;
        v.normal[0] = wn.x;
        v.normal[1] = wn.y;
        v.normal[2] = wn.z;
        for (int k = 0; k < 4; ++k)
          v.colour[k] = static_cast<std::uint8_t>(std::clamp(c[k] * base[k], 0.0f, 1.0f) * 255.0f);
        v.uv[0] = t[0];
        v.uv[1] = t[1];
        const int jointCount = skin ? static_cast<int>(skin->joints.size()) : 0;
        for (int k = 0; k < 4; ++k) {
          const int ji = static_cast<int>(j[k]);
          v.joints[k] = static_cast<std::uint8_t>(ji >= 0 && ji < jointCount ? ji : 0);
          v.weights[k] = static_cast<std::uint8_t>(std::clamp(w[k], 0.0f, 1.0f) * 255.0f);
        }
        if (!jnt) v.weights[0] = 0;  // a static part of a skinned model keeps its place
        lo = {std::min(lo.x, wp.x), std::min(lo.y, wp.y), std::min(lo.z, wp.z)};
        hi = {std::max(hi.x, wp.x), std::max(hi.y, wp.y), std::max(hi.z, wp.z)};
        vertices.push_back(v);
      }
      if (const auto* idx = accessor(g, prim.indices)) {
        for (std::size_t i = 0; i < idx->count; ++i) {
          float f = 0;
          readFloats(g, *idx, i, &f, 1);
          const auto k = static_cast<std::uint32_t>(f);
          indices.push_back(first + (k < pos->count ? k : 0));
        }
      } else {
        for (std::size_t i = 0; i < pos->count; ++i)
          indices.push_back(first + static_cast<std::uint32_t>(i));
      }
    }
  }
  if (vertices.empty()) {
    error = "no triangle mesh in the file";
    return false;
  }

  // Fit the bind pose's bounds into the unit box.
  const Vec3 size{std::max(hi.x - lo.x, 1e-6f), std::max(hi.y - lo.y, 1e-6f),
                  std::max(hi.z - lo.z, 1e-6f)};
  const Vec3 centre = (lo + hi) * 0.5f;
  model.fit = Mat4::trs({}, Quat{}, {1 / size.x, 1 / size.y, 1 / size.z}) *
              Mat4::trs(centre * -1.0f, Quat{}, {1, 1, 1});

  if (skin != nullptr) {
    model.parent.resize(order.size());
    model.rest.resize(order.size());
    for (std::size_t s = 0; s < order.size(); ++s) {
      const int n = order[s];
      const int p = parentOf[static_cast<std::size_t>(n)];
      model.parent[s] = p >= 0 ? slot[static_cast<std::size_t>(p)] : -1;
      model.rest[s] = poseOf(g.nodes[static_cast<std::size_t>(n)]);
    }
    const auto* ibm = accessor(g, skin->inverseBindMatrices);
    for (std::size_t k = 0; k < skin->joints.size(); ++k) {
      const int jn = skin->joints[k];
      model.joints.push_back(jn >= 0 && static_cast<std::size_t>(jn) < nodeCount
                                 ? slot[static_cast<std::size_t>(jn)]
                                 : 0);
      Mat4 m;
      if (ibm) readFloats(g, *ibm, k, m.m.data(), 16);
      model.inverseBind.push_back(m);
    }
    for (const auto& anim : g.animations) {
      Clip clip;
      clip.name = anim.name;
      for (const auto& ch : anim.channels) {
        if (ch.sampler < 0 || ch.sampler >= static_cast<int>(anim.samplers.size())) continue;
        if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= nodeCount) continue;
        const auto& smp = anim.samplers[static_cast<std::size_t>(ch.sampler)];
        const auto* in = accessor(g, smp.input);
        const auto* out = accessor(g, smp.output);
        if (!in || !out) continue;
        Clip::Channel c;
        c.node = slot[static_cast<std::size_t>(ch.target_node)];
        c.path = ch.target_path == "translation" ? 0
                 : ch.target_path == "rotation"  ? 1
                 : ch.target_path == "scale"     ? 2
                                                 : -1;
        if (c.path < 0) continue;
        const int width = c.path == 1 ? 4 : 3;
        const bool cubic = smp.interpolation == "CUBICSPLINE";
        for (std::size_t i = 0; i < in->count; ++i) {
          float t = 0;
          readFloats(g, *in, i, &t, 1);
          c.times.push_back(t);
          float v[4] = {0, 0, 0, 1};
          // Cubic splines store in-tangent, value, out-tangent: keep the value.
          readFloats(g, *out, cubic ? i * 3 + 1 : i, v, width);
          c.values.insert(c.values.end(), v, v + width);
          clip.duration = std::max(clip.duration, t);
        }
        if (!c.times.empty()) clip.channels.push_back(std::move(c));
      }
      model.clips.push_back(std::move(clip));
    }
  }
  uploadModel(model, vertices, indices);
  return true;
}

}  // namespace vel::render
