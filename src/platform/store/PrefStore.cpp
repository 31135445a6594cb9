/*
 * Keeps settings in memory and mirrors their changes to an SQLite table. Open checks the file,
 * prepares the write statements and fills values_; after that, setters and deletes touch only
 * values_ and pending_, and getters read values_ alone. Flush replays clearAll_ and then pending_
 * inside one transaction, and forgets them only once the commit has succeeded. Close drops
 * whatever was not flushed, so a caller that wants to keep its changes must call Flush first.
 */
#include "platform/store/PrefStore.h"

#include <sqlite3.h>

#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/runtime/Log.h"
#include "platform/store/Paths.h"

namespace engine {
namespace {

// The one statement set the store runs. Keys and values only ever travel as bound parameters.
constexpr const char* kCreateTable = "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)";
// One statement serves new and existing keys, so Flush need not know whether a row exists. The
// conflict target needs key to be the primary key, which TryOpen checks.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, value FROM prefs";
constexpr int kBusyTimeoutMs = 2000;

// Lock contention or a full disk says nothing about the file itself: never move it aside for those.
bool IsTransient(int rc) {
  // The low byte holds the primary result code and the bits above it hold detail.
  // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
      return true;
    default:
      return false;
  }
}

// Call this before anything else uses the connection, since the next call replaces its message. A
// null db is possible when SQLite could not allocate a handle; the generic text for rc is used
// then.
std::string ErrorText(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return text.empty() ? std::string(sqlite3_errstr(rc)) : text;
}

// Prepares, runs to completion and finalizes a fixed statement; the first column of each row
// goes to onRow. Returns the SQLite result code (SQLITE_OK on success).
template <typename OnRow>
int Query(sqlite3* db, const char* sql, OnRow&& onRow) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  // A failed prepare leaves stmt null, and finalizing null does nothing.
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return rc;
  }
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
  sqlite3_finalize(stmt);
  // A finished statement reports SQLITE_DONE; mapping it to SQLITE_OK lets callers test for a
  // single success code.
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int Run(sqlite3* db, const char* sql) {
  return Query(db, sql, [](sqlite3_stmt*) {});
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  // The text is fetched before the byte count because fetching may convert the value and change
  // its length. Using the count keeps embedded zero bytes, and a NULL column becomes an empty
  // string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  const int bytes = sqlite3_column_bytes(stmt, column);
  return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // SQLITE_STATIC: the strings outlive the step; the statement is reset right after.
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Without the reset the statement could not be bound again for the next key. Clearing the bindings
// also drops the pointers to the caller's strings.
int StepOnce(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Looks the key up as a string_view through the map's transparent comparator, so a std::string key
// is built only for an insert.
template <typename MapT>
void Assign(MapT& map, std::string_view key, typename MapT::mapped_type value) {
  auto it = map.find(key);
  if (it != map.end()) {
    it->second = std::move(value);
  } else {
    map.emplace(std::string(key), std::move(value));
  }
}

}  // namespace

PrefStore::PrefStore() = default;

PrefStore::~PrefStore() { Close(); }

PrefStore& PrefStore::Global() {
  // Never destroyed: nothing may log from static destruction. The app closes it at shutdown;
  // if it does not, every flushed change is already on disk.
  static auto* store = new PrefStore();
  return *store;
}

std::string PrefStore::DefaultFile() { return (std::filesystem::path(paths::DataHome()) / "prefs.db").string(); }

// ---------------------------------------------------------------- opening

bool PrefStore::Open(const std::string& file) {
  // Also discards changes made before this call, including those set while no file was open.
  Close();
  file_ = file;
  const std::filesystem::path parent = std::filesystem::path(file).parent_path();
  if (!parent.empty()) paths::EnsureDir(parent.string());

  std::string why;
  OpenResult result = TryOpen(file, why);
  // Only an unusable file is moved and tried once more; a transient failure leaves it in place. If
  // nothing could be moved, the first result and reason stand.
  if (result == OpenResult::Unusable) {
    const std::string aside = MoveAside(file);
    if (!aside.empty()) {
      Log::Warn("preference store \"{}\" was unusable ({}); moved it to \"{}\" and started a fresh one", file, why,
                aside);
      result = TryOpen(file, why);
    }
  }
  if (result != OpenResult::Ok) {
    Log::Error("cannot open the preference store \"{}\" ({}); settings will not be saved", file, why);
    CloseDb();
    return false;
  }
  return true;
}

PrefStore::OpenResult PrefStore::TryOpen(const std::string& file, std::string& why) {
  // Each failure leaves no connection and no loaded values, so Open can call TryOpen again from a
  // clean state. The reason is built before this runs, while the handle still exists.
  auto fail = [&](int rc, std::string reason) {
    why = std::move(reason);
    CloseDb();
    values_.clear();
    return IsTransient(rc) ? OpenResult::Failed : OpenResult::Unusable;
  };

  // Opening hardly reads the file, so foreign or damaged content usually shows up in the first
  // query below. A failed open can still leave a handle, which CloseDb releases.
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // SQLite may quietly fall back to read-only access when the file is write-protected, so a
  // successful open does not prove that Flush could write.
  if (sqlite3_db_readonly(db_, "main") == 1) return fail(SQLITE_READONLY, "file is read-only");

  // Integrity and schema first, before anything writes to a file that may not be ours.
  std::string check;
  // A sound file yields the single row "ok"; otherwise the rows describe problems, and the first
  // is enough for the log.
  rc = Query(db_, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
    if (check.empty()) check = ColumnText(s, 0);
  });
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
  if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check: " + check);

  std::vector<std::string> tables;
  rc = Query(db_, "SELECT name FROM sqlite_master WHERE type = 'table'",
             [&](sqlite3_stmt* s) { tables.push_back(ColumnText(s, 0)); });
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
  bool hasPrefs = false;
  for (const auto& t : tables) hasPrefs = hasPrefs || t == "prefs";
  // A table named prefs must have the expected layout, other tables without it mark a foreign
  // database, and no tables at all means a new file.
  if (hasPrefs) {
    int columns = 0;
    bool keyIsPk = false, hasValue = false;
    // Column 1 is the name and column 5 the 1-based place in the primary key, or 0. PRIMARY KEY
    // (key, value) would give value a 2, leave hasValue false and be rejected.
    rc = Query(db_, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
      ++columns;
      const std::string name = ColumnText(s, 1);
      if (name == "key" && sqlite3_column_int(s, 5) == 1) keyIsPk = true;
      if (name == "value" && sqlite3_column_int(s, 5) == 0) hasValue = true;
    });
    if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
    if (columns != 2 || !keyIsPk || !hasValue) return fail(SQLITE_SCHEMA, "table prefs has a different layout");
  } else if (!tables.empty()) {
    return fail(SQLITE_SCHEMA, "a database of something else (table \"" + tables.front() + "\")");
  } else {
    rc = Run(db_, kCreateTable);
    if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
  }

  // WAL keeps the last committed flush intact across a kill; FULL syncs every commit so a power
  // cut loses at most the flush in progress.
  std::string mode;
  rc = Query(db_, "PRAGMA journal_mode = WAL", [&](sqlite3_stmt* s) { mode = ColumnText(s, 0); });
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
  if (mode != "wal") Log::Info("preference store \"{}\" uses journal mode {} (no WAL here)", file, mode);
  rc = Run(db_, "PRAGMA synchronous = FULL");
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));

  // Preparing needs the prefs table to exist, so this follows the schema step. Flush reuses these
  // statements until CloseDb.
  rc = sqlite3_prepare_v2(db_, kUpsert, -1, &upsert_, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, kDelete, -1, &remove_, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, kDeleteAll, -1, &removeAll_, nullptr);
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));

  values_.clear();
  rc = Query(db_, kSelectAll, [&](sqlite3_stmt* s) {
    // The layout check does not look at NOT NULL, and SQLite permits NULL in a text primary key,
    // so such rows are skipped here.
    if (sqlite3_column_type(s, 0) == SQLITE_NULL) return;
    values_.insert_or_assign(ColumnText(s, 0), ColumnText(s, 1));
  });
  if (rc != SQLITE_OK) return fail(rc, ErrorText(db_, rc));
  return OpenResult::Ok;
}

