# tessel_component(NAME [LINKS targets...])
#
# Declares the static library tessel_<NAME> from the folder that calls it:
# public headers in include/, sources in src/ (sub-folders included), and the
# unit tests in tests/*_test.cpp as one executable <NAME>_tests. Tests in
# tests/*_slow_test.cpp build into <NAME>_slow_tests and carry the CTest label
# "slow", which the default suite leaves out.
set(TESSEL_TEST_SHARDS 4 CACHE STRING "CTest shards per unit-test executable")

function(tessel_component NAME)
  cmake_parse_arguments(ARG "" "" "LINKS;TEST_LINKS" ${ARGN})
  set(target tessel_${NAME})

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                       PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${ARG_LINKS})

  if(NOT TESSEL_BUILD_TESTS)
    return()
  endif()

  file(GLOB all_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB slow_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_slow_test.cpp)
  file(GLOB test_support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  set(fast_tests ${all_tests})
  if(slow_tests)
    list(REMOVE_ITEM fast_tests ${slow_tests})
  endif()

  foreach(kind IN ITEMS fast slow)
    if(kind STREQUAL "fast")
      set(files ${fast_tests})
      set(exe ${NAME}_tests)
      set(labels unit)
    else()
      set(files ${slow_tests})
      set(exe ${NAME}_slow_tests)
      set(labels slow)
    endif()
    if(NOT files)
      continue()
    endif()
    add_executable(${exe} ${files} ${test_support})
    target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests
                                              ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_link_libraries(${exe} PRIVATE ${target} ${ARG_TEST_LINKS} GTest::gtest GTest::gmock
                                         GTest::gtest_main Threads::Threads)
    target_compile_definitions(${exe} PRIVATE
      TESSEL_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
    # Each executable runs as a few CTest shards rather than one process per test case: start-up
    # under the sanitizers costs more than most test cases do.
    foreach(shard RANGE 1 ${TESSEL_TEST_SHARDS})
      math(EXPR index "${shard} - 1")
      add_test(NAME ${exe}/${shard} COMMAND ${exe} --gtest_brief=1)
      set_tests_properties(${exe}/${shard} PROPERTIES
        LABELS "${labels}"
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${TESSEL_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  endforeach()
endfunction()
