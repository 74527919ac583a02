/*
 * Checks the profile stores from three sides. One set of typed tests runs the same bodies against
 * the in-memory store and the SQLite store, so both must behave alike through their shared
 * interface. Further tests look at the SQLite file itself: the helpers open a second connection,
 * or read the raw bytes, to tell what is on disk apart from what the store holds as pending. The
 * last test forks a writer, kills it with SIGKILL and compares the recovered file with the frame
 * numbers the writer sent through a pipe after each commit. Stores are scoped with braces where
 * closing and reopening matters.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/profile/profile_stores.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/temp_dir.h"

namespace vel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using vel::test::TempDir;

// Reports a failed open with the store's own error text but still returns the null pointer, so a
// caller that dereferences the result asserts on it first.
std::unique_ptr<SqliteProfileStore> openStore(const fs::path& file) {
  std::string error;
  auto store = SqliteProfileStore::open(file, error);
  EXPECT_NE(store, nullptr) << error;
  return store;
}

// Runs SQL on a file through SQLite directly, as another program would.
void rawExec(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // SQLite owns the message buffer, so the text is copied before it is freed. The assertion on the
  // result comes last because it returns from this function, which would otherwise skip the free
  // and the close.
  std::string text = message ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

// The first column of the first row of a query, as text ("" when there is no row).
std::string rawQuery(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string result;
  // Read-only, so a query against a missing file fails instead of creating an empty database
  // there. A failed open, bad SQL and an SQL NULL also give "", so callers compare with a
  // non-empty expected text.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)) {
      result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    // Finalizing a null statement is a no-op, which covers the case where the prepare failed.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

// Reads without newline translation. A file that cannot be opened gives an empty string, not an
// error.
std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- The contract every store keeps ----

struct MemoryMaker {
  std::unique_ptr<CommittingProfileStore> make() { return std::make_unique<MemoryProfileStore>(); }
};

struct SqliteMaker {
  // Lives as long as the maker, so the database's folder must outlast the store made from it.
  TempDir dir;
  std::unique_ptr<CommittingProfileStore> make() { return openStore(dir.path() / "profile.db"); }
};

class MakerNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    // Gives the typed suites readable names in the test output; the type index is not needed
    // because the type alone decides.
    return std::is_same_v<T, MemoryMaker> ? "Memory" : "Sqlite";
  }
};

// Fixture for the typed tests. Member order matters: the store is built by the maker, so the maker
// is declared first. Destruction runs in reverse, so the store closes its file before the maker's
// temporary folder goes away.
template <typename Maker>
class ProfileStoreContract : public ::testing::Test {
 protected:
  // A fatal failure here makes the test body be skipped, which is why the bodies can dereference
  // the store without checking it.
  void SetUp() override { ASSERT_NE(store, nullptr); }
  Maker maker;
  std::unique_ptr<CommittingProfileStore> store = maker.make();
};

using Makers = ::testing::Types<MemoryMaker, SqliteMaker>;
TYPED_TEST_SUITE(ProfileStoreContract, Makers, MakerNames);

TYPED_TEST(ProfileStoreContract, AbsentKeysReadTheirFallback) {
  auto& s = *this->store;
  EXPECT_FALSE(s.hasKey("Cash"));
  EXPECT_EQ(s.getInt("Cash", 250), 250);
  EXPECT_EQ(s.getFloat("Cash", 1.5f), 1.5f);
  EXPECT_EQ(s.getString("Cash", "abc"), "abc");
  s.deleteKey("Cash");  // deleting an absent key is harmless
  s.commit();
  EXPECT_FALSE(s.hasKey("Cash"));
}

TYPED_TEST(ProfileStoreContract, WritesAreVisibleAtOnceBeforeAnyCommit) {
  auto& s = *this->store;
  s.setInt("Level", 3);
  // The ends of the 32-bit range would show up a store that narrows a value or keeps a number
  // aside to mean "absent".
  s.setInt("Min", std::numeric_limits<std::int32_t>::min());
  s.setInt("Max", std::numeric_limits<std::int32_t>::max());
  s.setFloat("Health", 160.5f);
  s.setString("Name", "Shere");
  s.setString("Empty", "");
  EXPECT_EQ(s.getInt("Level", 0), 3);
  EXPECT_EQ(s.getInt("Min", 0), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(s.getInt("Max", 0), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(s.getFloat("Health", 0), 160.5f);
  EXPECT_EQ(s.getString("Name", "abc"), "Shere");
  // An empty string is a value, not an absent key.
  EXPECT_TRUE(s.hasKey("Empty"));
  EXPECT_EQ(s.getString("Empty", "abc"), "");

  s.setInt("Level", 4);
  s.setString("Name", "Bagh");
  EXPECT_EQ(s.getInt("Level", 0), 4);
  EXPECT_EQ(s.getString("Name", ""), "Bagh");
  s.commit();
  EXPECT_EQ(s.getInt("Level", 0), 4);
}

TYPED_TEST(ProfileStoreContract, AKeyHoldsOneTypeAndOtherTypesReadTheFallback) {
  auto& s = *this->store;
  s.setInt("K", 5);
  EXPECT_TRUE(s.hasKey("K"));
  // The stored 5 is not converted to 5.0: asking for the wrong type behaves as if the key were
  // missing.
  EXPECT_EQ(s.getFloat("K", 2.5f), 2.5f);
  EXPECT_EQ(s.getString("K", "fb"), "fb");

  // A write of another type replaces value and type.
  s.setString("K", "five");
  EXPECT_EQ(s.getInt("K", 9), 9);
  EXPECT_EQ(s.getString("K", ""), "five");
  s.setFloat("K", 0.25f);
  s.commit();
  EXPECT_EQ(s.getString("K", "fb"), "fb");
  EXPECT_EQ(s.getInt("K", 9), 9);
  EXPECT_EQ(s.getFloat("K", 0), 0.25f);
}

TYPED_TEST(ProfileStoreContract, DeleteRemovesTheKeyAndItCanBeWrittenAgain) {
  auto& s = *this->store;
  s.setInt("Committed", 1);
  s.commit();
  // Two keys in different states, one already committed and one only pending, so the deletes below
  // have to cover both.
  s.setInt("Pending", 2);
  s.deleteKey("Committed");
  s.deleteKey("Pending");
  EXPECT_FALSE(s.hasKey("Committed"));
  EXPECT_FALSE(s.hasKey("Pending"));
  EXPECT_EQ(s.getInt("Committed", -1), -1);
  s.commit();
  EXPECT_FALSE(s.hasKey("Committed"));

  s.setString("Committed", "back");
  EXPECT_EQ(s.getString("Committed", ""), "back");
}

TYPED_TEST(ProfileStoreContract, AReservedKeyStaysAbsentAndItsFirstWriteAllocatesNothing) {
  auto& s = *this->store;
  // At 23 characters this exceeds the inline room of the common standard libraries (15 in
  // libstdc++, 22 in libc++), so copying the key during a write would allocate and be counted.
  const std::string key = "AnimalsKilledOnTheRidge";  // longer than a string keeps inline
  s.setInt("Cash", 5);
  s.commit();
  s.reserveKey(key);
  s.reserveKey("Cash");  // already held: it keeps its value
  EXPECT_FALSE(s.hasKey(key));
  EXPECT_EQ(s.getInt(key, -1), -1);
  EXPECT_EQ(s.getInt("Cash", 0), 5);

  // The count is taken right before the writes, so that allocations made by reserving, committing
  // and the checks above stay out of the difference.
  std::uint64_t before = test_support::allocationCount();
  s.setInt(key, 1);
  s.setInt("Cash", 6);
  EXPECT_EQ(test_support::allocationCount() - before, 0u);
  EXPECT_EQ(s.getInt(key, -1), 1);
  s.commit();

  // Deleted, the key keeps its room: written again, it allocates nothing either.
  s.deleteKey(key);
  s.commit();
  EXPECT_FALSE(s.hasKey(key));
  // Taken afresh because the delete, the commit and the check since the last reading may allocate.
  // The write that follows also changes the key's type from int to float, which must not allocate
  // either.
  before = test_support::allocationCount();
  s.setFloat(key, 2.5f);
  EXPECT_EQ(test_support::allocationCount() - before, 0u);
  EXPECT_EQ(s.getFloat(key, 0), 2.5f);
}

// ---- The SQLite file ----

TEST(SqliteProfileStore, ReservedKeysReachTheFileOnlyOnceWritten) {
  TempDir dir;
  const fs::path file = dir.path() / "profile.db";
  {
    auto store = openStore(file);
    store->reserveKey("Written");
    store->reserveKey("NeverWritten");
    store->reserveKey("Deleted");
    store->setInt("Written", 7);
    store->setInt("Deleted", 1);
    store->commit();
    // Left uncommitted on purpose: the row is gone from the file below only if closing the store
    // writes out pending changes, deletes included.
    store->deleteKey("Deleted");
  }
  // Joins all keys into one comma-separated text, so a stray row would show as an extra name.
  EXPECT_EQ(rawQuery(file, "SELECT group_concat(key) FROM profile"), "Written");
  auto again = openStore(file);
  EXPECT_EQ(again->getInt("Written", 0), 7);
  EXPECT_FALSE(again->hasKey("NeverWritten"));
  EXPECT_FALSE(again->hasKey("Deleted"));
}

// The variant's active alternative stands for the type the key is stored under, and so selects
// which setter and getter are used.
struct StoredValue {
  std::string key;
  std::variant<std::int32_t, float, std::string> value;
};

void expectStored(ProfileStore& s, const StoredValue& v) {
  // Adds the key to any failure reported below, since many values go through this one function.
  SCOPED_TRACE("key " + v.key);
  ASSERT_TRUE(s.hasKey(v.key));
  if (const auto* i = std::get_if<std::int32_t>(&v.value)) {
    EXPECT_EQ(s.getInt(v.key, 0), *i);
  } else if (const auto* f = std::get_if<float>(&v.value)) {
    const float got = s.getFloat(v.key, 0);
    // NaN compares unequal even to itself, so it needs its own test.
    if (std::isnan(*f)) {
      EXPECT_TRUE(std::isnan(got));
    } else {
      // Bit for bit: keeps the sign of zero and the smallest subnormal.
      EXPECT_EQ(std::signbit(got), std::signbit(*f));
      EXPECT_EQ(got, *f);
    }
  } else {
    // The fallback differs from all the expected texts. With "" as fallback, an empty string that
    // was lost or stored under another type would still pass.
    EXPECT_EQ(s.getString(v.key, "<absent>"), std::get<std::string>(v.value));
  }
}

void writeValue(ProfileStore& s, const StoredValue& v) {
  // The three tests exclude one another: get_if returns null for all but the active alternative,
  // so one setter runs.
  if (const auto* i = std::get_if<std::int32_t>(&v.value)) s.setInt(v.key, *i);
  if (const auto* f = std::get_if<float>(&v.value)) s.setFloat(v.key, *f);
  if (const auto* t = std::get_if<std::string>(&v.value)) s.setString(v.key, *t);
}

TEST(SqliteProfileStore, ValuesSurviveReopenWithTheirTypes) {
  TempDir dir;
  const fs::path file = dir.path() / "new" / "folder" / "profile.db";  // folder made on open
  // The s suffix matters for the text with embedded zeros: "nul\0key"s keeps all 7 characters,
  // while a plain literal would end after 3. The same goes for the value beside it.
  const std::vector<StoredValue> committed = {
      {"CurrentLevel", 7},
      {"IntMin", std::numeric_limits<std::int32_t>::min()},
      {"IntMax", std::numeric_limits<std::int32_t>::max()},
      {"HealthGameplay", 160.0f},
      {"NegativeZero", -0.0f},
      {"Tiny", std::numeric_limits<float>::denorm_min()},
      {"FloatMax", std::numeric_limits<float>::max()},
      {"Infinity", -std::numeric_limits<float>::infinity()},
      {"NotANumber", std::numeric_limits<float>::quiet_NaN()},
      {"PlayerName", "Tigress \xC3\xA9t\xC3\xA9 \xF0\x9F\x90\xAF"s},
      {"Quotes", "it's \"quoted\"; DROP TABLE profile; --"s},
      {"Empty", ""s},
      {"Long", std::string(100000, 'x')},
      {"nul\0key"s, "nul\0value"s},
      {"Retyped", 1.5f},  // was an int until the last write
  };
  // Written after the last explicit commit, so these reach the file only through the store's
  // destructor.
  const std::vector<StoredValue> byDestructor = {{"LateInt", 42}, {"LateText", "late"s}};
  {
    auto store = openStore(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->file(), file);
    // Both keys are committed as ints first. The second commit then has to replace an existing row
    // with one of another type, and remove another, instead of just inserting.
    store->setInt("Retyped", 3);
    store->setInt("Deleted", 1);
    store->commit();
    for (const auto& v : committed) writeValue(*store, v);
    store->deleteKey("Deleted");
    store->commit();
    for (const auto& v : byDestructor) writeValue(*store, v);
  }
  auto store = openStore(file);
  ASSERT_NE(store, nullptr);
  for (const auto& v : committed) expectStored(*store, v);
  for (const auto& v : byDestructor) expectStored(*store, v);
  EXPECT_FALSE(store->hasKey("Deleted"));
  // The int 3 from the first commit must not linger beside the float 1.5 that replaced it.
  EXPECT_EQ(store->getInt("Retyped", -1), -1);
}

TEST(SqliteProfileStore, WritesReachTheFileOnlyAtCommitInWalMode) {
  TempDir dir;
  const fs::path file = dir.path() / "profile.db";
  auto store = openStore(file);
  ASSERT_NE(store, nullptr);
  // The journal mode is recorded in the database file, so a separate connection can see what the
  // store chose.
  EXPECT_EQ(rawQuery(file, "PRAGMA journal_mode"), "wal");
  store->setInt("Cash", 500);
  EXPECT_EQ(rawQuery(file, "SELECT count(*) FROM profile"), "0");
  store->commit();
  EXPECT_EQ(rawQuery(file, "SELECT int_value FROM profile WHERE key = 'Cash'"), "500");
  store->deleteKey("Cash");
  // The delete is still pending, so the other connection keeps seeing the row until the next
  // commit.
  EXPECT_EQ(rawQuery(file, "SELECT count(*) FROM profile"), "1");
  store->commit();
  EXPECT_EQ(rawQuery(file, "SELECT count(*) FROM profile"), "0");
}

TEST(SqliteProfileStore, UnreadableRowsReadAsAbsentAndCanBeOverwritten) {
  TempDir dir;
  const fs::path file = dir.path() / "profile.db";
  // The returned store is a temporary destroyed at the end of this statement, so the file is
  // closed before the raw inserts run.
  openStore(file);  // creates the schema
  rawExec(file,
          "INSERT INTO profile VALUES ('TooBig', 1, 5000000000, NULL, NULL);"
          "INSERT INTO profile VALUES ('NoText', 3, NULL, NULL, NULL);"
          "INSERT INTO profile VALUES ('Alien', 9, 1, 1.0, 'x');"
          "INSERT INTO profile VALUES ('Fine', 1, 12, NULL, NULL);");
  {
    auto store = openStore(file);
    ASSERT_NE(store, nullptr);
    // TooBig has the same type code as Fine, but 5000000000 is above the 32-bit maximum of
    // 2147483647. It must read as absent, not wrapped round to 705032704.
    for (const char* key : {"TooBig", "NoText", "Alien"}) {
      EXPECT_FALSE(store->hasKey(key)) << key;
      EXPECT_EQ(store->getInt(key, -1), -1) << key;
    }
    EXPECT_EQ(store->getInt("Fine", 0), 12);
    store->setInt("TooBig", 8);
    // The store reports this key as absent, yet the delete still has to reach the row; the count
    // at the end confirms that it is gone from the file and not merely hidden.
    store->deleteKey("Alien");
  }
  auto store = openStore(file);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->getInt("TooBig", 0), 8);
  EXPECT_EQ(rawQuery(file, "SELECT count(*) FROM profile WHERE key = 'Alien'"), "0");
}

TEST(SqliteProfileStore, FilesThatAreNotProfilesAreRefusedAndLeftUntouched) {
  struct Case {
    const char* name;
    void (*make)(const fs::path&);
  };
  const Case cases[] = {
      {"random bytes",
       [](const fs::path& f) {
         // A fixed seed gives the same bytes on each run, so a failure can be repeated.
         std::mt19937 random(7);
         std::string bytes(8192, '\0');
         for (auto& b : bytes) b = static_cast<char>(random());
         std::ofstream(f, std::ios::binary) << bytes;
       }},
      {"short text file", [](const fs::path& f) { std::ofstream(f) << "cash=1000000\n"; }},
      {"another program's database",
       [](const fs::path& f) {
         rawExec(f,
                 "CREATE TABLE scores (name TEXT, points INTEGER);"
                 "INSERT INTO scores VALUES ('me', 10);");
       }},
      {"another program's marker",
       [](const fs::path& f) { rawExec(f, "PRAGMA application_id = 1234;"); }},
      {"a newer profile format",
       [](const fs::path& f) {
         TempDir scratch;
         openStore(scratch.path() / "p.db").reset();
         rawExec(scratch.path() / "p.db", "PRAGMA user_version = 99;");
         // Copying the one file is enough: closing the last connection to a WAL database moves the
         // logged changes, here the new version number, into the main file.
         fs::copy_file(scratch.path() / "p.db", f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path file = dir.path() / "profile.db";
    c.make(file);
    const std::string before = readBytes(file);
    // Guards the comparison at the end: if nothing had been written, two empty strings would match
    // and prove nothing.
    ASSERT_FALSE(before.empty());

    std::string error;
    EXPECT_EQ(SqliteProfileStore::open(file, error), nullptr);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    // The reason after the colon is left open, as it differs between the cases.
    EXPECT_EQ(error.rfind("profile file " + file.string() + " is not a profile: ", 0), 0u) << error;
    EXPECT_EQ(readBytes(file), before);
  }
}

TEST(SqliteProfileStore, APathThatCannotBeOpenedGivesAnErrorNamingIt) {
  TempDir dir;
  std::string error;
  // A folder where the file should be.
  EXPECT_EQ(SqliteProfileStore::open(dir.path(), error), nullptr);
  EXPECT_NE(error.find("profile file " + dir.path().string() + " cannot be opened"),
            std::string::npos)
      << error;
  // No path at all must not fall back to a throwaway database.
  error.clear();
  EXPECT_EQ(SqliteProfileStore::open("", error), nullptr);
  EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
  // A folder that cannot be made because a file is in the way.
  std::ofstream(dir.path() / "plain") << "x";
  // Cleared so that the message from the previous attempt cannot satisfy the next check.
  error.clear();
  const fs::path blocked = dir.path() / "plain" / "profile.db";
  EXPECT_EQ(SqliteProfileStore::open(blocked, error), nullptr);
  EXPECT_NE(error.find(blocked.string()), std::string::npos) << error;
  EXPECT_EQ(readBytes(dir.path() / "plain"), "x");
}

// ---- The default location ----

// Sets or clears an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string because the pointer from getenv may stop being valid once the variable
    // is changed. An empty optional means the variable was unset, which is kept apart from set but
    // empty.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the callers here pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DefaultProfilePath, UsesAnAbsoluteDataHomeElseTheHomeFolder) {
  struct Case {
    const char* xdg;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/home", "/data/home/vellicor/profile.db"},
      {nullptr, "/home/cat/.local/share/vellicor/profile.db"},
      {"", "/home/cat/.local/share/vellicor/profile.db"},
      {"relative/dir", "/home/cat/.local/share/vellicor/profile.db"},
  };
  // Stays in force for the whole loop, while the other variable is set and restored on each pass.
  // Empty and relative values must both give the same path as an unset variable.
  ScopedEnv home("HOME", "/home/cat");
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(defaultProfilePath(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

// ---- Killed mid-run ----

bool readFrame(int fd, std::int32_t& frame) {
  auto* out = reinterpret_cast<char*>(&frame);
  std::size_t got = 0;
  // A read on a pipe may return fewer bytes than asked for, so the loop gathers them: 3 bytes and
  // then 1 still make one 4-byte number. End of file or an error gives false, and the frame may
  // then be partly overwritten, so callers use it only on true.
  while (got < sizeof frame) {
    ssize_t n = read(fd, out + got, sizeof frame - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

// Keys that every frame writes alongside "frame": more rows per transaction, so a kill often
// lands inside one.
const std::string kFrameParts[] = {"part.0", "part.1", "part.2", "part.3",
                                   "part.4", "part.5", "part.6", "part.7"};

// The child: commits frame after frame, each a few keys written together, checkpoints now and
// then, and reports every committed frame number through the pipe. Never returns.
[[noreturn]] void writeFramesUntilKilled(const fs::path& file, int fd) {
  // Runs in the forked child and opens its own store, since an SQLite connection must not be
  // carried across a fork. It leaves through _exit, which skips the exit handlers and buffered
  // output copied from the test process.
  std::string error;
  auto store = SqliteProfileStore::open(file, error);
  if (!store) _exit(2);
  // Carries on from the recovered frame, so numbers keep rising from round to round instead of
  // starting over.
  std::int32_t frame = store->getInt("frame", 0);
  for (int i = 0; i < 1000000; ++i) {
    ++frame;
    const std::string n = std::to_string(frame);
    store->setInt("frame", frame);
    // A key of its own for each frame, never overwritten later, so the parent can look for gaps in
    // the whole history and not just at the newest values.
    store->setInt("frame." + n, frame);
    store->setFloat("half", static_cast<float>(frame) * 0.5f);
    store->setString("label", "frame " + n);
    for (const auto& key : kFrameParts) store->setInt(key, frame);
    store->commit();
    // Runs after the 500th frame, the 1000th and so on. It sits between commit and report, so a
    // kill during a checkpoint hits a frame that is committed but not yet reported.
    if (i % 500 == 499) store->checkpoint();  // as a scene change does
    // Must stay after the commit: the parent treats a reported number as a promise that the frame
    // is in the file.
    if (::write(fd, &frame, sizeof frame) != static_cast<ssize_t>(sizeof frame)) _exit(3);
  }
  _exit(0);
}

TEST(SqliteProfileStoreCrash, AKilledWriterLosesNoCommittedFrameAndLeavesAHealthyFile) {
  TempDir dir;
  const fs::path file = dir.path() / "profile.db";
  std::int32_t confirmed = 0;  // the last frame any child reported
  // Several rounds, so a profile recovered after one kill is killed again.
  // The long round checkpoints several times, so the kill may land in or after one.
  for (int framesBeforeKill : {150, 400, 50, 3000}) {
    SCOPED_TRACE("kill after " + std::to_string(framesBeforeKill) + " frames");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      writeFramesUntilKilled(file, fds[1]);
    }
    // The parent has to drop its copy of the write end. While it stayed open, the pipe would never
    // reach end of file and the later drain would block for good.
    close(fds[1]);
    std::int32_t frame = 0;
    // The count is tested first, so no read is made beyond the wanted number. A writer that stops
    // early closes the pipe, which ends the loop instead of hanging it.
    for (int seen = 0; seen < framesBeforeKill && readFrame(fds[0], frame); ++seen) {
      confirmed = frame;
    }
    // SIGKILL cannot be caught, so the child gets no chance to run destructors or commit what is
    // pending.
    kill(child, SIGKILL);
    int status = 0;
    // Waiting before the drain means the child is gone and its end of the pipe closed, so the
    // remaining reports can be read up to end of file.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    while (readFrame(fds[0], frame)) confirmed = frame;  // reports sent just before the kill
    close(fds[0]);
    // An ordinary exit would mean that no kill was tested. The code tells the cause: 2 for a
    // failed open, 3 for a failed report, 0 for running out of frames.
    ASSERT_TRUE(WIFSIGNALED(status))
        << "the writer stopped by itself, exit code " << WEXITSTATUS(status);
    ASSERT_GT(confirmed, 0);

    EXPECT_EQ(rawQuery(file, "PRAGMA integrity_check"), "ok");
    auto store = openStore(file);
    ASSERT_NE(store, nullptr);
    const std::int32_t last = store->getInt("frame", 0);
    // The file may be ahead of the reports: killed between commit and report, it can hold frame
    // 151 when the last number received was 150. Being behind would mean a committed frame was
    // lost.
    EXPECT_GE(last, confirmed);
    // A frame's keys were committed together.
    EXPECT_EQ(store->getString("label", ""), "frame " + std::to_string(last));
    // Exact comparison is right here, as both sides come from the same float expression on the
    // same frame number.
    EXPECT_EQ(store->getFloat("half", 0), static_cast<float>(last) * 0.5f);
    for (const auto& key : kFrameParts) EXPECT_EQ(store->getInt(key, 0), last) << key;
    // Starts at 1 in each round, so frames from before earlier kills are checked again. The
    // assertion stops at the first gap, which keeps one loss from producing thousands of failures.
    for (std::int32_t i = 1; i <= confirmed; ++i) {
      ASSERT_EQ(store->getInt("frame." + std::to_string(i), 0), i) << "frame " << i;
    }
  }
}

}  // namespace
}  // namespace vel