std::string PrefStore::MoveAside(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A missing file or a directory gives an empty name, which tells Open not to retry.
  if (!fs::is_regular_file(file, ec)) return {};
  for (int n = 1; n <= 1000; ++n) {
    const std::string aside = file + ".corrupt-" + std::to_string(n);
    // A number is taken if either the copy or its log exists, so the moved database is not paired
    // with an older log. With ".corrupt-1" present, the next name is ".corrupt-2".
    if (fs::exists(aside, ec) || fs::exists(aside + "-wal", ec)) continue;
    fs::rename(file, aside, ec);
    if (ec) {
      Log::Error("cannot move \"{}\" aside: {}", file, ec.message());
      return {};
    }
    // A leftover log would be replayed into the fresh store: it goes with the file it belongs to.
    for (const char* suffix : {"-wal", "-journal"}) {
      if (fs::exists(file + suffix, ec)) fs::rename(file + suffix, aside + suffix, ec);
    }
    // The -shm file is only an index over the log that SQLite can rebuild, so it is not kept.
    fs::remove(file + "-shm", ec);
    return aside;
  }
  Log::Error("cannot move \"{}\" aside: too many earlier copies", file);
  return {};
}

void PrefStore::CloseDb() {
  // Statements go first because sqlite3_close refuses to close while any remain. Null entries are
  // fine, so this also works when TryOpen stopped halfway.
  for (sqlite3_stmt** stmt : {&upsert_, &remove_, &removeAll_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void PrefStore::Close() {
  if (HasPendingChanges()) {
    Log::Info("preference store closed with {} unflushed changes; they are dropped", pending_.size());
  }
  CloseDb();
  values_.clear();
  pending_.clear();
  clearAll_ = false;
  file_.clear();
}

// ---------------------------------------------------------------- values

void PrefStore::SetString(std::string_view key, std::string_view value) {
  // values_ makes the change readable at once, while pending_ keeps only the last write per key:
  // ten sets of one key cost one upsert.
  Assign(values_, key, std::string(value));
  Assign(pending_, key, std::optional<std::string>(std::string(value)));
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  return it != values_.end() ? it->second : std::string(defaultValue);
}

void PrefStore::SetInt(std::string_view key, int32_t value) { SetString(key, FormatInt(value)); }

int32_t PrefStore::GetInt(std::string_view key, int32_t defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  return ParseInt(it->second).value_or(defaultValue);
}

void PrefStore::SetFloat(std::string_view key, float value) { SetString(key, FormatFloat(value)); }

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  return ParseFloat(it->second).value_or(defaultValue);
}

bool PrefStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  // Queued even if the key is not in memory, and it replaces an earlier queued value, so a set
  // followed by a delete ends as a delete.
  Assign(pending_, key, std::optional<std::string>());
}

void PrefStore::DeleteAll() {
  values_.clear();
  // Earlier queued changes are pointless once the table is emptied. Set a, DeleteAll, set b
  // flushes as a full delete and one upsert of b.
  pending_.clear();
  clearAll_ = true;
}

// ---------------------------------------------------------------- flushing

bool PrefStore::Flush() {
  if (!HasPendingChanges()) return true;
  if (!db_) {
    Log::Error("preference store is not open; {} changes kept for a later flush", pending_.size());
    return false;
  }
  // Takes the write lock up front, so contention appears here, after waiting up to kBusyTimeoutMs,
  // before any row has changed.
  int rc = Run(db_, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK && clearAll_) rc = StepOnce(removeAll_);
  for (const auto& [key, value] : pending_) {
    if (rc != SQLITE_OK) break;
    if (value) {
      // The bound text lives in pending_, which stays untouched until after the commit.
      BindText(upsert_, 1, key);
      BindText(upsert_, 2, *value);
      rc = StepOnce(upsert_);
    } else {
      BindText(remove_, 1, key);
      rc = StepOnce(remove_);
    }
  }
  if (rc == SQLITE_OK) rc = Run(db_, "COMMIT");
  if (rc != SQLITE_OK) {
    // Read before ROLLBACK, which would replace the message.
    const std::string why = ErrorText(db_, rc);
    // Some errors make SQLite roll back by itself, and a failed BEGIN opens no transaction;
    // autocommit is on in both cases and there is nothing to undo.
    if (!sqlite3_get_autocommit(db_)) Run(db_, "ROLLBACK");
    Log::Error("preference store flush failed ({}); {} changes kept for the next flush", why, pending_.size());
    return false;
  }
  pending_.clear();
  clearAll_ = false;
  return true;
}

// ---------------------------------------------------------------- text forms

std::string PrefStore::FormatInt(int32_t value) {
  // The longest int32, "-2147483648", takes 11 characters, so the conversion cannot run out of
  // room.
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::string PrefStore::FormatFloat(float value) {
  // Nine significant digits: the shortest precision that brings every float back exactly.
  char buf[32];
  // General form drops trailing zeros: 0.5f becomes "0.5", while 0.1f becomes "0.100000001".
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 9);
  return std::string(buf, res.ptr);
}

std::optional<int32_t> PrefStore::ParseInt(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto res = std::from_chars(text.data(), end, value);
  // Parsing stops at the first character that does not fit, so the whole text must be consumed:
  // "12px" stops at 'p'. Leading spaces and a plus sign are rejected too.
  if (res.ec != std::errc() || res.ptr != end || text.empty()) return std::nullopt;
  return value;
}

std::optional<float> PrefStore::ParseFloat(std::string_view text) {
  float value = 0;
  const char* end = text.data() + text.size();
  // Accepts plain and exponent forms, such as "0.25" and "1e-05"; a number beyond float range,
  // such as "1e99", gives nullopt.
  const auto res = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace engine
