# Burnkit's firmware file check and programming passes over fuzzed ELF files.
if(TARGET burnkit_core)
  tremora_fuzz(fuzz_flasher SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_flasher.cpp LIBS burnkit_core)
endif()
