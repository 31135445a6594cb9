/*
 * Builds paths under the data folder, reading the environment again on each call; an empty
 * LANESPLIT_DATA counts as unset, and a lone "/" is kept.
 */
#include "platform/ui/DataPath.h"

#include <cstdlib>

#ifndef LANESPLIT_DATA_DIR
#define LANESPLIT_DATA_DIR "data"
#endif

namespace engine {

std::string DataDir() {
  const char* env = std::getenv("LANESPLIT_DATA");
  std::string dir = (env && *env) ? env : LANESPLIT_DATA_DIR;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string DataPath(std::string_view relative) {
  std::string path = DataDir();
  path += '/';
  path.append(relative);
  return path;
}

}  // namespace engine
