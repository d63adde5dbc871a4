# Results tables, totals, cumulative and alarm tables over whatever a fuzzed data file holds.
if(TARGET tremora_logic)
  tremora_fuzz(fuzz_results SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_results.cpp LIBS tremora_logic)
endif()
