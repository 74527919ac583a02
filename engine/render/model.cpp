/*
 * Turns the bytes of a glTF file into vertices, indices, one texture and a skeleton, then into
 * OpenGL objects. decodeModel does the work that needs no GL context: it checks the layout, lets
 * tinygltf parse, orders the nodes parents first, multiplies out their matrices, and passes those
 * results to readMeshes and, for a skinned file, readSkeleton. loadModel reads the file around
 * that and creates the texture and buffers only once decoding has succeeded. Failures travel up as
 * false with a message in `error`, and running totals are held against ModelLimits before data is
 * appended.
 */
#include "engine/render/model.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "engine/render/model_accessors.h"
#include "engine/render/model_files.h"
#include "engine/render/model_layout.h"
#include "engine/render/tinygltf_include.h"
#include "engine/scene_files/scene_json.h"
#include "platform/numeric.h"

namespace vel::render {

namespace {

using Limits = ModelLimits;

std::string str(std::size_t n) {
  return std::to_string(n);
}

using model_accessors::attribute;
using model_accessors::Elements;
using model_accessors::elementsOf;
using model_accessors::notFinite;
using model_accessors::readFloats;
using model_accessors::readIndex;

// A translation, rotation or scale that is absent or has the wrong number of values leaves
// NodePose's default in place.
NodePose poseOf(const tinygltf::Node& n) {
  NodePose p;
  if (n.translation.size() == 3)
    p.t = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
           static_cast<float>(n.translation[2])};
  // glTF stores a quaternion as x, y, z, w while Quat takes w first, so element 3 leads.
  if (n.rotation.size() == 4)
    p.r = Quat{static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
               static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2])}
              .normalized();
  if (n.scale.size() == 3)
    p.s = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
           static_cast<float>(n.scale[2])};
  return p;
}

// A node gives either a full matrix or separate parts; 16 values mean the matrix, which is copied
// in glTF's column-major order without transposing.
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

// When two clips share a name, the one that comes first in the file is found.
int Model::clipIndex(std::string_view clipName) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == clipName) return static_cast<int>(i);
  return -1;
}

// A name stays 0 until its object is created, so destroying a model that was only decoded makes no
// GL call.
Model::~Model() {
  // Only with a live context: models are destroyed before the window closes it.
  if (vao != 0) glDeleteVertexArrays(1, &vao);
  if (vbo != 0) glDeleteBuffers(1, &vbo);
  if (ebo != 0) glDeleteBuffers(1, &ebo);
  if (texture != 0) glDeleteTextures(1, &texture);
}

// Expects a model that owns no buffers yet, because the three names are overwritten. The attribute
// numbers 0 to 5 set here are the locations a shader must use to read a Vertex.
void uploadModel(Model& model, const std::vector<Vertex>& vertices,
                 const std::vector<std::uint32_t>& indices) {
  glGenVertexArrays(1, &model.vao);
  glBindVertexArray(model.vao);
  glGenBuffers(1, &model.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, model.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
               vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &model.ebo);
  // The vertex array records this binding, so it has to be made while the array is bound and must
  // not be undone before the array is unbound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, model.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  // With a buffer bound, GL takes the pointer argument as a byte offset into that buffer.
  auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  // GL_TRUE maps bytes 0..255 back to 0..1 in the shader, which undoes unitByte. The weights below
  // rely on the same mapping.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, colour)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(4);
  glVertexAttribIPointer(4, 4, GL_UNSIGNED_BYTE, stride, at(offsetof(Vertex, joints)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Vertex, weights)));
  // Unbinding keeps later buffer and attribute calls from changing this model's vertex array.
  glBindVertexArray(0);
  model.indexCount = static_cast<GLsizei>(indices.size());
}

