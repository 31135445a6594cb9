/*
 * Checks a key-value store that keeps its values as text in an SQLite file. Changes are made in
 * memory, Flush writes them, and a second store opened on the same file shows what really
 * persisted. Other tests change the file from outside, through a separate SQLite connection or raw
 * bytes, to check failed writes and the replacement of unusable files. The recent log is shared by
 * the tests, so it is cleared before warnings or errors are looked for.
 */
#include "platform/store/PrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/Log.h"
#include "support/Support.h"

namespace {

using engine::PrefStore;

class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::ClearRecent(); }

  // Reopens the file in a fresh store, as the next launch would.
  std::unique_ptr<PrefStore> Reopen() {
    // A failed open is recorded but the store is still returned, so callers can use the pointer
    // without a null check.
    auto store = std::make_unique<PrefStore>();
    EXPECT_TRUE(store->Open(file));
    return store;
  }

  static int WarningCount() {
    const std::string log = engine::Log::Recent();
    int n = 0;
    // Each search starts one character after the last match, so the loop moves on and ends when
    // nothing more is found.
    for (size_t at = log.find("[warning]"); at != std::string::npos; at = log.find("[warning]", at + 1)) ++n;
    return n;
  }

  // Uses its own connection, so to the store under test the change looks like the work of another
  // program. The function returns void because ASSERT macros return from it on failure.
  static void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // SQLite allocates the message, so its own free function has to release it; that accepts null
    // when there was no error.
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // Reads in binary mode until fread returns 0. A file that cannot be opened gives an empty
  // string, the same as an empty file.
  static std::string ReadAll(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buf[4096];
      while (size_t n = std::fread(buf, 1, sizeof buf, f)) bytes.append(buf, n);
      std::fclose(f);
    }
    return bytes;
  }

  // Must stay above the file member, whose initialiser calls it.
  testing_support::TempDir dir;
  std::string file = dir.File("save/prefs.db");
};

// Keys come from game code and from remote data: quotes and SQL syntax must be plain text.
const std::vector<std::string> kOddKeys = {
    "plain", "", "it's", "\"quoted\"", "'; DROP TABLE prefs; --", "100%_off", "ключ 🔑", std::string("nul\0key", 7),
};

