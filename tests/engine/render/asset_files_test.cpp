// The window's own data files (models and the buffers they name, sounds, the sprite sheet, the
// font) are read through the data-file reader: a FIFO, a device, a folder or a file leaving the
// data folder is refused at once with a message naming it, never waited on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/render/model.h"
#include "engine/render/model_files.h"
#include "engine/render/ui_font.h"
#include "engine/render/ui_sprites.h"
#include "tests/support/temp_dir.h"

namespace vel {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A folder holding one of each hostile kind of file under `name`, beside a real one.
class AssetFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data);
    std::ofstream(dir.path() / "secret.bin") << "secret!!";
    fs::create_symlink(dir.path() / "secret.bin", data / "out.bin");
    ASSERT_EQ(::mkfifo((data / "pipe.bin").c_str(), 0600), 0);
    fs::create_directory(data / "folder.bin");
    fs::create_symlink("/dev/zero", data / "zero.bin");
    std::ofstream(data / "ok.bin") << "12345678";
  }
  test::TempDir dir{"vellicor-assets"};
  const fs::path data = dir.path() / "models";
};

// A glTF model naming one buffer by `uri`, of 8 bytes.
std::string gltfWithBuffer(const std::string& uri) {
  return R"({"asset": {"version": "2.0"}, "buffers": [{"uri": ")" + uri +
         R"(", "byteLength": 8}]})";
}

TEST_F(AssetFiles, AModelsBuffersStayInItsFolderAndMustBeRegularFiles) {
  struct Case {
    const char* uri;
    std::string message;  // empty: loads
  };
  const std::vector<Case> cases = {
      {"ok.bin", ""},
      {"../secret.bin", "a path climbing out with \"..\""},
      {"../../../../../../etc/passwd", "a path climbing out with \"..\""},
      {"%2e%2e/secret.bin", "a path climbing out with \"..\""},  // decoded before it is opened
      {"/etc/passwd", "an absolute path"},
      {"out.bin", "a link leading outside the folder"},
      {"pipe.bin", "a named pipe, not a regular file"},
      {"folder.bin", "a folder, not a regular file"},
      {"zero.bin", "a link leading outside the folder"},  // to /dev/zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    std::ofstream(data / "m.gltf") << gltfWithBuffer(c.uri);
    // As the window loads a model: its bytes, and its buffers by uri, through the reader.
    std::vector<unsigned char> model;
    std::string error;
    ASSERT_TRUE(render::readModelFile(data / "m.gltf", model, error)) << error;
    const render::ModelBufferReader readBuffer =
        [&](const std::string& uri, std::vector<unsigned char>& out, std::string& why) {
          return render::readModelBuffer(data / "m.gltf", uri, out, why);
        };
    render::Model decoded;
    render::ModelMesh mesh;
    EXPECT_FALSE(render::decodeModel(model, false, readBuffer, decoded, mesh, error));
    if (c.message.empty())
      EXPECT_EQ(error, "no triangle mesh in the file") << "the buffer was read";
    else
      EXPECT_TRUE(contains(error, c.message)) << error;
    // What the buffer reader of any model loader refuses, it refuses the same way.
    std::vector<unsigned char> bytes;
    EXPECT_EQ(render::readModelBuffer(data / "m.gltf", c.uri, bytes, error), c.message.empty())
        << error;
  }
}

TEST_F(AssetFiles, ModelsSoundsSpritesAndFontsRefuseWhatIsNoRegularFile) {
  for (const char* name : {"pipe.bin", "folder.bin", "zero.bin"}) {
    SCOPED_TRACE(name);
    const fs::path file = data / name;
    std::string error;
    std::vector<unsigned char> bytes;
    EXPECT_FALSE(render::readModelFile(file, bytes, error));
    EXPECT_TRUE(contains(error, ", not a regular file")) << error;

    audio::WavData wav;
    error.clear();
    EXPECT_FALSE(audio::readWav(file, wav, error));
    EXPECT_TRUE(contains(error, ", not a regular file")) << error;

    render::UiFont font;
    error.clear();
    EXPECT_FALSE(font.init(file.string(), error));
    EXPECT_TRUE(contains(error, "cannot read the font " + file.string() + ": ")) << error;
    EXPECT_TRUE(contains(error, ", not a regular file")) << error;
  }
  // The sprite sheet and its index.
  for (const char* name : {"sprites.png", "sprites.txt"}) {
    SCOPED_TRACE(name);
    const fs::path sheet = dir.path() / "ui";
    fs::remove_all(sheet);
    fs::create_directories(sheet);
    std::ofstream(sheet / "sprites.png");
    std::ofstream(sheet / "sprites.txt");
    fs::remove(sheet / name);
    ASSERT_EQ(::mkfifo((sheet / name).c_str(), 0600), 0);
    render::UiSprites sprites;
    std::string error;
    std::vector<std::string> problems;
    EXPECT_FALSE(sprites.load(sheet, error, problems));
    EXPECT_EQ(error,
              "cannot read " + (sheet / name).string() + ": a named pipe, not a regular file");
  }
}

}  // namespace
}  // namespace vel
