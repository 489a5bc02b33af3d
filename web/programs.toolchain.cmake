# The web edition: Debian's emscripten as the libraries were built with it, and the libraries
# themselves (VELMORA_WEB_LIBRARIES, the install prefixes web/build_libraries.sh prints). Each
# prefix is also a find root, since emscripten's sysroot would otherwise hide it.
include("${CMAKE_CURRENT_LIST_DIR}/emscripten.cmake")

# Test projects CMake builds while configuring read this file again and need the same prefixes.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_WEB_LIBRARIES)
list(APPEND CMAKE_FIND_ROOT_PATH ${VELMORA_WEB_LIBRARIES})
list(APPEND CMAKE_PREFIX_PATH ${VELMORA_WEB_LIBRARIES})

# libc++ 13 lacks the floating-point <charconv> the engine and the JSON line use: a header of
# ours comes before it (libcxx13/charconv) and adds them.
string(APPEND CMAKE_CXX_FLAGS_INIT " -isystem ${CMAKE_CURRENT_LIST_DIR}/libcxx13")

# em++ runs its JavaScript optimiser under node when it links, which finds Debian's acorn only
# through NODE_PATH; set here, a build run without the preset's environment links too.
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
