# The serial meter download (identification, log list, headers, bodies, import) over
# fuzzed meter replies.
if(TARGET tremora_logic)
  tremora_fuzz(fuzz_meter_download SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_meter_download.cpp LIBS tremora_logic)
endif()
if(TARGET tremora_logic)
  tremora_fuzz(fuzz_ondrix_replies SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ondrix_replies.cpp LIBS tremora_logic)
endif()