TEST_F(PrefStoreTest, EveryTypeRoundTripsThroughTheFile) {
  const int32_t ints[] = {0, -1, 42, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  const float floats[] = {0.1f,
                          1e-7f,
                          3.4e38f,
                          -2.5f,
                          0.f,
                          -0.f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          1.f / 3.f,
                          123456.789f};
  // The explicit length of 3 keeps the zero byte and the b after it; a plain literal would stop at
  // the a.
  const std::string strings[] = {"",
                                 "hello",
                                 "Grüße, 世界, emoji 🏍️",
                                 std::string("a\0b", 3),
                                 std::string(10000, 'x'),
                                 "line\nbreak\ttab"};
  {
    // The block closes this store before the file is reopened, so the values below come from the
    // file and not from memory.
    PrefStore store;
    ASSERT_TRUE(store.Open(file));
    for (size_t i = 0; i < std::size(ints); ++i) store.SetInt("int" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < std::size(floats); ++i) store.SetFloat("float" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < std::size(strings); ++i) store.SetString("str" + std::to_string(i), strings[i]);
    for (size_t i = 0; i < kOddKeys.size(); ++i) store.SetInt(kOddKeys[i], static_cast<int32_t>(i));
    ASSERT_TRUE(store.Flush());
  }
  auto store = Reopen();
  // The defaults passed here and below differ from the stored values, so a missing key cannot pass
  // as a match.
  for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(store->GetInt("int" + std::to_string(i), 7), ints[i]);
  for (size_t i = 0; i < std::size(floats); ++i) {
    // Bit for bit, so -0 and the smallest denormal count too.
    EXPECT_EQ(std::bit_cast<uint32_t>(store->GetFloat("float" + std::to_string(i), 7.f)),
              std::bit_cast<uint32_t>(floats[i]))
        << floats[i];
  }
  for (size_t i = 0; i < std::size(strings); ++i) {
    EXPECT_EQ(store->GetString("str" + std::to_string(i), "default"), strings[i]);
  }
  for (size_t i = 0; i < kOddKeys.size(); ++i) EXPECT_EQ(store->GetInt(kOddKeys[i], -1), static_cast<int>(i));
  // 5 + 10 + 6 + 8 = 29 keys. A smaller count would mean that two keys had been merged, for
  // example by cutting one at its zero byte.
  EXPECT_EQ(store->KeyCount(), std::size(ints) + std::size(floats) + std::size(strings) + kOddKeys.size());
}

TEST(PrefStoreText, NumbersAreWrittenAsPlainDecimalText) {
  // Written as a subtraction because 2147483648 does not fit an int as a literal.
  EXPECT_EQ(PrefStore::FormatInt(-2147483647 - 1), "-2147483648");
  // Nine significant digits are enough to restore any float exactly, which the bitwise round trip
  // relies on. Trailing zeros are dropped, so 2 stays "2".
  EXPECT_EQ(PrefStore::FormatFloat(0.1f), "0.100000001");
  EXPECT_EQ(PrefStore::FormatFloat(1e-7f), "1.00000001e-07");
  EXPECT_EQ(PrefStore::FormatFloat(2.f), "2");
}

TEST(PrefStoreText, GetIntOnTextThatIsNotAnIntGivesTheDefault) {
  struct Case {
    const char* text;
    int32_t expect;
  };
  // The whole text has to be an integer in the 32-bit range. Spaces, fractions, exponents and hex
  // prefixes give the default 99, and so does 99999999999, which is too large.
  const Case cases[] = {{"-12", -12}, {"3.5", 99}, {"abc", 99},  {"", 99},    {"99999999999", 99},
                        {" 7", 99},   {"7 ", 99},  {"0x10", 99}, {"1e3", 99}, {"2147483647", 2147483647}};
  PrefStore store;  // not opened: works in memory
  for (const Case& c : cases) {
    store.SetString("k", c.text);
    EXPECT_EQ(store.GetInt("k", 99), c.expect) << '"' << c.text << '"';
  }
  store.SetString("k", "nonsense");
  EXPECT_EQ(store.GetFloat("k", 1.5f), 1.5f);
  store.SetString("k", "1e39");  // beyond float range
  EXPECT_EQ(store.GetFloat("k", 1.5f), 1.5f);
  // Values are held as text, so an int can be read back as a float.
  store.SetInt("k", 5);
  EXPECT_EQ(store.GetFloat("k", 1.5f), 5.f);
  EXPECT_EQ(store.GetString("missing", "fallback"), "fallback");
}

TEST_F(PrefStoreTest, HasDeleteAndDeleteAllPersist) {
  {
    PrefStore store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.SetInt("c", 3);
    ASSERT_TRUE(store.Flush());
    // The key is already in the file from the first flush, so the second flush has to carry the
    // deletion there.
    store.DeleteKey("b");
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_TRUE(store.HasKey("a"));
    ASSERT_TRUE(store.Flush());
  }
  {
    auto store = Reopen();
    EXPECT_TRUE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("b", -1), -1);
    // A set after DeleteAll in the same flush survives it.
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("a"));
    store->SetString("fresh", "yes");
    ASSERT_TRUE(store->Flush());
  }
  auto store = Reopen();
  // One key shows that a and c, which had been persisted earlier, were removed by the same flush
  // that wrote the new one.
  EXPECT_EQ(store->KeyCount(), 1u);
  EXPECT_EQ(store->GetString("fresh"), "yes");
}

TEST_F(PrefStoreTest, UnflushedChangesAreNotPersisted) {
  {
    PrefStore store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("coins", 100);
    ASSERT_TRUE(store.Flush());
    store.SetInt("coins", 5000);
    store.SetInt("extra", 1);
    // Even clearing everything stays in memory: the reopened file still has 100 coins, neither
    // 5000 nor nothing.
    store.DeleteAll();
    store.SetInt("late", 1);
    EXPECT_TRUE(store.HasPendingChanges());
  }  // closed without a flush
  auto store = Reopen();
  EXPECT_EQ(store->GetInt("coins"), 100);
  EXPECT_FALSE(store->HasKey("extra"));
  EXPECT_FALSE(store->HasKey("late"));
}

