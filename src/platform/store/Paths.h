// Where the game keeps its files: the save data (preference store) and the state files (logs).
// Follows the XDG base-directory rules; odd or missing environment values fall back to defaults.
#pragma once

#include <string>

namespace engine::paths {

// $XDG_DATA_HOME/lanesplit, else ~/.local/share/lanesplit; or the directory given to SetDataHome.
std::string DataHome();
// $XDG_STATE_HOME/lanesplit, else ~/.local/state/lanesplit; or the directory given to SetStateHome.
std::string StateHome();

// Overrides for the --data-dir flag and for tests. An empty string restores the default.
void SetDataHome(const std::string& dir);
void SetStateHome(const std::string& dir);

// Creates the directory and its parents. True when it exists as a directory afterwards.
bool EnsureDir(const std::string& path);

}  // namespace engine::paths
