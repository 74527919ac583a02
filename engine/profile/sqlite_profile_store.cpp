#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/files/data_files.h"
#include "engine/profile/profile_stores.h"
#include "platform/log.h"

namespace vel {

namespace {

// The marker that tells our profile files from every other SQLite file: the header's
// application id ("WVel") and, in the user version, the format of the table below.
constexpr std::int32_t kApplicationId = 0x5756656C;
constexpr std::int32_t kFormatVersion = 1;  // also in kRewriteVersion

// What a row's `type` column holds.
enum ValueType : int { kInt = 1, kFloat = 2, kString = 3 };

// One row a key. An int is in int_value, a string in text_value; a float keeps its exact bits
// in int_value and a readable copy in real_value.
constexpr const char* kCreateTable =
    "CREATE TABLE profile ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " int_value INTEGER,"
    " real_value REAL,"
    " text_value TEXT"
    ") WITHOUT ROWID";
constexpr const char* kSelectAll =
    "SELECT key, type, int_value, real_value, text_value FROM profile";
constexpr const char* kUpsert =
    "INSERT INTO profile (key, type, int_value, real_value, text_value)"
    " VALUES (?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, int_value = excluded.int_value,"
    " real_value = excluded.real_value, text_value = excluded.text_value";
constexpr const char* kDelete = "DELETE FROM profile WHERE key = ?1";
constexpr const char* kRewriteVersion = "PRAGMA user_version=1";  // kFormatVersion

// Owns one prepared statement.
class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }

  bool prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* get() const { return stmt_; }
  // Runs a statement that returns no rows; leaves it reset for the next run.
  bool run() {
    int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    return rc == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs `sql` (one statement) and reads the first column of its first row as an integer.
bool queryInt(sqlite3* db, const char* sql, sqlite3_int64& out) {
  Statement s;
  if (!s.prepare(db, sql)) return false;
  if (sqlite3_step(s.get()) != SQLITE_ROW) return false;
  out = sqlite3_column_int64(s.get(), 0);
  return true;
}

bool queryText(sqlite3* db, const char* sql, std::string& out) {
  Statement s;
  if (!s.prepare(db, sql)) return false;
  if (sqlite3_step(s.get()) != SQLITE_ROW) return false;
  const auto* text = sqlite3_column_text(s.get(), 0);
  out.assign(text ? reinterpret_cast<const char*>(text) : "");
  return true;
}

bool exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Owns the database connection.
struct Connection {
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { sqlite3_close_v2(db); }
  sqlite3* db = nullptr;
};

// Checkpoints off the frame. A checkpoint (copying the write-ahead log into the database and
// syncing both) takes milliseconds, so a commit does not run one: the automatic checkpoint is
// off and the engine checkpoints when it changes scenes, between frames; closing checkpoints
// what is left. Every commit is in the log before commit() returns, so it survives the
// process being killed whether or not a checkpoint has copied it yet. Only a log grown past
// kMaxLogPages without a scene change (thousands of commits) is checkpointed by the
// commit that outgrew it, so the log's file stays bounded.
constexpr int kMaxLogPages = 4096;  // 16 MiB of 4 KiB pages

// Called by SQLite after each commit with the log's size in pages.
int onWalCommit(void* due, sqlite3*, const char*, int pages) {
  if (pages >= kMaxLogPages) *static_cast<bool*>(due) = true;
  return SQLITE_OK;
}

struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

}  // namespace

struct SqliteProfileStore::Impl {
  using Entry = MemoryProfileStore::Entry;
  // A cached key. A deleted key stays as an absent slot until its deletion is committed.
  struct Slot {
    Entry value;
    bool present = true;
    bool dirty = false;
  };
  using Cache = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;

  std::filesystem::path file;
  Connection connection;  // declared before the statements, so it closes after them
  sqlite3*& db = connection.db;
  Statement begin, end, rollback, upsert, erase;
  bool checkpointDue = false;  // the log outgrew kMaxLogPages
  Cache cache;
  // Keys made room for and not in the file: a first write moves the node into the cache, a
  // committed deletion moves it back, so neither allocates.
  Cache reserved;
  // The slots written since the last successful commit (node pointers stay valid on rehash);
  // room for every key of the cache and of `reserved`.
  std::vector<Cache::value_type*> dirty;
  bool failing = false;  // the last commit failed; repeats are not logged again

