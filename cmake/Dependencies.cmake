# Every dependency is a Debian package; scripts/deps.sh installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)

# stb ships as headers in /usr/include/stb with the implementations in libstb.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_library(STB_LIBRARY stb REQUIRED)
add_library(stb INTERFACE)
target_include_directories(stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
target_link_libraries(stb INTERFACE ${STB_LIBRARY})

if(TARGET glm::glm)
  set(GLM_TARGET glm::glm)
else()
  set(GLM_TARGET glm)
endif()

if(LANESPLIT_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(LANESPLIT_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