namespace {

// The reader's image hook: nothing is decoded while the file is read. An image in a buffer
// view stays there; one in a data uri keeps its encoded bytes. Only the image the model uses
// is decoded, after its size was read from its header.
bool keepImageBytes(tinygltf::Image* image, const int, std::string*, std::string*, int, int,
                    const unsigned char* bytes, int size, void*) {
  if (image->bufferView < 0 && bytes != nullptr && size > 0)
    image->image.assign(bytes, bytes + size);
  // Success is reported even when nothing was kept, so an image the model never uses cannot make
  // the load fail.
  return true;
}

// The reader's file hooks: every external buffer goes through the model's buffer reader.
bool anyFile(const std::string&, void*) {
  // Claiming that each file exists sends the reader on to readThrough, where the buffer reader can
  // refuse with its own reason.
  return true;
}
std::string samePath(const std::string& path, void*) {
  return path;
}
bool readThrough(std::vector<unsigned char>* out, std::string* err, const std::string& uri,
                 void* reader) {
  std::string why;
  // `reader` is the user-data pointer decodeModel registers with the hooks, so the
  // ModelBufferReader behind it must live until parsing ends.
  if ((*static_cast<const ModelBufferReader*>(reader))(uri, *out, why)) return true;
  if (err != nullptr) *err = why;
  return false;
}
bool noWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
  return false;
}

// Nodes in an order where parents come first, walked with a stack of its own (a chain of
// nodes may be as long as the file allows). A node must have at most one parent, and every
// node must hang from a root: a node in a cycle of children is refused.
bool orderNodes(const tinygltf::Model& g, std::vector<int>& parentOf, std::vector<int>& order,
                std::vector<int>& slot, std::string& error) {
  // parentOf gives each node's parent, or -1 for a root; order lists node numbers; slot is the
  // inverse of order. If node 0 has child 2 and node 2 has child 1, then parentOf is -1, 2, 0,
  // order is 0, 2, 1 and slot is 0, 2, 1.
  const std::size_t count = g.nodes.size();
  parentOf.assign(count, -1);
  for (std::size_t i = 0; i < count; ++i)
    for (int c : g.nodes[i].children) {
      if (c < 0 || static_cast<std::size_t>(c) >= count) {
        error = "node " + str(i) + " has a child " + std::to_string(c) + " that does not exist";
        return false;
      }
      auto& p = parentOf[static_cast<std::size_t>(c)];
      // This also refuses a child listed twice by the same node. One parent at most means the walk
      // below reaches no node twice, so it ends.
      if (p >= 0) {
        error = "node " + std::to_string(c) + " is the child of two nodes";
        return false;
      }
      p = static_cast<int>(i);
    }
  order.clear();
  order.reserve(count);
  slot.assign(count, -1);
  std::vector<int> stack;
  for (std::size_t root = 0; root < count; ++root) {
    if (parentOf[root] >= 0) continue;
    stack.push_back(static_cast<int>(root));
    while (!stack.empty()) {
      const int n = stack.back();
      stack.pop_back();
      slot[static_cast<std::size_t>(n)] = static_cast<int>(order.size());
      order.push_back(n);
      const auto& children = g.nodes[static_cast<std::size_t>(n)].children;
      // Children are pushed last to first so that the first child is popped first and siblings
      // keep the file's order.
      for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back(*c);
    }
  }
  // Each node of a cycle has a parent, so no root leads to it and its slot stays -1. With 0 and 1
  // as each other's child there is no root at all, order stays empty and the message names node 0.
  if (order.size() < count) {
    const auto left = std::find(slot.begin(), slot.end(), -1) - slot.begin();
    error = "node " + std::to_string(left) + " is in a cycle of children";
    return false;
  }
  return true;
}

