# Every third-party package, found once for the whole tree; the folders only link the targets.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(pugixml REQUIRED)
find_package(GTest REQUIRED)
# Its core on every system; its pull part (the loopback endpoint) where Debian's package has it.
find_package(prometheus-cpp CONFIG REQUIRED)

if(WIN32)
  # fbclient.dll is loaded when the first connection opens (lib/data/Util.FbClient.Win32.cpp): only
  # the client's header is needed, the build machine's, copied alone so that no other header of the
  # build machine reaches the cross build.
  find_file(FBCLIENT_HEADER ibase.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  configure_file(${FBCLIENT_HEADER} ${CMAKE_BINARY_DIR}/fbclient/ibase.h COPYONLY)
  add_library(Firebird::fbclient INTERFACE IMPORTED)
  set_target_properties(Firebird::fbclient PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/fbclient")
  # Qt for Windows is built by a slow step of its own (scripts/windows-qt.sh); without it the
  # build leaves Oriel out and says so.
  find_package(Qt6 QUIET COMPONENTS Core Network Widgets)
  if(NOT Qt6_FOUND)
    message(STATUS "No Qt for Windows in ${ORIEL_WINDOWS_QT}: Oriel is not built (scripts/windows-qt.sh builds it)")
  endif()
else()
  pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
  find_package(SQLite3 REQUIRED)
  find_package(X11 REQUIRED)
  # D-Bus carries the desktop's notifications (the freedesktop service); Network the local socket
  # by which a second Oriel calls the first one's window.
  find_package(Qt6 REQUIRED COMPONENTS Core Network Widgets DBus)
  # The Firebird client library ships neither a CMake package nor a pkg-config file.
  find_library(FBCLIENT_LIBRARY NAMES fbclient REQUIRED)
  find_path(FBCLIENT_INCLUDE_DIR ibase.h REQUIRED)
  add_library(Firebird::fbclient UNKNOWN IMPORTED)
  set_target_properties(Firebird::fbclient PROPERTIES IMPORTED_LOCATION "${FBCLIENT_LIBRARY}"
                                                      INTERFACE_INCLUDE_DIRECTORIES "${FBCLIENT_INCLUDE_DIR}")
endif()

if(ORIEL_BENCHMARKS)
  find_package(benchmark REQUIRED)
  find_package(spdlog REQUIRED)
endif()
