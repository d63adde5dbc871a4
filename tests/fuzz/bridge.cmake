# The simulated USB instrument: scenario reader and request parser over fuzzed input.
if(TARGET ondrix_instrument)
  tremora_fuzz(fuzz_ondrix_instrument SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ondrix_instrument.cpp
    LIBS ondrix_instrument)
endif()