// The bytes of image `index` as the file stores them (PNG or JPEG); empty when it is an
// external file, which models of this game do not use.
bool encodedImage(const tinygltf::Model& g, const tinygltf::Image& img,
                  std::span<const unsigned char>& out, std::string& error) {
  if (img.bufferView < 0) {
    // The span only points into the parsed model, here or in one of its buffers, so it must not
    // outlive that model.
    out = img.image;
    return true;
  }
  if (static_cast<std::size_t>(img.bufferView) >= g.bufferViews.size()) {
    error = "its buffer view does not exist";
    return false;
  }
  const auto& view = g.bufferViews[static_cast<std::size_t>(img.bufferView)];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= g.buffers.size()) {
    error = "its buffer view names no buffer";
    return false;
  }
  const auto& buf = g.buffers[static_cast<std::size_t>(view.buffer)].data;
  // The length is compared first so that the subtraction cannot wrap. In a buffer of 100 bytes a
  // view of 40 may start at 60 but not at 61.
  if (view.byteLength > buf.size() || view.byteOffset > buf.size() - view.byteLength) {
    error = "its buffer view runs past the end of its buffer";
    return false;
  }
  out = {buf.data() + view.byteOffset, view.byteLength};
  return true;
}

// Decodes image `index` into RGBA rows, after its header said it is small enough.
bool decodeImage(const tinygltf::Model& g, int index, ModelMesh& mesh, std::string& error) {
  const std::string name = "image " + std::to_string(index);
  std::span<const unsigned char> bytes;
  if (!encodedImage(g, g.images[static_cast<std::size_t>(index)], bytes, error)) {
    error = name + ": " + error;
    return false;
  }
  // An image without bytes is not an error: texturePixels stays empty and loadModel creates no
  // texture.
  if (bytes.empty()) return true;
  static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static constexpr unsigned char kJpeg[] = {0xFF, 0xD8, 0xFF};
  auto startsWith = [&](std::span<const unsigned char> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  // stb_image would try other formats too; the signature test limits what reaches it to these two.
  if (!startsWith(kPng) && !startsWith(kJpeg)) {
    error = name + " is neither a PNG nor a JPEG";
    return false;
  }
  // stb_image takes the length as an int, and the cap of 64 MiB fits one.
  const int size = static_cast<int>(std::min<std::size_t>(bytes.size(), Limits::kFileBytes));
  int w = 0, h = 0, channels = 0;
  if (stbi_info_from_memory(bytes.data(), size, &w, &h, &channels) == 0) {
    error = name + " cannot be read: " + stbi_failure_reason();
    return false;
  }
  // The size is judged from the header, before any pixels are allocated. The largest image
  // allowed, 4096 x 4096 at 4 bytes a pixel, takes 64 MiB.
  if (w < 1 || h < 1 || w > Limits::kTextureSide || h > Limits::kTextureSide) {
    error = name + " is " + std::to_string(w) + " x " + std::to_string(h) + " pixels; at most " +
            std::to_string(Limits::kTextureSide) + " on a side";
    return false;
  }
  int dw = 0, dh = 0;
  // The final 4 asks for RGBA whatever the file holds, so `channels` does not affect the size of
  // the copy below.
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), size, &dw, &dh, &channels, 4);
  // The limit was applied to the header's size and the copy uses it too, so a decoded image of
  // another size is refused.
  if (pixels == nullptr || dw != w || dh != h) {
    if (pixels != nullptr) stbi_image_free(pixels);
    error = name + " cannot be decoded";
    return false;
  }
  mesh.textureWidth = w;
  mesh.textureHeight = h;
  mesh.texturePixels.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return true;
}

// Values outside 0..1 are clamped before scaling: 1.7 gives 255 and -0.2 gives 0.
std::uint8_t unitByte(float v) {
  return saturatingCast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
}

