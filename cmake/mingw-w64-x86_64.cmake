# Cross-build for 64-bit Windows with Debian's mingw-w64 (GCC, posix threads). The third-party
# libraries come from the prefix that scripts/windows-deps.sh fills; every program links statically,
# so it runs without any DLL of ours or of the compiler beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_host}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_host}-windres)

# The same default as scripts/windows-deps.sh.
if(NOT ORIEL_WINDOWS_DEPS)
  if(DEFINED ENV{ORIEL_WINDOWS_DEPS})
    set(ORIEL_WINDOWS_DEPS "$ENV{ORIEL_WINDOWS_DEPS}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(ORIEL_WINDOWS_DEPS "$ENV{XDG_CACHE_HOME}/oriel/windows-deps")
  else()
    set(ORIEL_WINDOWS_DEPS "$ENV{HOME}/.cache/oriel/windows-deps")
  endif()
endif()
set(ORIEL_WINDOWS_DEPS "${ORIEL_WINDOWS_DEPS}" CACHE PATH "Prefix of the third-party libraries built for Windows")

# Qt for Windows comes from the prefix that scripts/windows-qt.sh fills (the same default place);
# without it the build has no Oriel. Its moc, rcc and uic are the host's, as when it was built.
if(NOT ORIEL_WINDOWS_QT)
  if(DEFINED ENV{ORIEL_WINDOWS_QT})
    set(ORIEL_WINDOWS_QT "$ENV{ORIEL_WINDOWS_QT}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(ORIEL_WINDOWS_QT "$ENV{XDG_CACHE_HOME}/oriel/windows-qt")
  else()
    set(ORIEL_WINDOWS_QT "$ENV{HOME}/.cache/oriel/windows-qt")
  endif()
endif()
set(ORIEL_WINDOWS_QT "${ORIEL_WINDOWS_QT}" CACHE PATH "Prefix of Qt built for Windows")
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
