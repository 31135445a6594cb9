// The English texts compiled into the game, so that a missing or broken localisation file still
// leaves every screen readable.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lanesplit {

// Key and English text, in the order of the localisation file.
const std::vector<std::pair<std::string, std::string>>& BuiltinEnglishTexts();

}  // namespace lanesplit