// The vertices and indices of every triangle mesh the nodes place, and the first base-colour
// texture they use.
bool readMeshes(const tinygltf::Model& g, const std::vector<Mat4>& global, ModelMesh& mesh,
                Vec3& lo, Vec3& hi, std::string& error) {
  // Only the first skin counts. A node that uses a different skin is handled as static and placed
  // by its own matrix.
  const tinygltf::Skin* skin = g.skins.empty() ? nullptr : &g.skins[0];
  const int jointCount = skin != nullptr ? static_cast<int>(skin->joints.size()) : 0;
  std::size_t parts = 0;
  bool textured = false;
  for (std::size_t ni = 0; ni < g.nodes.size(); ++ni) {
    const auto& node = g.nodes[ni];
    // A mesh that several nodes use is copied once per node, so the limits below count placed
    // copies, not the file's meshes.
    if (node.mesh < 0 || node.mesh >= static_cast<int>(g.meshes.size())) continue;
    const bool skinnedNode = skin != nullptr && node.skin == 0;
    // A skinned mesh is placed by its joints; a static one by its node.
    const Mat4 place = skinnedNode ? Mat4{} : global[ni];
    const auto& primitives = g.meshes[static_cast<std::size_t>(node.mesh)].primitives;
    for (std::size_t pi = 0; pi < primitives.size(); ++pi) {
      const auto& prim = primitives[pi];
      // tinygltf leaves the mode at -1 when the file gives none, and glTF's default is triangles.
      // Points, lines, strips and fans are skipped without an error.
      if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) continue;
      const std::string where = "mesh " + std::to_string(node.mesh) + " part " + str(pi);
      auto has = [&](const char* key) { return prim.attributes.count(key) > 0; };
      // at() throws on a missing key, so has() must be asked before each call of this.
      auto read = [&](const char* key, int width, std::initializer_list<int> types, Elements& e) {
        return attribute(g, prim.attributes.at(key), where + " " + key, width, types, e, error);
      };
      if (!has("POSITION")) continue;
      // Parts are counted even when they hold no vertices, which bounds the work of a file that
      // repeats empty parts many times.
      if (++parts > Limits::kMeshParts) {
        error = "more than " + str(Limits::kMeshParts) + " mesh parts";
        return false;
      }
      constexpr int kFloat = TINYGLTF_COMPONENT_TYPE_FLOAT;
      constexpr int kByte = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
      constexpr int kShort = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
      Elements pos, nrm, col, uv, jnt, wgt;
      if (!read("POSITION", 3, {kFloat}, pos)) return false;
      // The total never passes the limit, so the subtraction cannot wrap. With 1048000 vertices
      // stored, a part of 576 still fits and one of 577 is refused.
      if (pos.count > Limits::kVertices - mesh.vertices.size()) {
        error = "more than " + str(Limits::kVertices) + " vertices";
        return false;
      }
      // Colours need only three components; with RGB data the alpha keeps its default of 1.
      const bool hasNormal = has("NORMAL"), hasColour = has("COLOR_0"), hasUv = has("TEXCOORD_0");
      // Joints and weights are used only as a pair; with one of them missing the part counts as
      // static.
      const bool hasJoints = skinnedNode && has("JOINTS_0") && has("WEIGHTS_0");
      if ((hasNormal && !read("NORMAL", 3, {kFloat}, nrm)) ||
          (hasColour && !read("COLOR_0", 3, {kFloat, kByte, kShort}, col)) ||
          (hasUv && !read("TEXCOORD_0", 2, {kFloat, kByte, kShort}, uv)) ||
          (hasJoints && (!read("JOINTS_0", 4, {kByte, kShort}, jnt) ||
                         !read("WEIGHTS_0", 4, {kFloat, kByte, kShort}, wgt))))
        return false;
      // An attribute that was not read has null data and is passed over. This check lets the
      // vertex loop use one index for all attributes; surplus elements are ignored.
      for (const Elements* e : {&nrm, &col, &uv, &jnt, &wgt})
        if (e->data != nullptr && e->count < pos.count) {
          error = where + ": an attribute has fewer elements than POSITION";
          return false;
        }
      float base[4] = {1, 1, 1, 1};
      if (prim.material >= 0 && prim.material < static_cast<int>(g.materials.size())) {
        const auto& pbr = g.materials[static_cast<std::size_t>(prim.material)].pbrMetallicRoughness;
        for (std::size_t k = 0; k < 4 && k < pbr.baseColorFactor.size(); ++k)
          base[k] = static_cast<float>(pbr.baseColorFactor[k]);
        const int tex = pbr.baseColorTexture.index;
        // The model has room for one texture, so the first usable one wins. `textured` is set
        // before decoding, so no second image is tried even if the first turns out empty.
        if (!textured && tex >= 0 && tex < static_cast<int>(g.textures.size())) {
          const int src = g.textures[static_cast<std::size_t>(tex)].source;
          if (src >= 0 && src < static_cast<int>(g.images.size())) {
            textured = true;
            if (!decodeImage(g, src, mesh, error)) return false;
          }
        }
      }
      // Each part numbers its vertices from 0, while the model has one shared buffer. If 100
      // vertices are already stored, the part's index 2 becomes 102.
      const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
      for (std::size_t i = 0; i < pos.count; ++i) {
        Vertex v{};
        // These defaults stand for absent attributes: a normal along +Y, opaque white and texture
        // coordinate 0, 0.
        float p[3] = {0, 0, 0}, n[3] = {0, 1, 0}, c[4] = {1, 1, 1, 1}, t[2] = {0, 0};
        float j[4] = {0, 0, 0, 0}, w[4] = {1, 0, 0, 0};
        if (!readFloats(pos, i, p, 3) || (nrm.data && !readFloats(nrm, i, n, 3)) ||
            (col.data && !readFloats(col, i, c, std::min(col.components, 4))) ||
            (uv.data && !readFloats(uv, i, t, 2)) || (wgt.data && !readFloats(wgt, i, w, 4))) {
          error = notFinite(where + " vertex data");
          return false;
        }
        // The result can be ignored because joints were accepted only as bytes or shorts, which
        // always convert to finite floats.
        if (jnt.data) readFloats(jnt, i, j, 4);
        const Vec3 wp = place.point({p[0], p[1], p[2]});
        // Subtracting the transformed origin removes the translation, as a direction needs. Moved
        // by 5 along x, the normal 0, 1, 0 gives 5, 1, 0 minus 5, 0, 0, which is 0, 1, 0 again.
        const Vec3 wn = (place.point({n[0], n[1], n[2]}) - place.point({})).normalized();
        v.pos[0] = wp.x;
        v.pos[1] = wp.y;
        v.pos[2] = wp.z;
        v.normal[0] = wn.x;
        v.normal[1] = wn.y;
        v.normal[2] = wn.z;
        for (int k = 0; k < 4; ++k) v.colour[k] = unitByte(c[k] * base[k]);
        v.uv[0] = t[0];
        v.uv[1] = t[1];
        // decodeModel has already refused skins of more than kMaxJoints (48), so a joint number in
        // range fits a byte.
        for (int k = 0; k < 4; ++k) {
          // Joint numbers are whole and small once in range: only then are they converted.
          v.joints[k] = j[k] >= 0 && j[k] < static_cast<float>(jointCount)
                            ? static_cast<std::uint8_t>(j[k])
                            : 0;
          v.weights[k] = unitByte(w[k]);
        }
        // Without joint data w still holds its default 1, 0, 0, 0, so clearing the first weight
        // makes all four 0.
        if (!jnt.data) v.weights[0] = 0;  // a static part of a skinned model keeps its place
        lo = {std::min(lo.x, wp.x), std::min(lo.y, wp.y), std::min(lo.z, wp.z)};
        hi = {std::max(hi.x, wp.x), std::max(hi.y, wp.y), std::max(hi.z, wp.z)};
        mesh.vertices.push_back(v);
      }
      if (prim.indices >= 0) {
        Elements idx;
        if (!attribute(g, prim.indices, where + " indices", 1,
                       {kByte, kShort, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT}, idx, error))
          return false;
        if (idx.count > Limits::kIndices - mesh.indices.size()) {
          error = "more than " + str(Limits::kIndices) + " indices";
          return false;
        }
        for (std::size_t i = 0; i < idx.count; ++i) {
          // The index is checked against this part's own count before `first` is added, so a part
          // cannot reach another part's vertices.
          const std::uint32_t k = readIndex(idx, i);
          if (k >= pos.count) {
            error = where + ": index " + str(i) + " names vertex " + std::to_string(k) + " of " +
                    str(pos.count);
            return false;
          }
          mesh.indices.push_back(first + k);
        }
      } else {
        if (pos.count > Limits::kIndices - mesh.indices.size()) {
          error = "more than " + str(Limits::kIndices) + " indices";
          return false;
        }
        // A part without indices gets 0, 1, 2... written out, so the index buffer covers every
        // part that was read.
        for (std::size_t i = 0; i < pos.count; ++i)
          mesh.indices.push_back(first + static_cast<std::uint32_t>(i));
      }
    }
  }
  return true;
}

