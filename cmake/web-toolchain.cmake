# The browser build: Debian's emscripten, with the libraries web/deps.sh built into build/web-deps/prefix.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# Configure checks run their probes under node; its own fetch would break the generated loader.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/web-node.sh CACHE FILEPATH "" FORCE)
set(SKYRAMP_WEB_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/web-deps/prefix CACHE PATH "wasm libraries")
list(PREPEND CMAKE_FIND_ROOT_PATH ${SKYRAMP_WEB_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${SKYRAMP_WEB_DEPS})
set(ENV{PKG_CONFIG_LIBDIR} ${SKYRAMP_WEB_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# The game catches exceptions (JSON, store); emscripten's default would abort on the first throw.
# The compat folder fills in what the toolchain's older standard library lacks (<coroutine>). Clang 14
# resumes coroutines by tail calls, which wasm has only as a feature (in every current browser).
set(CMAKE_CXX_FLAGS_INIT "-sDISABLE_EXCEPTION_CATCHING=0 -mtail-call -Wno-deprecated-experimental-coroutine \
    -isystem ${CMAKE_CURRENT_LIST_DIR}/../platform/backends/web/compat")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-mtail-call")
