// Model files without a window: every model of the game decodes, and hostile or broken files
// (the regression inputs of the model fuzz target, and a few too large to commit) are refused
// with a message that says what is wrong, never a crash or an allocation past the limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/model.h"

namespace vel::render {
namespace {

// parent_path() drops the last part of the path, so the macro has to name the scenes folder
// without a trailing slash, or the result would stay inside that folder.
const std::filesystem::path kSeeds =
    std::filesystem::path(VELLICOR_SCENES_DIR).parent_path() / "fuzz" / "seeds" / "model";

// The result of one decode, filled in place through a reference. Each file needs a fresh one, or
// values left by an earlier file could pass for its own.
struct Decoded {
  bool ok = false;
  std::string error;
  Model model;
  ModelMesh mesh;
};

void decode(const std::vector<std::uint8_t>& bytes, bool binary, Decoded& out) {
  // Fails for whatever uri it is asked for, so a model here has to carry its buffers itself, in a
  // data uri or in the GLB's own chunk, and no test can come to depend on a neighbouring file.
  const ModelBufferReader noFiles = [](const std::string& uri, std::vector<unsigned char>&,
                                       std::string& error) {
    error = "no file " + uri;
    return false;
  };
  out.ok = decodeModel(bytes, binary, noFiles, out.model, out.mesh, out.error);
}

// A file that cannot be opened gives an empty vector and no error of its own.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> textBytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// A glTF JSON text of one triangle (its buffer in a data uri) whose nodes are `nodes`.
std::string triangleWithNodes(const std::string& nodes) {
  // Three corners of three 4-byte floats make the 36 bytes of byteLength. The nodes go in
  // unchecked, so the caller passes comma-separated objects without a trailing comma.
  return R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":36,"uri":"data:application/)"
         R"(octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],)"
         R"("bufferViews":[{"buffer":0,"byteLength":36}],"accessors":[{"bufferView":0,)"
         R"("componentType":5126,"count":3,"type":"VEC3"}],"meshes":[{"primitives":[{)"
         R"("attributes":{"POSITION":0}}]}],"nodes":[)" +
         nodes + "]}";
}

TEST(ModelFiles, EveryModelOfTheGameDecodes) {
  const auto models = std::filesystem::path(VELLICOR_ASSETS_DIR) / "models";
  int count = 0, textured = 0, skinned = 0;
  for (const auto& entry : std::filesystem::directory_iterator(models)) {
    Decoded d;
    decode(fileBytes(entry.path()), true, d);
    ASSERT_TRUE(d.ok) << entry.path() << ": " << d.error;
    EXPECT_FALSE(d.mesh.indices.empty()) << entry.path();
    // An index equal to the vertex count is already one past the end, hence the strict comparison:
    // with 3 vertices the indices run from 0 to 2.
    for (std::uint32_t i : d.mesh.indices) ASSERT_LT(i, d.mesh.vertices.size()) << entry.path();
    ++count;
    textured += d.mesh.texturePixels.empty() ? 0 : 1;
    if (d.model.skinned()) {
      ++skinned;
      EXPECT_FALSE(d.model.clips.empty()) << entry.path();
      EXPECT_EQ(d.model.joints.size(), d.model.inverseBind.size()) << entry.path();
    }
  }
  // Lower bounds let the shipped set grow. They also catch an empty folder, for which the loop
  // would check nothing and pass.
  EXPECT_GE(count, 20);
  EXPECT_GE(textured, 5);  // the big cats' skins
  EXPECT_GE(skinned, 10);
}

TEST(ModelFiles, GoodRegressionInputsDecode) {
  for (const char* name :
       {"triangle.gltf", "triangle.glb", "skinned.gltf", "small-png.gltf", "node-chain.gltf"}) {
    Decoded d;
    // The ending of the name, not the bytes, chooses between binary and JSON decoding.
    decode(fileBytes(kSeeds / name), std::string_view(name).ends_with(".glb"), d);
    EXPECT_TRUE(d.ok) << name << ": " << d.error;
    EXPECT_EQ(d.mesh.indices.size(), 3u) << name;
  }
  Decoded png;
  decode(fileBytes(kSeeds / "small-png.gltf"), false, png);
  EXPECT_EQ(png.mesh.textureWidth, 2);
  // 2 x 2 pixels of 4 bytes each, 16 bytes; with the width known to be 2, this settles the height
  // as well.
  EXPECT_EQ(png.mesh.texturePixels.size(), 2u * 2u * 4u);
  Decoded skin;
  decode(fileBytes(kSeeds / "skinned.gltf"), false, skin);
  ASSERT_EQ(skin.model.clips.size(), 1u);
  EXPECT_EQ(skin.model.clips[0].channels[0].times.size(), 2u);
  EXPECT_FLOAT_EQ(skin.model.clips[0].duration, 1.0f);
}

TEST(ModelFiles, HostileFilesAreRefusedWithWhatIsWrong) {
  const struct {
    const char* file;
    const char* says;
  } cases[] = {
      {"view-offset-wrap.gltf", "buffer view 0 runs past the end of buffer 0"},
      {"accessor-offset-wrap.gltf", "more than its buffer view holds"},
      {"short-stride.gltf", "stride is shorter than one element"},
      {"huge-vertex-count.gltf", "claims 200000000 elements"},
      {"huge-index-count.gltf", "indices) claims 200000000 elements"},
      {"huge-key-count.gltf", "times) claims 200000000 elements"},
      {"index-past-vertices.gltf", "index 2 names vertex 7 of 3"},
      {"float-indices.gltf", "indices) does not hold the values it must"},
      {"float-joints.gltf", "JOINTS_0) does not hold the values it must"},
      {"infinite-position.gltf", "not a finite number"},
      {"node-cycle.gltf", "node 1 is the child of two nodes"},
      {"node-own-child.gltf", "node 0 is in a cycle of children"},
      {"node-missing-child.gltf", "node 0 has a child 5 that does not exist"},
      {"deep-extras.gltf", "its JSON"},
      {"fewer-values-than-times.gltf", "fewer values than times"},
      {"joint-missing-node.gltf", "skin joint 1 names a node that does not exist"},
      {"huge-png.gltf", "image 0 is 16384 x 16384 pixels; at most 4096 on a side"},
      {"not-an-image.gltf", "image 0 is neither a PNG nor a JPEG"},
      {"image-view-past-buffer.gltf", "buffer view 0 runs past the end of buffer 0"},
      {"json-chunk-past-end.glb", "JSON chunk runs past the end"},
      {"buffer-longer-than-chunk.glb", "byteLength"},
  };
  // Only a piece of each message is compared, so the wording around it can change while the place
  // and the cause have to stay.
  for (const auto& c : cases) {
    Decoded d;
    decode(fileBytes(kSeeds / c.file), std::string_view(c.file).ends_with(".glb"), d);
    EXPECT_FALSE(d.ok) << c.file;
    EXPECT_NE(d.error.find(c.says), std::string::npos) << c.file << ": " << d.error;
    // The result is new for each case, so pixels found here could only have been left by the
    // refused file itself.
    EXPECT_TRUE(d.mesh.texturePixels.empty()) << c.file;
  }
}

// Too large to commit: a chain of 100,000 nodes (walked without recursion, the mesh at its end
// placed by all of them), one mesh placed by more nodes than the limit of mesh parts, JSON
// nested 100,000 deep, and "extras" of more values than the limit.
TEST(ModelFiles, LongChainsLoadAndAmplifiedFilesAreRefused) {
  constexpr int kChain = 100000;
  std::string chain;
  // Nodes 0 to 99,998 each name the next as their child and move up by 1; node 99,999 carries the
  // mesh. The expected height is therefore 99,999, a whole number that a float holds exactly.
  for (int i = 0; i < kChain - 1; ++i)
    chain += R"({"translation":[0,1,0],"children":[)" + std::to_string(i + 1) + "]},";
  chain += R"({"mesh":0})";
  Decoded d;
  decode(textBytes(triangleWithNodes(chain)), false, d);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_FLOAT_EQ(d.mesh.vertices[0].pos[1], static_cast<float>(kChain - 1));

  std::string many;
  // The <= writes one node more than the limit, 65,537 for 65,536. They share one small mesh, so
  // the text stays modest while the decoded mesh would not.
  for (std::size_t i = 0; i <= ModelLimits::kMeshParts; ++i) many += R"({"mesh":0},)";
  many.pop_back();
  Decoded parts;
  decode(textBytes(triangleWithNodes(many)), false, parts);
  EXPECT_FALSE(parts.ok);
  EXPECT_NE(parts.error.find("more than 65536 mesh parts"), std::string::npos) << parts.error;

  // The brackets close properly, so it is the depth that has to be refused, not the syntax.
  const std::string deep = triangleWithNodes(R"({"mesh":0,"extras":)" + std::string(100000, '[') +
                                             std::string(100000, ']') + "}");
  Decoded nested;
  decode(textBytes(deep), false, nested);
  EXPECT_FALSE(nested.ok);
  EXPECT_NE(nested.error.find("its JSON"), std::string::npos) << nested.error;

  std::string wide = R"({"mesh":0,"extras":[0)";
  // With the 0 already in the list this makes 1,048,577 numbers in "extras" alone, one over the
  // limit however the rest of the text is counted.
  for (std::size_t i = 0; i < ModelLimits::kJsonValues; ++i) wide += ",0";
  Decoded values;
  decode(textBytes(triangleWithNodes(wide + "]}")), false, values);
  EXPECT_FALSE(values.ok);
  EXPECT_NE(values.error.find("more than 1048576 values"), std::string::npos) << values.error;
}

}  // namespace
}  // namespace vel::render
