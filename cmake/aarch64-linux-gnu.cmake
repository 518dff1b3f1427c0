# Cross-compiles for 64-bit ARM Linux (a Raspberry Pi on a 64-bit system)
# with Debian's cross toolchain (crossbuild-essential-arm64); the libraries
# are the arm64 ones in /usr/lib/aarch64-linux-gnu (the :arm64 -dev
# packages), found through pkg-config with PKG_CONFIG_LIBDIR set to their
# folders (scripts/release.sh sets it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Programs are the build machine's; libraries and headers the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
