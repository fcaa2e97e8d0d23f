# Cross-compiles the tools to WebAssembly for WASI (the playground's build, `make web`), with
# Debian's clang-14, lld-14, wasi-libc and libc++-14-dev-wasm32: one process, one thread, no
# exceptions. Use it with -DVORNC_THREADS=OFF (the Makefile's `web` target does).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# wasi-libc and libc++ for wasm32 live in /usr/include/wasm32-wasi and /usr/lib/wasm32-wasi, which
# clang finds under the sysroot /usr. It is given to clang only: as CMake's sysroot, /usr would
# make find_path and find_package take the host's headers and packages for the target's.
set(CMAKE_C_FLAGS_INIT "--sysroot=/usr")
set(CMAKE_EXE_LINKER_FLAGS_INIT "--sysroot=/usr")
# vornc ignores SIGPIPE and vornasm maps its sources: WASI has neither signals nor mappings, and
# wasi-libc's emulations make those calls do what they can (nothing, and a read). The other POSIX
# calls WASI leaves out come from src/wasi/posix_extras.h, put in front of every source.
set(CMAKE_CXX_FLAGS_INIT "--sysroot=/usr -fno-exceptions -D_WASI_EMULATED_SIGNAL -D_WASI_EMULATED_MMAN -include ${CMAKE_CURRENT_LIST_DIR}/../src/wasi/posix_extras.h")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--strip-debug -Wl,-z,stack-size=1048576")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lwasi-emulated-signal -lwasi-emulated-mman")
# No library, header or package of the host is taken (the target has none of its own to find).
set(CMAKE_FIND_ROOT_PATH ${CMAKE_CURRENT_LIST_DIR}/no-target-packages)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