  std::string name() const { return file.string(); }
  std::string sqliteError() const { return sqlite3_errmsg(db); }

  const Slot* find(std::string_view key) const {
    auto it = cache.find(key);
    return it == cache.end() || !it->second.present ? nullptr : &it->second;
  }

  // The slot for `key` (made when new), present and marked to be written at the next commit.
  Slot& touch(std::string_view key) {
    auto it = cache.find(key);
    if (it == cache.end()) {
      if (auto r = reserved.find(key); r != reserved.end()) {
        auto node = reserved.extract(r);
        node.mapped() = Slot{};
        it = cache.insert(std::move(node)).position;
      } else {
        it = cache.try_emplace(std::string(key)).first;
      }
    }
    if (!it->second.dirty) {
      it->second.dirty = true;
      dirty.push_back(&*it);
    }
    it->second.present = true;
    return it->second;
  }

  bool load(std::string& error);
  void checkpoint() {
    checkpointDue = false;
    int logged = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) !=
            SQLITE_OK ||
        logged != copied)
      return;
    // The first write after a complete checkpoint starts the log afresh and syncs its header
    // to disk; rewriting the format version the file already holds does that here, so that
    // no frame's commit waits for the disk.
    exec(db, kRewriteVersion);
  }
  bool writeSlot(const std::string& key, const Slot& slot);
  void commit();
};

bool SqliteProfileStore::Impl::load(std::string& error) {
  Statement select;
  if (!select.prepare(db, kSelectAll)) {
    error = "profile file " + name() +
            " is not a profile: its profile table is missing or damaged (" + sqliteError() + ")";
    return false;
  }
  sqlite3_stmt* s = select.get();
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    Slot slot;
    bool readable = true;
    switch (sqlite3_column_int(s, 1)) {
      case kInt: {
        sqlite3_int64 v = sqlite3_column_int64(s, 2);
        readable = sqlite3_column_type(s, 2) == SQLITE_INTEGER &&
                   v >= std::numeric_limits<std::int32_t>::min() &&
                   v <= std::numeric_limits<std::int32_t>::max();
        slot.value = static_cast<std::int32_t>(v);
        break;
      }
      case kFloat:
        if (sqlite3_column_type(s, 2) == SQLITE_INTEGER) {
          slot.value = std::bit_cast<float>(static_cast<std::uint32_t>(sqlite3_column_int64(s, 2)));
        } else if (sqlite3_column_type(s, 3) == SQLITE_NULL) {
          slot.value = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
        } else {
          slot.value = static_cast<float>(sqlite3_column_double(s, 3));
        }
        break;
      case kString: {
        readable = sqlite3_column_type(s, 4) != SQLITE_NULL;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
        slot.value =
            std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 4)));
        break;
      }
      default:
        readable = false;
    }
    if (!readable) {
      // Kept as an absent slot, so a later write or delete still replaces the row.
      logWarning("profile file " + name() + ": key \"" + key +
                 "\" holds an unreadable value; it reads as absent");
      slot.present = false;
    }
    cache.insert_or_assign(std::move(key), std::move(slot));
  }
  if (rc != SQLITE_DONE) {
    error = "profile file " + name() + " cannot be read: " + sqliteError();
    return false;
  }
  return true;
}

