# Debian's emscripten (3.1.6) for the web edition and the libraries it links: its own platform
# file, with what node 20 and the engine need on top.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Configure probes and tests run under node; 3.1.6's loader fetches the .wasm with fetch(), which
# node 20 cannot do for a file, so node is told to leave fetch out and the loader reads the file.
find_program(VELMORA_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VELMORA_NODE};--no-experimental-fetch" CACHE STRING
    "Runs a wasm program under node" FORCE)

# The engine and OpenCV report failures by throwing; without catching compiled in, emscripten
# aborts at the first throw. Each C and C++ object agrees, as does the link.
set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
