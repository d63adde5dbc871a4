# The firmware server's version document, fuzzed.
if(TARGET tremora_logic)
  tremora_fuzz(fuzz_version_document SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_version_document.cpp LIBS tremora_logic)
endif()