bool SqliteProfileStore::Impl::writeSlot(const std::string& key, const Slot& slot) {
  if (!slot.present) {
    sqlite3_bind_text(erase.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return erase.run();
  }
  sqlite3_stmt* s = upsert.get();
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_null(s, 3);
  sqlite3_bind_null(s, 4);
  sqlite3_bind_null(s, 5);
  if (const auto* i = std::get_if<std::int32_t>(&slot.value)) {
    sqlite3_bind_int(s, 2, kInt);
    sqlite3_bind_int(s, 3, *i);
  } else if (const auto* f = std::get_if<float>(&slot.value)) {
    // The exact bits go in the integer column: a REAL column loses the sign of zero and
    // turns NaN into NULL. The REAL copy is there for people reading the file.
    sqlite3_bind_int(s, 2, kFloat);
    sqlite3_bind_int64(s, 3, std::bit_cast<std::uint32_t>(*f));
    sqlite3_bind_double(s, 4, static_cast<double>(*f));
  } else {
    const auto& text = std::get<std::string>(slot.value);
    sqlite3_bind_int(s, 2, kString);
    sqlite3_bind_text(s, 5, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  return upsert.run();
}

void SqliteProfileStore::Impl::commit() {
  if (dirty.empty()) return;
  bool ok = begin.run();
  for (std::size_t i = 0; ok && i < dirty.size(); ++i) {
    ok = writeSlot(dirty[i]->first, dirty[i]->second);
  }
  ok = ok && end.run();
  if (!ok) {
    // Nothing of this batch reached the file; the cache keeps every change for the next try.
    if (!failing) {
      logWarning("profile file " + name() + ": saving failed (" + sqliteError() +
                 "); the changes are kept and saved at the next commit");
    }
    failing = true;
    if (sqlite3_get_autocommit(db) == 0) rollback.run();
    return;
  }
  failing = false;
  if (checkpointDue) checkpoint();
  for (auto* node : dirty) {
    node->second.dirty = false;
    if (!node->second.present) reserved.insert(cache.extract(cache.find(node->first)));
  }
  dirty.clear();
}

std::unique_ptr<SqliteProfileStore> SqliteProfileStore::open(const std::filesystem::path& file,
                                                             std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->file = file;
  const std::string name = file.string();
  const std::string cannotOpen = "profile file " + name + " cannot be opened: ";
  const std::string notProfile = "profile file " + name + " is not a profile: ";

  // SQLite gives special meaning to "" and ":memory:" (a throwaway database); an absolute path
  // is always a file.
  std::error_code pathError;
  const std::filesystem::path absolute =
      file.empty() ? file : std::filesystem::absolute(file, pathError);
  if (file.empty() || pathError) {
    error = cannotOpen + "it is not a usable path";
    return nullptr;
  }
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      error = cannotOpen + "its folder cannot be created (" + ec.message() + ")";
      return nullptr;
    }
  }
  int rc = sqlite3_open_v2(absolute.c_str(), &impl->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) {
    error = cannotOpen + (impl->db ? impl->sqliteError() : std::string(sqlite3_errstr(rc)));
    return nullptr;
  }
  sqlite3* db = impl->db;
  // Short: a commit that finds the file locked is retried at the next commit, not waited for.
  sqlite3_busy_timeout(db, 200);
  if (sqlite3_db_readonly(db, "main") == 1) {
    error = cannotOpen + "it is read-only";
    return nullptr;
  }

  // Look before writing anything: a file that is not ours must stay exactly as it is.
  sqlite3_int64 appId = 0, version = 0, objects = 0;
  if (!queryInt(db, "PRAGMA application_id", appId) ||
      !queryInt(db, "PRAGMA user_version", version) ||
      !queryInt(db, "SELECT count(*) FROM sqlite_schema", objects)) {
    int code = sqlite3_errcode(db);
    bool foreign = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    error = (foreign ? notProfile : cannotOpen) + impl->sqliteError();
    return nullptr;
  }
  const bool fresh = appId == 0 && version == 0 && objects == 0;
  if (!fresh) {
    if (appId != kApplicationId) {
      error = notProfile + (appId == 0 ? std::string("it holds other data and no profile marker")
                                       : "it belongs to another program (application id " +
                                             std::to_string(appId) + ")");
      return nullptr;
    }
    if (version > kFormatVersion) {
      error = notProfile + "its format version " + std::to_string(version) +
              " is newer than this game reads (" + std::to_string(kFormatVersion) + ")";
      return nullptr;
    }
    if (version < 1) {
      error = notProfile + "its format version " + std::to_string(version) + " is unknown";
      return nullptr;
    }
  }

  std::string mode;
  if (!queryText(db, "PRAGMA journal_mode=WAL", mode)) {
    error = cannotOpen + impl->sqliteError();
    return nullptr;
  }
  if (mode != "wal") {
    logWarning("profile file " + name + ": write-ahead logging is unavailable, using \"" + mode +
               "\"");
  }
  exec(db, "PRAGMA synchronous=NORMAL");

  if (fresh) {
    // The schema and its marker in one transaction, checked again in case another process
    // created the profile meanwhile.
    bool ok =
        exec(db, "BEGIN IMMEDIATE") && queryInt(db, "SELECT count(*) FROM sqlite_schema", objects);
    if (ok && objects == 0) {
      ok = exec(db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str()) &&
           exec(db, ("PRAGMA user_version=" + std::to_string(kFormatVersion)).c_str()) &&
           exec(db, kCreateTable);
    }
    ok = ok && exec(db, "COMMIT");
    if (!ok) {
      error = cannotOpen + "the new profile cannot be set up (" + impl->sqliteError() + ")";
      return nullptr;
    }
  }

  if (!impl->load(error)) return nullptr;
  if (mode == "wal") {
    sqlite3_wal_autocheckpoint(db, 0);
    sqlite3_wal_hook(db, onWalCommit, &impl->checkpointDue);
  }
  if (!impl->begin.prepare(db, "BEGIN IMMEDIATE") || !impl->end.prepare(db, "COMMIT") ||
      !impl->rollback.prepare(db, "ROLLBACK") || !impl->upsert.prepare(db, kUpsert) ||
      !impl->erase.prepare(db, kDelete)) {
    error = notProfile + "its profile table is damaged (" + impl->sqliteError() + ")";
    return nullptr;
  }
  return std::unique_ptr<SqliteProfileStore>(new SqliteProfileStore(std::move(impl)));
}

SqliteProfileStore::SqliteProfileStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqliteProfileStore::~SqliteProfileStore() {
  impl_->commit();
}

std::int32_t SqliteProfileStore::getInt(std::string_view key, std::int32_t fallback) {
  const auto* slot = impl_->find(key);
  const auto* v = slot ? std::get_if<std::int32_t>(&slot->value) : nullptr;
  return v ? *v : fallback;
}

float SqliteProfileStore::getFloat(std::string_view key, float fallback) {
  const auto* slot = impl_->find(key);
  const auto* v = slot ? std::get_if<float>(&slot->value) : nullptr;
  return v ? *v : fallback;
}

std::string SqliteProfileStore::getString(std::string_view key, std::string_view fallback) {
  const auto* slot = impl_->find(key);
  const auto* v = slot ? std::get_if<std::string>(&slot->value) : nullptr;
  return v ? *v : std::string(fallback);
}

void SqliteProfileStore::setInt(std::string_view key, std::int32_t value) {
  impl_->touch(key).value = value;
}

void SqliteProfileStore::setFloat(std::string_view key, float value) {
  impl_->touch(key).value = value;
}

void SqliteProfileStore::setString(std::string_view key, std::string_view value) {
  auto& slot = impl_->touch(key);
  // Reuses the string's buffer when the key already holds a string.
  if (auto* s = std::get_if<std::string>(&slot.value)) {
    s->assign(value);
  } else {
    slot.value.emplace<std::string>(value);
  }
}

bool SqliteProfileStore::hasKey(std::string_view key) {
  return impl_->find(key) != nullptr;
}

void SqliteProfileStore::deleteKey(std::string_view key) {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return;  // never stored: nothing on disk either
  impl_->touch(key).present = false;
}

void SqliteProfileStore::reserveKey(std::string_view key) {
  Impl& d = *impl_;
  if (d.cache.find(key) != d.cache.end() || d.reserved.find(key) != d.reserved.end()) return;
  d.reserved.try_emplace(std::string(key));
  // Moving every reserved node into the cache, and writing every key in one frame, then
  // needs neither a rehash nor a larger list.
  d.cache.reserve(d.cache.size() + d.reserved.size());
  d.dirty.reserve(d.cache.size() + d.reserved.size());
}

void SqliteProfileStore::commit() {
  impl_->commit();
}

void SqliteProfileStore::checkpoint() {
  impl_->checkpoint();
}

bool SqliteProfileStore::saved() const {
  return impl_->dirty.empty();
}

const std::filesystem::path& SqliteProfileStore::file() const {
  return impl_->file;
}

std::filesystem::path defaultProfilePath() {
  return files::userFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share") /
         "vellicor" / "profile.db";
}

}  // namespace vel
