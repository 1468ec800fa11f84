# Helpers shared by the folders of the project.

# velmora_library(<name> <folder> [DEPS ...])
# One static library per folder; sources are every .cpp in the folder (not
# below it), so adding a file needs no edit here.
function(velmora_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# velmora_tests(<name> <folder> [DEPS ...])
# One test program per folder of tests/, every *_test.cpp in it.
function(velmora_tests name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} velmora_testsupport GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE VELMORA_EXAMPLES="${PROJECT_SOURCE_DIR}/examples")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
