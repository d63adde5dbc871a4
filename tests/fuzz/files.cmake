# The data file reader over fuzzed files, with the writer's output read back.
if(TARGET tremora_logic)
  tremora_fuzz(fuzz_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_files.cpp LIBS tremora_logic)
endif()
