# Cross-compiles the tools to WebAssembly for WASI (the playground's build, `make web`), with
# Debian's clang-14, lld-14, wasi-libc and libc++-14-dev-wasm32: one process, one thread, no
# exceptions. Use it with -DVORNC_THREADS=OFF (the Makefile's `web` target does).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# wasi-libc and libc++ for wasm32 live in /usr/include/wasm32-wasi and /usr/lib/wasm32-wasi.
set(CMAKE_SYSROOT /usr)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
# vornc ignores SIGPIPE and vornasm maps its sources: WASI has neither signals nor mappings, and
# wasi-libc's emulations make those calls do what they can (nothing, and a read). The other POSIX
# calls WASI leaves out come from src/wasi/posix_extras.h, put in front of every source.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -D_WASI_EMULATED_SIGNAL -D_WASI_EMULATED_MMAN -include ${CMAKE_CURRENT_LIST_DIR}/../src/wasi/posix_extras.h")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--strip-debug -Wl,-z,stack-size=1048576")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lwasi-emulated-signal -lwasi-emulated-mman")
# Only the sysroot's own libraries and packages are taken, never the host's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
