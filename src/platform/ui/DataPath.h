// Where the game's authored data lives at run time: the LANESPLIT_DATA environment variable when
// set, otherwise the data folder the build was configured with.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The data folder (no trailing slash).
std::string DataDir();
// A file or folder inside the data folder, e.g. DataPath("text/Localization.csv").
std::string DataPath(std::string_view relative);

}  // namespace engine
