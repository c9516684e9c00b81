# A source written for one system is named so: *.Win32.cpp for Windows, *.Posix.cpp for the others.
# The list keeps the target system's own and every portable one.
macro(oriel_keep_own_system list)
  if(WIN32)
    list(FILTER ${list} EXCLUDE REGEX "\\.Posix\\.cpp$")
  else()
    list(FILTER ${list} EXCLUDE REGEX "\\.Win32\\.cpp$")
  endif()
endmacro()

# A library of ours: every .cpp of its folder. Its public headers live in include/<layer>/ and are
# included as "<layer>/Header.h"; headers beside the sources stay private to the library.
# Sources are globbed so that adding a unit never means editing a shared list; a main.cpp beside
# them is a program's entry and stays out of the library.
function(oriel_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  oriel_keep_own_system(sources)
  set(public_headers ${CMAKE_CURRENT_SOURCE_DIR}/include)
  if(sources)
    add_library(${name} STATIC ${sources})
    if(EXISTS ${public_headers})
      target_include_directories(${name} PUBLIC ${public_headers} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    else()
      # A program's own layers (app/*) are used whole by the program above them.
      target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    if(EXISTS ${public_headers})
      target_include_directories(${name} INTERFACE ${public_headers})
    else()
      target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# A test executable per folder of tests/: every .cpp in it, registered with ctest test by test.
# RESOURCE_LOCK <name>: ctest never runs these tests beside another test holding the same lock.
# ISOLATED: the tests start or count the programs' processes. Each runs in a PID and network
# namespace of its own (tests/helpers/run_isolated), or, where the machine refuses namespaces, one
# at a time under the lock fiscald_exe.
function(oriel_test_suite name)
  cmake_parse_arguments(ARG "ISOLATED" "RESOURCE_LOCK" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  oriel_keep_own_system(sources)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} oriel_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set(properties TIMEOUT 300 LABELS ${name})
  if(ORIEL_SANITIZE_THREAD)
    # A race ends the test at once, with both stacks; third-party noise is suppressed by file.
    list(APPEND properties ENVIRONMENT
         "TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_ISOLATED AND ORIEL_ISOLATED_TESTS)
    # gtest_discover_tests puts a target's emulator before the test program, both when it lists the
    # tests and in every test it registers: that is where the launcher goes.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/tests/helpers/run_isolated)
    add_dependencies(${name} run_isolated)
  elseif(ARG_ISOLATED)
    list(APPEND properties RESOURCE_LOCK fiscald_exe)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
