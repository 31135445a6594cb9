/*
 * Parses the text table from CSV and answers key lookups in the current language. Everything lives
 * in one shared State: LoadFromText fills a local Table through CsvReader and moves it into the
 * state only when no error was recorded, and a lookup tries the table, then the built-in texts,
 * then gives back the key. Changed is the last step of a table load, a language switch and a new
 * built-in set; it resolves the language to a column, bumps the version and calls the listeners.
 * The state has no lock, so calls must not overlap between threads.
 */
#include "platform/ui/Localization.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "platform/runtime/Log.h"
#include "platform/ui/DataPath.h"

namespace engine {
namespace {

// With is_transparent here and std::equal_to<> in the map, find and count take a string_view
// without building a std::string. This relies on std::hash giving equal values for a string and a
// view of the same characters, which the standard guarantees.
struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TextMap = std::unordered_map<std::string, size_t, StringHash, std::equal_to<>>;

// The vectors and the index advance together: keys[i] has its texts in rows[i] and i as its value
// in index. A row holds as many texts as there are languages, because records of another length
// are refused during loading.
struct Table {
  std::vector<std::string> languages;
  std::vector<std::string> keys;               // file order
  std::vector<std::vector<std::string>> rows;  // rows[i][language]
  TextMap index;                               // key -> row
};

struct State {
  Table table;
  bool hasTable = false;
  // Set as soon as a load is attempted, even one that fails, so that EnsureLoaded does not reopen
  // a missing file on every call.
  bool loadTried = false;
  std::vector<std::string> defaultLanguages;
  std::vector<std::string> builtinTexts;
  TextMap builtinIndex;
  std::string language = "English";
  int column = 0;  // column of the current language; the first one when the table lacks it
  // Starts at 1 so that a remembered version that starts at 0, as Label's does, differs at the
  // first comparison.
  uint32_t version = 1;
  std::vector<std::pair<int, std::function<void()>>> listeners;
  int nextListener = 1;
  std::string lastError;
  State() {
    for (std::string_view name : Localization::kLanguageNames) defaultLanguages.emplace_back(name);
  }
};

State& S() {
  static State s;
  return s;
}

int ColumnOf(const std::vector<std::string>& languages, std::string_view name) {
  for (size_t i = 0; i < languages.size(); ++i) {
    if (languages[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// The column is looked up by name each time because a new table may order its languages
// differently. With "French" chosen and a table of English, Chinese, French it becomes 2; with no
// table or no match it is 0. Column and version are set before the listeners run, so callbacks
// already read the new texts.
void Changed() {
  State& s = S();
  const int c = s.hasTable ? ColumnOf(s.table.languages, s.language) : -1;
  s.column = c < 0 ? 0 : c;
  ++s.version;
  // Listeners may add or remove listeners; walk a snapshot of the ids.
  std::vector<int> ids;
  ids.reserve(s.listeners.size());
  for (const auto& l : s.listeners) ids.push_back(l.first);
  // Each id is searched for again before its call: if listener 1 removes listener 2, id 2 is not
  // found and 3 still runs. A listener added during the walk waits for the next change.
  for (int id : ids) {
    for (auto& l : s.listeners) {
      if (l.first == id) {
        // Called through a copy because the callback may remove itself or grow the vector,
        // destroying or moving the stored function while it runs. The break matters for the same
        // reason: the loop's iterators may be invalid afterwards.
        auto fn = l.second;
        fn();
        break;
      }
    }
  }
}

// A CSV reader that keeps track of line numbers for error messages.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // byte-order mark
  }

  // Reads one record; returns false at the end. `line` is where the record starts.
  bool Next(std::vector<std::string>& fields, int& line, std::string& error) {
    // A malformed record also returns true, with `error` set, so callers must test `error` before
    // they use the fields.
    fields.clear();
    error.clear();
    while (pos_ < text_.size()) {
      // Skip blank lines and comments.
      const size_t eol = text_.find('\n', pos_);
      const size_t end = eol == std::string_view::npos ? text_.size() : eol;
      std::string_view raw = text_.substr(pos_, end - pos_);
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      const bool blank = raw.find_first_not_of(" \t") == std::string_view::npos;
      // Tested only where a record starts, so a # line or blank line inside a quoted text is kept.
      // The blank test comes first because front() needs a non-empty line.
      if (blank || raw.front() == '#') {
        pos_ = end + 1;
        ++line_;
        continue;
      }
      break;
    }
    if (pos_ >= text_.size()) return false;
    line = line_;
    std::string field;
    bool quoted = false;
    bool fieldWasQuoted = false;
    int quoteLine = line_;
    while (true) {
      // The last record needs no newline: a final "a,b," gives three fields, the third empty.
      if (pos_ >= text_.size()) {
        if (quoted) {
          error = "a quoted text opened on line " + std::to_string(quoteLine) + " is never closed";
          return true;
        }
        fields.push_back(Unescape(field));
        return true;
      }
      const char c = text_[pos_++];
      if (quoted) {
        if (c == '"') {
          // A doubled quote stands for one character and leaves the field open; a single one
          // closes it.
          if (pos_ < text_.size() && text_[pos_] == '"') {
            field += '"';
            ++pos_;
          } else {
            quoted = false;
          }
        } else {
          if (c == '\n') ++line_;
          field += c;
        }
        continue;
      }
      if (c == '"') {
        // fieldWasQuoted catches a new quote after an empty quoted text, when the field alone
        // looks untouched. A space before the opening quote ends up here too, since it is already
        // in the field.
        if (!field.empty() || fieldWasQuoted) {
          error = "a quote in the middle of an unquoted text (write it as \"\")";
          SkipLine();
          return true;
        }
        quoted = true;
        fieldWasQuoted = true;
        quoteLine = line_;
      } else if (c == ',') {
        fields.push_back(Unescape(field));
        field.clear();
        fieldWasQuoted = false;
      } else if (c == '\n' || c == '\r') {
        if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        ++line_;
        fields.push_back(Unescape(field));
        return true;
      } else {
        if (fieldWasQuoted) {
          error = "text after a closing quote";
          SkipLine();
          return true;
        }
        field += c;
      }
    }
  }

 private:
  // Runs on every field, the header and keys included. A key written with backslash-n thus holds a
  // real line feed, which ValidKey refuses.
  static std::string Unescape(const std::string& s) {
    if (s.find("\\n") == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
        out += '\n';
        ++i;
      } else {
        out += s[i];
      }
    }
    return out;
  }
  void SkipLine() {
    const size_t eol = text_.find('\n', pos_);
    pos_ = eol == std::string_view::npos ? text_.size() : eol + 1;
    ++line_;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
};

bool ValidKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass as small values;
    // unsigned, they fall in the refused upper range.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) return false;
  }
  return true;
}

}  // namespace

bool Localization::LoadFromText(std::string_view csv, std::string_view sourceName) {
  State& s = S();
  s.loadTried = true;  // an explicit table replaces the automatic one
  Table table;
  std::vector<std::string> errors;
  auto fail = [&](int line, const std::string& what) {
    errors.push_back(Format("{}:{}: {}", sourceName, line, what));
  };

  CsvReader reader(csv);
  std::vector<std::string> fields;
  int line = 0;
  std::string error;
  if (!reader.Next(fields, line, error) || !error.empty()) {
    fail(error.empty() ? 1 : line, error.empty() ? "the file is empty" : error);
  } else {
    std::string first = fields.empty() ? "" : fields[0];
    std::transform(first.begin(), first.end(), first.begin(), [](unsigned char c) { return std::tolower(c); });
    if (first != "key") fail(line, "the first record must be the header \"Key,English,...\"");
    // At least one language is required because GetView falls back to row[0] and SetLanguage names
    // Languages().front().
    if (fields.size() < 2) fail(line, "the header names no language");
    for (size_t i = 1; i < fields.size(); ++i) {
      if (fields[i].empty()) {
        fail(line, Format("column {} of the header has no language name", i + 1));
      } else if (ColumnOf(table.languages, fields[i]) >= 0) {
        fail(line, Format("the language \"{}\" appears twice", fields[i]));
      }
      table.languages.push_back(fields[i]);
    }
    // Counts the key as well, so each accepted row holds columns - 1 texts.
    const size_t columns = fields.size();
    while (errors.empty() && reader.Next(fields, line, error)) {
      if (!error.empty()) {
        fail(line, error);
        break;
      }
      if (fields.size() != columns) {
        fail(line, Format("{} fields where the header has {}", fields.size(), columns));
        continue;
      }
      if (!ValidKey(fields[0])) {
        fail(line, Format("\"{}\" is not a key (plain ASCII without spaces)", fields[0]));
        continue;
      }
      if (table.index.count(fields[0]) != 0) {
        fail(line, Format("the key \"{}\" appears twice", fields[0]));
        continue;
      }
      table.index.emplace(fields[0], table.rows.size());
      table.keys.push_back(fields[0]);
      table.rows.emplace_back(fields.begin() + 1, fields.end());
    }
  }

  if (!errors.empty()) {
    for (const auto& e : errors) Log::Error("Localization: {}; keeping the texts in use", e);
    s.lastError = errors.front();
    return false;
  }
  // Changed must follow the move, since it looks up the column in the new table and the listeners
  // read from it. Views handed out from the old table end here.
  s.table = std::move(table);
  s.hasTable = true;
  s.lastError.clear();
  Changed();
  return true;
}

bool Localization::Load(const std::string& path) {
  S().loadTried = true;
  // Binary mode hands over the bytes unchanged; CsvReader deals with CR LF itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    S().lastError = path + ": cannot be opened";
    Log::Error("Localization: {} cannot be opened; keeping the texts in use", path);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return LoadFromText(buffer.str(), path);
}

void Localization::EnsureLoaded() {
  if (S().loadTried) return;
  Load(DataPath("text/Localization.csv"));
}

void Localization::SetBuiltin(std::vector<std::pair<std::string, std::string>> englishTexts) {
  State& s = S();
  s.builtinTexts.clear();
  s.builtinIndex.clear();
  for (auto& [key, text] : englishTexts) {
    // When a key is given twice the later text wins, as its index entry is overwritten.
    s.builtinIndex[key] = s.builtinTexts.size();
    s.builtinTexts.push_back(std::move(text));
  }
  Changed();
}

bool Localization::HasBuiltin() { return !S().builtinTexts.empty(); }

std::string_view Localization::GetView(std::string_view key) {
  if (key.empty()) return {};
  State& s = S();
  if (s.hasTable) {
    auto it = s.table.index.find(key);
    if (it != s.table.index.end()) {
      const auto& row = s.table.rows[it->second];
      const auto col = static_cast<size_t>(s.column);
      // An empty cell falls back to the first language, and that text is returned even if it is
      // empty too: the built-in texts serve only keys without a row.
      if (col < row.size() && !row[col].empty()) return row[col];
      return row.empty() ? std::string_view{} : std::string_view(row[0]);
    }
  }
  auto it = s.builtinIndex.find(key);
  if (it != s.builtinIndex.end()) return s.builtinTexts[it->second];
  // This view points at the caller's own characters, so it lasts only as long as they do.
  return key;
}

std::string Localization::Get(std::string_view key) { return std::string(GetView(key)); }

bool Localization::SetLanguage(std::string_view name) {
  State& s = S();
  const bool known = HasLanguage(name);
  if (!known) Log::Warn("Localization: no texts for the language \"{}\"; showing {}", name, Languages().front());
  // An unknown name is stored as well, so a table loaded later can still match it. Setting the
  // name already in use neither bumps the version nor calls listeners.
  if (s.language != name) {
    s.language = std::string(name);
    Changed();
  }
  return known;
}

const std::string& Localization::Language() { return S().language; }

bool Localization::HasLanguage(std::string_view name) { return ColumnOf(Languages(), name) >= 0; }

const std::vector<std::string>& Localization::Languages() {
  const State& s = S();
  return s.hasTable ? s.table.languages : s.defaultLanguages;
}

uint32_t Localization::Version() { return S().version; }

int Localization::AddListener(std::function<void()> onChange) {
  State& s = S();
  // Ids count up from 1 and are not reused, even after Reset, so an old id cannot remove a newer
  // listener.
  const int id = s.nextListener++;
  s.listeners.emplace_back(id, std::move(onChange));
  return id;
}

void Localization::RemoveListener(int id) {
  auto& l = S().listeners;
  l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& e) { return e.first == id; }), l.end());
}

bool Localization::HasKey(std::string_view key) {
  const State& s = S();
  return (s.hasTable && s.table.index.count(key) != 0) || s.builtinIndex.count(key) != 0;
}

std::vector<std::string> Localization::Keys() { return S().hasTable ? S().table.keys : std::vector<std::string>{}; }

std::string_view Localization::Cell(std::string_view key, std::string_view language) {
  const State& s = S();
  if (!s.hasTable) return {};
  auto it = s.table.index.find(key);
  const int col = ColumnOf(s.table.languages, language);
  if (it == s.table.index.end() || col < 0) return {};
  // The column needs no bounds check because loading gave each row one text per language.
  return s.table.rows[it->second][static_cast<size_t>(col)];
}

std::string Localization::LastError() { return S().lastError; }

void Localization::Reset() {
  State& s = S();
  s.table = Table{};
  s.hasTable = false;
  s.loadTried = false;
  s.builtinTexts.clear();
  s.builtinIndex.clear();
  s.language = "English";
  s.column = 0;
  s.listeners.clear();
  s.lastError.clear();
  // The version moves on instead of returning to 1, so that texts cached under an earlier number
  // are seen as outdated. The listeners are dropped without a call.
  ++s.version;
}

}  // namespace engine
