// Stored profile values as a damaged or hand-edited profile file may hold them, read by the
// game: the input is lines `KEY TYPE VALUE` (TYPE int, float or string, or the raw number of
// the row's type column), written straight into the profile file's table so that any column
// may hold any kind of value. The profile is then opened as the game opens it, and the main
// menu and a level of "Tiger Scene" run on it for a few frames (the game reads most values as a
// scene starts).
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/profile/profile_stores.h"
#include "fuzz/fuzz_support.h"
#include "game/register_game_components.h"

namespace {

// Writes one row per line; a line that does not parse is skipped.
void writeRows(const std::filesystem::path& file, const std::string& text) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return;
  }
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT OR REPLACE INTO profile (key, type, int_value, real_value, text_value)"
                     " VALUES (?1, ?2, ?3, ?4, ?5)",
                     -1, &insert, nullptr);
  std::istringstream lines(text);
  std::string line;
  while (insert != nullptr && std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key, type, value;
    if (!(words >> key >> type)) continue;
    std::getline(words >> std::ws, value);
    const int code = type == "int"      ? 1
                     : type == "float"  ? 2
                     : type == "string" ? 3
                                        : std::atoi(type.c_str());
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    sqlite3_bind_text(insert, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, code);
    // The value goes into every column as text: the columns' affinities turn numbers into
    // numbers and leave anything else as text, as a hand edit would.
    for (int column : {3, 4, 5})
      sqlite3_bind_text(insert, column, value.c_str(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT);
    if (code == 2) sqlite3_bind_double(insert, 4, std::strtod(value.c_str(), nullptr));
    sqlite3_step(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

void play(vel::Engine& engine, const char* scene, int frames) {
  std::string error;
  if (!engine.loadSceneNow(scene, error)) return;
  for (int i = 0; i < frames; ++i) engine.frame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = vel::fuzz::workDir() / "profile.db";
  std::filesystem::remove(file);
  std::filesystem::remove(file.string() + "-wal");
  std::filesystem::remove(file.string() + "-shm");
  std::string error;
  if (vel::SqliteProfileStore::open(file, error) == nullptr) return 0;  // makes the table
  writeRows(file, std::string(reinterpret_cast<const char*>(data), size));

  auto store = vel::SqliteProfileStore::open(file, error);
  if (store == nullptr) return 0;  // refused with a message: also a sound outcome
  vel::EngineConfig config;
  config.scenesDir = VELLICOR_SCENES_DIR;
  vel::Engine engine(config);
  vel::registerEngineComponents(engine.registry());
  vel::registerGameComponents(engine.registry());
  engine.logRecord().disableSink();
  engine.setProfile(std::move(store));
  vel::SceneCatalog catalog;
  if (!catalog.read(config.scenesDir, error)) return 0;
  engine.setCatalog(catalog);
  play(engine, "MainMenu", 5);
  play(engine, "Tiger Scene", 20);
  return 0;
}