TEST_F(PrefStoreTest, FailedFlushKeepsChangesForTheNextOne) {
  PrefStore store;
  ASSERT_TRUE(store.Open(file));
  store.SetInt("kept", 1);
  ASSERT_TRUE(store.Flush());
  // Another program takes the table away under us: the write cannot succeed.
  RunSql(file, "ALTER TABLE prefs RENAME TO hidden");
  store.SetInt("level", 7);
  store.DeleteKey("kept");
  // Clears older messages so that the "flush failed" text found below must come from this flush.
  engine::Log::ClearRecent();
  EXPECT_FALSE(store.Flush());
  EXPECT_TRUE(store.HasPendingChanges());
  EXPECT_NE(engine::Log::Recent().find("flush failed"), std::string::npos);

  RunSql(file, "ALTER TABLE hidden RENAME TO prefs");
  // Nothing is set again here. The pending set and the pending delete from the failed attempt both
  // have to reach the file now.
  EXPECT_TRUE(store.Flush());
  EXPECT_FALSE(store.HasPendingChanges());
  store.Close();
  auto reopened = Reopen();
  EXPECT_EQ(reopened->GetInt("level"), 7);
  EXPECT_FALSE(reopened->HasKey("kept"));
}

TEST_F(PrefStoreTest, UnusableFilesAreMovedAsideAndAFreshStoreStarts) {
  // The fixed seed gives the same garbage bytes on every run.
  std::mt19937 rng(7);
  std::string garbage(8192, '\0');
  for (char& c : garbage) c = static_cast<char>(rng());
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"random bytes", [&](const std::string& f) { std::ofstream(f, std::ios::binary) << garbage; }},
      {"short text", [](const std::string& f) { std::ofstream(f) << "not a database"; }},
      {"another program's database",
       [](const std::string& f) { RunSql(f, "CREATE TABLE scores (name TEXT, points INTEGER)"); }},
      {"a prefs table of another layout",
       [](const std::string& f) { RunSql(f, "CREATE TABLE prefs (id INTEGER PRIMARY KEY, key TEXT, value TEXT)"); }},
      {"damaged pages",
       [](const std::string& f) {
         {
           PrefStore store;
           ASSERT_TRUE(store.Open(f));
           // 2000 values of 40 characters take at least 80,000 bytes, so the file reaches well
           // beyond the stretch overwritten below, which ends at byte 24,576.
           for (int i = 0; i < 2000; ++i) store.SetString("key" + std::to_string(i), std::string(40, 'v'));
           ASSERT_TRUE(store.Flush());
         }
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         // Skips 8,192 bytes and then overwrites 16,384. The store was closed by the inner block,
         // so it does not write over the damage.
         io.seekp(4096 * 2);  // keep the header, ruin the pages after it
         for (int i = 0; i < 4096 * 4; ++i) io.put(static_cast<char>(0xA5));
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    // The makers write straight to the path, and an output stream does not create missing
    // directories.
    std::filesystem::create_directories(dir.File("save"));
    c.make(file);
    // Taken before Open, which is expected to move the file away, so that the moved copy can be
    // compared byte for byte.
    const std::string before = ReadAll(file);
    engine::Log::ClearRecent();
    {
      PrefStore store;
      ASSERT_TRUE(store.Open(file));
      EXPECT_EQ(store.KeyCount(), 0u);
      EXPECT_EQ(WarningCount(), 1) << engine::Log::Recent();
      store.SetInt("after", n);
      ASSERT_TRUE(store.Flush());
    }
    // The files set aside by earlier cases stay in the directory, so the number grows: the third
    // case expects prefs.db.corrupt-3.
    const std::string aside = file + ".corrupt-" + std::to_string(n);
    EXPECT_EQ(ReadAll(aside), before) << "the old file is kept untouched";
    // Each case stores its own number, so a value left by an earlier case would not match.
    EXPECT_EQ(Reopen()->GetInt("after"), n);
    EXPECT_EQ(WarningCount(), 1) << "a good store opens quietly";
    // Removes the good store so that the next case builds its bad file from nothing.
    std::filesystem::remove(file);
  }
}

TEST_F(PrefStoreTest, NoUsableLocationStillWorksInMemory) {
  std::ofstream(dir.File("blocker")) << "a file where a directory should be";
  PrefStore store;
  // A parent of this path is a regular file, so the directory cannot be made and Open fails.
  // Values still work in memory, and a failed flush leaves them pending.
  EXPECT_FALSE(store.Open(dir.File("blocker/prefs.db")));
  EXPECT_FALSE(store.IsOpen());
  store.SetInt("x", 3);
  EXPECT_EQ(store.GetInt("x"), 3);
  EXPECT_FALSE(store.Flush());
  EXPECT_TRUE(store.HasPendingChanges());
}

TEST(PrefStoreGlobal, IsOneInstance) { EXPECT_EQ(&PrefStore::Global(), &PrefStore::Global()); }

}  // namespace
