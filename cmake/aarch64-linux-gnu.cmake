# Builds for aarch64 Linux (a phone's processor) with Debian's cross compiler, against the arm64
# packages that `scripts/setup --cross` unpacks into a sysroot, and runs what it builds through
# qemu's user-mode emulator, named outright: this machine need not know how to start an aarch64
# program by itself.
#
#   cmake -S . -B build-cross -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         [-DLIFTLOAD_SYSROOT=<dir>]      (default: <build folder>/sysroot)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# CMake reads this file again for each of its own trial builds, in a folder of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LIFTLOAD_SYSROOT)
if(NOT LIFTLOAD_SYSROOT)
  set(LIFTLOAD_SYSROOT ${CMAKE_BINARY_DIR}/sysroot)
endif()
set(LIFTLOAD_SYSROOT ${LIFTLOAD_SYSROOT} CACHE PATH "The arm64 libraries scripts/setup --cross unpacked")
if(NOT EXISTS ${LIFTLOAD_SYSROOT}/usr/lib/aarch64-linux-gnu)
  message(FATAL_ERROR "No arm64 sysroot at ${LIFTLOAD_SYSROOT}: run scripts/setup --cross ${LIFTLOAD_SYSROOT}")
endif()

set(CMAKE_SYSROOT ${LIFTLOAD_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${LIFTLOAD_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The sysroot's pkg-config files, with their paths taken inside it.
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${LIFTLOAD_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR} ${LIFTLOAD_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${LIFTLOAD_SYSROOT}/usr/share/pkgconfig)
# The linker follows the libraries' own dependencies inside the sysroot, which keeps the arm64
# libraries in two folders (/lib and /usr/lib, not merged as an installed system's are).
set(_sysroot_libs "-Wl,-rpath-link,${LIFTLOAD_SYSROOT}/lib/aarch64-linux-gnu:${LIFTLOAD_SYSROOT}/usr/lib/aarch64-linux-gnu")
set(CMAKE_EXE_LINKER_FLAGS_INIT ${_sysroot_libs})
set(CMAKE_SHARED_LINKER_FLAGS_INIT ${_sysroot_libs})

# ctest runs every test program through this, and the end-to-end tests start the game through it
# too. -L: the emulated program's loader, libraries, Mesa's drivers and their data come from the
# sysroot first (any file it lacks from this machine: fonts, locales, the temp folder).
# -R: the emulated program's whole address space in 4 GiB. Mesa's llvmpipe compiles its shaders
# to code that reaches Mesa's own functions by pc-relative jumps of at most 4 GiB; spread over the
# emulator's full address range, that code lands too far from them and the first draw crashes.
find_program(LIFTLOAD_QEMU qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LIFTLOAD_QEMU} -R 0x100000000 -L ${LIFTLOAD_SYSROOT})
