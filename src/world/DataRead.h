// Small helpers for reading authored JSON with messages that name the file and the key, so a
// data problem reads as "traffic.json: models[3].halfWidth: must be a number above 0".
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace world_data {

struct Problems {
  std::string file;
  std::vector<std::string> lines;
  void Add(const std::string& key, const std::string& what) { lines.push_back(file + ": " + key + ": " + what); }
  bool Empty() const { return lines.empty(); }
  void LogAll() const;  // one warning line each
};

// Each reader leaves `out` unchanged and records a problem when the value is missing (only when
// required) or of the wrong kind. They return true when `out` was set.
bool ReadFloat(const nlohmann::json& obj, const char* key, float& out, const std::string& where, Problems& p,
               bool required, float minValue = -1e9f, float maxValue = 1e9f);
bool ReadInt(const nlohmann::json& obj, const char* key, int& out, const std::string& where, Problems& p,
             bool required, int minValue, int maxValue);
bool ReadBool(const nlohmann::json& obj, const char* key, bool& out, const std::string& where, Problems& p,
              bool required);
bool ReadString(const nlohmann::json& obj, const char* key, std::string& out, const std::string& where, Problems& p,
                bool required);
// A list of numbers of the given length (a vector or a colour).
bool ReadFloats(const nlohmann::json& value, size_t count, float* out, const std::string& where, Problems& p);

// Case-insensitive comparison for enumeration names in data.
bool SameName(const std::string& a, const std::string& b);

std::string Key(const std::string& where, const char* key);
std::string Index(const std::string& where, size_t i);

}  // namespace world_data
