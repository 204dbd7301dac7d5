# Cross build for 32-bit ARM Linux with hardware floating point (Debian's
# armhf), run under qemu's user-mode emulator. Linked statically so that
# qemu needs no arm-linux-gnueabihf library tree. Plain char is unsigned
# here, and this is a 32-bit host: large files depend on the 64-bit file
# offsets that the top-level CMakeLists.txt asks for on every POSIX build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(ORVANE_QEMU_ARM NAMES qemu-arm qemu-arm-static NO_CMAKE_FIND_ROOT_PATH)
if(ORVANE_QEMU_ARM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANE_QEMU_ARM})
endif()
