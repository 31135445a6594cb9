# One warning set for every target of ours.
add_library(lanesplit_warnings INTERFACE)
target_compile_options(lanesplit_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wformat=2 -Wimplicit-fallthrough)
if(LANESPLIT_WERROR)
  target_compile_options(lanesplit_warnings INTERFACE -Werror)
endif()