// The skeleton of the first skin: rest poses in parent-first order, joints, inverse binds and
// every clip, each key read from data checked to hold it.
bool readSkeleton(const tinygltf::Model& g, const std::vector<int>& parentOf,
                  const std::vector<int>& order, const std::vector<int>& slot, Model& model,
                  std::string& error) {
  // The caller must have made sure there is a skin. All nodes are stored, not just joints, because
  // a joint may hang from a node that is not one.
  const tinygltf::Skin& skin = g.skins[0];
  model.parent.resize(order.size());
  model.rest.resize(order.size());
  for (std::size_t s = 0; s < order.size(); ++s) {
    const int n = order[s];
    const int p = parentOf[static_cast<std::size_t>(n)];
    // Parents change from node numbers to positions in order, so a parent's position is always
    // smaller than its child's. For order 0, 2, 1 with 0 above 2 above 1, model.parent becomes -1,
    // 0, 1.
    model.parent[s] = p >= 0 ? slot[static_cast<std::size_t>(p)] : -1;
    model.rest[s] = poseOf(g.nodes[static_cast<std::size_t>(n)]);
  }
  Elements ibm;
  const bool hasIbm = skin.inverseBindMatrices >= 0;
  if (hasIbm) {
    if (!attribute(g, skin.inverseBindMatrices, "inverse bind matrices", 16,
                   {TINYGLTF_COMPONENT_TYPE_FLOAT}, ibm, error))
      return false;
    if (ibm.count < skin.joints.size()) {
      error = "the skin has fewer inverse bind matrices than joints";
      return false;
    }
  }
  for (std::size_t k = 0; k < skin.joints.size(); ++k) {
    const int jn = skin.joints[k];
    if (jn < 0 || static_cast<std::size_t>(jn) >= g.nodes.size()) {
      error = "skin joint " + str(k) + " names a node that does not exist";
      return false;
    }
    // orderNodes succeeds only when it has given every node a slot, so this is never -1.
    model.joints.push_back(slot[static_cast<std::size_t>(jn)]);
    Mat4 m;
    if (hasIbm && !readFloats(ibm, k, m.m.data(), 16)) {
      error = notFinite("inverse bind matrices");
      return false;
    }
    model.inverseBind.push_back(m);
  }
  // Keys are summed over all clips and channels, and a sampler that two channels share counts
  // twice because its keys are copied twice.
  std::size_t keys = 0;
  for (std::size_t ai = 0; ai < g.animations.size(); ++ai) {
    const auto& anim = g.animations[ai];
    Clip clip;
    clip.name = anim.name;
    for (std::size_t ci = 0; ci < anim.channels.size(); ++ci) {
      const auto& ch = anim.channels[ci];
      // A channel with an unusable sampler or target is dropped, while bad key data further down
      // refuses the whole file.
      if (ch.sampler < 0 || ch.sampler >= static_cast<int>(anim.samplers.size())) continue;
      if (ch.target_node < 0 || static_cast<std::size_t>(ch.target_node) >= g.nodes.size())
        continue;
      Clip::Channel c;
      c.node = slot[static_cast<std::size_t>(ch.target_node)];
      c.path = ch.target_path == "translation" ? 0
               : ch.target_path == "rotation"  ? 1
               : ch.target_path == "scale"     ? 2
                                               : -1;
      // Other targets, such as glTF's morph "weights", are left out.
      if (c.path < 0) continue;
      const int width = c.path == 1 ? 4 : 3;
      const auto& smp = anim.samplers[static_cast<std::size_t>(ch.sampler)];
      const bool cubic = smp.interpolation == "CUBICSPLINE";
      const std::string where = "animation " + str(ai) + " channel " + str(ci);
      Elements in, out;
      // Times must be floats; the empty list lets values be of any component type that elementsOf
      // accepts.
      if (!attribute(g, smp.input, where + " times", 1, {TINYGLTF_COMPONENT_TYPE_FLOAT}, in,
                     error) ||
          !attribute(g, smp.output, where + " values", width, {}, out, error))
        return false;
      if (in.count > Limits::kClipKeys - keys) {
        error = "more than " + str(Limits::kClipKeys) + " animation keys";
        return false;
      }
      keys += in.count;
      // Cubic splines store in-tangent, value, out-tangent: keep the value.
      if (out.count / (cubic ? 3 : 1) < in.count) {
        // With cubic data each key needs three elements, so 10 elements serve 3 keys and a fourth
        // time is refused.
        error = where + " has fewer values than times";
        return false;
      }
      c.times.reserve(in.count);
      c.values.reserve(in.count * static_cast<std::size_t>(width));
      for (std::size_t i = 0; i < in.count; ++i) {
        float t = 0;
        float v[4] = {0, 0, 0, 1};
        // For a cubic key i = 2 the three elements are 6, 7 and 8, and element 7 is the value.
        if (!readFloats(in, i, &t, 1) || !readFloats(out, cubic ? i * 3 + 1 : i, v, width)) {
          error = notFinite(where);
          return false;
        }
        c.times.push_back(t);
        c.values.insert(c.values.end(), v, v + width);
        // The duration is the latest key time of all channels, and stays 0 for a clip without
        // keys.
        clip.duration = std::max(clip.duration, t);
      }
      // Channels without keys are dropped, so each stored channel has at least one time and value
      // to sample.
      if (!c.times.empty()) clip.channels.push_back(std::move(c));
    }
    // The clip is added even when it has no channels, so clips keep the numbering of the file's
    // animations.
    model.clips.push_back(std::move(clip));
  }
  return true;
}

}  // namespace

