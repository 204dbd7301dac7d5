# Cross build for s390x, a big-endian machine, run under qemu's user-mode
# emulator. Linked statically so that qemu needs no s390x library tree.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(ORVANE_QEMU_S390X NAMES qemu-s390x qemu-s390x-static NO_CMAKE_FIND_ROOT_PATH)
if(ORVANE_QEMU_S390X)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANE_QEMU_S390X})
endif()
