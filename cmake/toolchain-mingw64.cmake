# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX threads
# flavour), linked statically so that the .exe needs no DLL beside it.
# The tests run under Wine: CMake puts the emulator in front of every test
# command that names a target, and tests/CMakeLists.txt hands it to the
# end-to-end scripts.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine64 package keeps its loader out of PATH unless the wine
# wrapper package is installed too.
find_program(ORVANE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ORVANE_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANE_WINE64})
  # Debian's Wine comes without its preloader, so nothing keeps the fixed
  # addresses Wine needs free while its loader starts. The loader sits at
  # 0x7d000000 and its heap begins at a random place in the gigabyte above;
  # about one start in a few thousand that heap covers 0x7ffe0000, the page
  # every Windows process shares with the system, and Wine ends with status
  # 1 before the program runs (its one message hidden by WINEDEBUG=-all).
  # With address randomisation off the heap begins right after the loader,
  # every time. Where the personality cannot be set, Wine runs as it is.
  find_program(ORVANE_SETARCH NAMES setarch NO_CMAKE_FIND_ROOT_PATH)
  if(ORVANE_SETARCH)
    execute_process(COMMAND uname -m OUTPUT_VARIABLE orvane_host_machine OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${ORVANE_SETARCH} ${orvane_host_machine} -R true
                    RESULT_VARIABLE orvane_no_randomize OUTPUT_QUIET ERROR_QUIET)
    if(orvane_no_randomize EQUAL 0)
      set(CMAKE_CROSSCOMPILING_EMULATOR ${ORVANE_SETARCH} ${orvane_host_machine} -R ${ORVANE_WINE64})
    endif()
  endif()
endif()
