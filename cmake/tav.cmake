# Helpers shared by every module's CMakeLists.txt.

# tav_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable registered with CTest as one entry (per case with TAV_TEST_PER_CASE,
# listed at test time so death tests and environment-dependent set-up never run during the build).
function(tav_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # Test drivers are macro-heavy and run in seconds: compile them unoptimised to keep CI builds short.
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE TAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             TAV_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
  if(TAV_TEST_PER_CASE AND NOT TAV_SANITIZE)
    # One CTest entry per case (-DTAV_TEST_PER_CASE=ON): handy to run or rerun single cases by name.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  else()
    # One process per program with all its cases: a process start costs 0.17 s (about a second when
    # sanitized), which per case dominated the test run. A failing case is named in the output;
    # --gtest_filter runs single cases.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 1200)
  endif()
endfunction()

# tav_add_qtest(<name> SOURCES <files...> LIBS <targets...>): one Qt Test executable run offscreen.
function(tav_add_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  target_compile_definitions(${name} PRIVATE TAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             TAV_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()

# tav_add_qtest_group(<program> TESTS <test> <source> [<test> <source>...] LIBS <targets...>): the
# Qt Test classes of one folder in one program (shell/gui/tests/qtest_group.h), one compile batch and
# one link instead of one per class; CTest still runs each class as <test> in a process of its own.
function(tav_add_qtest_group program)
  cmake_parse_arguments(T "" "" "TESTS;LIBS" ${ARGN})
  set(sources ${PROJECT_SOURCE_DIR}/qb/shell/gui/tests/qtest_group_main.cpp)
  set(names)
  set(files)
  while(T_TESTS)
    list(POP_FRONT T_TESTS test_name test_source)
    list(APPEND names ${test_name})
    list(APPEND files ${test_source})
    list(APPEND sources ${test_source})
  endwhile()
  add_executable(${program} ${sources})
  set_target_properties(${program} PROPERTIES AUTOMOC ON)
  target_link_libraries(${program} PRIVATE ${T_LIBS} Qt6::Test)
  target_compile_definitions(${program} PRIVATE TAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                                TAV_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata")
  foreach(test_name test_source IN ZIP_LISTS names files)
    get_filename_component(file_name ${test_source} NAME)
    add_test(NAME ${test_name} COMMAND ${program} ${file_name})
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  endforeach()
endfunction()

# Whether tav_ui has the GUI built in (the "ui" line of a headless run says which).
if(TAV_BUILD_GUI AND NOT TAV_SANITIZE AND NOT TAV_FUZZ)
  set(TAV_UI_HAS_GUI 1)
else()
  set(TAV_UI_HAS_GUI 0)
endif()

# tav_add_script_test(<name> COMMAND <cmd...>): a shell-level end-to-end test (scripts under tests/).
# The scripts source cmake/script_test_lib.sh (through TAV_SOURCE_DIR) for their shared set-up.
function(tav_add_script_test name)
  cmake_parse_arguments(T "" "" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  # The sanitized programs run three to four times slower; a shared CI machine slows them further.
  if(TAV_SANITIZE)
    set(_timeout 600)
  else()
    set(_timeout 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${_timeout}
    ENVIRONMENT "TAV_BUILD_DIR=${PROJECT_BINARY_DIR};TAV_SOURCE_DIR=${PROJECT_SOURCE_DIR};TAV_TESTDATA_DIR=${PROJECT_SOURCE_DIR}/testdata;TAV_UI_HAS_GUI=${TAV_UI_HAS_GUI}")
endfunction()

# tav_unity_skip(<files...>): compiles these sources of the current folder on their own, outside the
# unity batches, because a file-local name of theirs clashes with a neighbour's. Renaming the clashing
# helper is better where the file is not shared work in progress.
function(tav_unity_skip)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
