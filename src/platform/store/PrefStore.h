// The key-value preference store: the game's save data, kept in one SQLite file as text pairs.
// Reads come from memory; changes are held until Flush writes them all in one transaction, so
// a crash or power cut leaves either the previous flush or the new one on disk, never a mix.
//
// Values are text: ints in decimal, floats with 9 significant digits (they round-trip), both
// written and parsed independently of the C locale. A file that is not a usable store is moved
// aside to "<file>.corrupt-<n>" and a fresh store is started. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefStore {
 public:
  PrefStore();
  ~PrefStore();  // closes without flushing: unflushed changes are dropped
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // The process-wide store; the app opens it on the data directory at start-up and closes it
  // at shutdown.
  static PrefStore& Global();
  // Where the game keeps it: <data home>/prefs.db (see Paths.h).
  static std::string DefaultFile();

  // Opens (or creates) the store file and loads it. Recovers from a corrupt file by moving it
  // aside. Returns false only when no file can be used at all; the store then works in memory
  // and every Flush fails.
  bool Open(const std::string& file);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  const std::string& File() const { return file_; }

  void SetString(std::string_view key, std::string_view value);
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int32_t value);
  // The default also when the stored text is not a whole int32 ("3.5", "abc", "99999999999").
  int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
  void SetFloat(std::string_view key, float value);
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every change since the last successful flush in one transaction. On failure the
  // changes stay pending for the next flush, and a line is logged.
  bool Flush();
  bool HasPendingChanges() const { return clearAll_ || !pending_.empty(); }
  size_t KeyCount() const { return values_.size(); }

  // Text forms used for stored numbers, exposed for the save layer and tests.
  static std::string FormatInt(int32_t value);
  static std::string FormatFloat(float value);
  static std::optional<int32_t> ParseInt(std::string_view text);
  static std::optional<float> ParseFloat(std::string_view text);

 private:
  enum class OpenResult { Ok, Unusable, Failed };
  OpenResult TryOpen(const std::string& file, std::string& why);
  void CloseDb();
  std::string MoveAside(const std::string& file);  // the new name, or empty when it could not move

  using Map = std::map<std::string, std::string, std::less<>>;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* remove_ = nullptr;
  sqlite3_stmt* removeAll_ = nullptr;
  std::string file_;
  Map values_;
  // Changes since the last flush: a value to write, or nullopt to delete. clearAll_ empties
  // the table first (DeleteAll), so later sets in the same flush survive it.
  std::map<std::string, std::optional<std::string>, std::less<>> pending_;
  bool clearAll_ = false;
};

}  // namespace engine
