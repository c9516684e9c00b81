# Cross-build for 64-bit Windows with Debian's mingw-w64 (GCC, posix threads). The third-party
# libraries come from the prefix that scripts/windows-deps.sh fills; every program links statically,
# so it runs without any DLL of ours or of the compiler beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_host}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_host}-windres)

# A prefix kept between runs: given to CMake, or in the environment, or the scripts' default place
# in the user's cache folder (the same default as scripts/windows-deps.sh and windows-qt.sh).
function(oriel_kept_prefix variable folder description)
  if(NOT ${variable})
    if(DEFINED ENV{${variable}})
      set(${variable} "$ENV{${variable}}")
    elseif(DEFINED ENV{XDG_CACHE_HOME})
      set(${variable} "$ENV{XDG_CACHE_HOME}/oriel/${folder}")
    else()
      set(${variable} "$ENV{HOME}/.cache/oriel/${folder}")
    endif()
  endif()
  set(${variable} "${${variable}}" CACHE PATH "${description}" FORCE)
endfunction()

oriel_kept_prefix(ORIEL_WINDOWS_DEPS windows-deps "Prefix of the third-party libraries built for Windows")
# Qt for Windows comes from the prefix that scripts/windows-qt.sh fills; without it the build has no
# Oriel. Its moc, rcc and uic are the host's, as when it was built.
oriel_kept_prefix(ORIEL_WINDOWS_QT windows-qt "Prefix of Qt built for Windows")
set(QT_HOST_PATH /usr CACHE PATH "Host Qt whose tools run during the build")

set(CMAKE_FIND_ROOT_PATH ${ORIEL_WINDOWS_DEPS} ${ORIEL_WINDOWS_QT} /usr/${mingw_host})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads only the prefix's files, never this machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${ORIEL_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(OPENSSL_USE_STATIC_LIBS TRUE)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The tests and the discovery of their names run the programs under Wine.
find_program(ORIEL_WINE NAMES wine64 wine)
if(ORIEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORIEL_WINE})
endif()
