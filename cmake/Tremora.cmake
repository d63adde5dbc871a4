# Shared CMake helpers.

function(tremora_add_subdir dir)
  if(dir IN_LIST TREMORA_SKIP)
    message(STATUS "Skipping ${dir}")
    return()
  endif()
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every child folder of the current folder that has a CMakeLists.txt.
function(tremora_add_children)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt
       AND NOT "${rel}/${child}" IN_LIST TREMORA_SKIP)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# tremora_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV VAR=value ...] [TIMEOUT s])
# A QtTest executable registered with CTest; it runs without a display.
function(tremora_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  if(TARGET tremora_test_support)
    target_link_libraries(${name} PRIVATE tremora_test_support)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TREMORA_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data;${T_ENV}"
    TIMEOUT ${T_TIMEOUT})
endfunction()
