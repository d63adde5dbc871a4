# Burnkit's check of a firmware image before the meter is erased, against the blocks a run sends.
if(TARGET burnkit_core)
  tremora_fuzz(fuzz_firmware_image SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_firmware_image.cpp LIBS burnkit_core)
endif()