// On failure `model` and `mesh` may be partly filled and should be discarded. Both are appended
// to, so they should come in empty.
bool decodeModel(std::span<const std::uint8_t> bytes, bool binary,
                 const ModelBufferReader& readBuffer, Model& model, ModelMesh& mesh,
                 std::string& error) {
  // Besides bounding the work, this keeps the size within the unsigned int that tinygltf takes.
  if (bytes.size() > Limits::kFileBytes) {
    error = "larger than " + str(Limits::kFileBytes >> 20) + " MiB";
    return false;
  }
  std::string_view json(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (binary && !model_layout::glbJson(bytes, json, error)) return false;
  // The layout check runs before tinygltf sees the file, so JSON that it refuses never reaches the
  // parser.
  if (!model_layout::checkLayout(json, error)) return false;

  tinygltf::TinyGLTF reader;
  reader.SetImageLoader(keepImageBytes, nullptr);
  // The hooks pass user data as a plain void pointer, hence the const_cast; readThrough turns it
  // back into a const reader.
  reader.SetFsCallbacks(
      {anyFile, samePath, readThrough, noWrite, const_cast<ModelBufferReader*>(&readBuffer)});
  tinygltf::Model g;
  std::string warn;
  const auto size = static_cast<unsigned int>(bytes.size());
  const bool ok = binary ? reader.LoadBinaryFromMemory(&g, &error, &warn, bytes.data(), size, "")
                         : reader.LoadASCIIFromString(&g, &error, &warn, json.data(), size, "");
  if (!ok) {
    while (!error.empty() && error.back() == '\n') error.pop_back();
    if (error.empty()) error = "not a glTF model";
    return false;
  }

  std::vector<int> parentOf, order, slot;
  if (!orderNodes(g, parentOf, order, slot, error)) return false;
  std::vector<Mat4> global(g.nodes.size());
  // `global` is indexed by node number but filled in `order`, so a parent's matrix is finished
  // before its children use it.
  for (int n : order) {
    const Mat4 local = nodeMatrix(g.nodes[static_cast<std::size_t>(n)]);
    const int p = parentOf[static_cast<std::size_t>(n)];
    global[static_cast<std::size_t>(n)] =
        p >= 0 ? global[static_cast<std::size_t>(p)] * local : local;
  }

  const bool skinned = !g.skins.empty();
  // The node limit applies only to skinned files; a static model may have more, since its nodes
  // are baked into the vertices.
  if (skinned &&
      (static_cast<int>(g.skins[0].joints.size()) > kMaxJoints || g.nodes.size() > 128)) {
    error = "a skeleton of more than " + std::to_string(kMaxJoints) + " joints or 128 nodes";
    return false;
  }

  // The bounds start inside out, so the first vertex replaces both corners.
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  if (!readMeshes(g, global, mesh, lo, hi, error)) return false;
  // Parts with zero vertices also end here, before the inside-out bounds could be used for the
  // fit.
  if (mesh.vertices.empty()) {
    error = "no triangle mesh in the file";
    return false;
  }

  // Fit the bind pose's bounds into the unit box.
  const Vec3 boxSize{std::max(hi.x - lo.x, 1e-6f), std::max(hi.y - lo.y, 1e-6f),
                     std::max(hi.z - lo.z, 1e-6f)};
  const Vec3 centre = (lo + hi) * 0.5f;
  // The right-hand matrix acts first, moving the centre to the origin before scaling. For x from 2
  // to 6 the size is 4 and the centre 4, so 2 maps to -0.5 and 6 to 0.5. Axes scale separately, so
  // proportions are not kept, and the 1e-6 floor avoids dividing by zero on a flat model.
  model.fit = Mat4::trs({}, Quat{}, {1 / boxSize.x, 1 / boxSize.y, 1 / boxSize.z}) *
              Mat4::trs(centre * -1.0f, Quat{}, {1, 1, 1});
  return !skinned || readSkeleton(g, parentOf, order, slot, model, error);
}

// Needs a current GL context. A failed load creates no GL objects, because all the steps that can
// return false come before the first GL call.
bool loadModel(const std::filesystem::path& file, Model& model, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!readModelFile(file, bytes, error)) return false;
  // The lambda holds `file` by reference, which is enough because it is used only during the
  // decodeModel call below.
  const ModelBufferReader readBuffer = [&file](const std::string& uri,
                                               std::vector<unsigned char>& out, std::string& why) {
    return readModelBuffer(file, uri, out, why);
  };
  ModelMesh mesh;
  if (!decodeModel(bytes, file.extension() == ".glb", readBuffer, model, mesh, error)) return false;
  model.name = file.stem().string();
  if (!mesh.texturePixels.empty()) {
    glGenTextures(1, &model.texture);
    glBindTexture(GL_TEXTURE_2D, model.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, mesh.textureWidth, mesh.textureHeight, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, mesh.texturePixels.data());
    // GL's default minifying filter expects mipmaps. None are made here, so without this line the
    // texture would be incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  uploadModel(model, mesh.vertices, mesh.indices);
  return true;
}

}  // namespace vel::render
