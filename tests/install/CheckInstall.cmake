# cmake -DBUILD_DIR=... -DPREFIX=... -DPRIVATE_LIBDIR=... -DDATA_FILE=... -DDAMAGED_FILE=... -P CheckInstall.cmake
function(fail)
  message(FATAL_ERROR ${ARGV})
endfunction()

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("install failed (${rc}):\n${out}\n${err}")
endif()

set(share "${PREFIX}/share")
foreach(f
    bin/Tremora bin/tremora-cli bin/tremora-sim-meter bin/tremora-sim-firmware-server
    ${PRIVATE_LIBDIR}/libBurnkit.so
    share/applications/tremora.desktop
    share/icons/hicolor/scalable/apps/tremora.svg
    share/mime/packages/tremora.xml
    share/tremora/help/contents.txt share/tremora/help/index.html share/tremora/manuals/Tremora.pdf)
  if(NOT EXISTS "${PREFIX}/${f}")
    fail("${f} is not installed")
  endif()
endforeach()
# PNG icons of every size, each as large as its folder says (a PNG's width and height are
# the big-endian words at bytes 16 and 20).
foreach(size ${ICON_SIZES})
  set(png "${share}/icons/hicolor/${size}x${size}/apps/tremora.png")
  if(NOT EXISTS "${png}")
    fail("the ${size}x${size} icon is not installed")
  endif()
  file(READ "${png}" head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 signature)
  string(SUBSTRING "${head}" 32 8 w)
  string(SUBSTRING "${head}" 40 8 h)
  math(EXPR w "0x${w}")
  math(EXPR h "0x${h}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT w EQUAL size OR NOT h EQUAL size)
    fail("${png} is not a ${size}x${size} PNG (${signature}, ${w}x${h})")
  endif()
endforeach()
if(EXISTS "${BUILD_DIR}/platform/ftcspi/libFTCSPI.so" AND NOT EXISTS "${PREFIX}/${PRIVATE_LIBDIR}/libFTCSPI.so")
  fail("the hardware converter library is not installed beside Linkbridge")
endif()
if(EXISTS "${PREFIX}/${PRIVATE_LIBDIR}/libLinkbridge.so")
  file(READ "${share}/Tremora/classes.reg" reg)
  string(FIND "${reg}" "\"${PREFIX}/${PRIVATE_LIBDIR}/libLinkbridge.so\"" at)
  if(at LESS 0)
    fail("the installed Linkbridge is not registered in ${share}/Tremora/classes.reg:\n${reg}")
  endif()
endif()

# The launcher is valid, names the installed program and icon, and claims the types the
# MIME package defines.
execute_process(COMMAND desktop-file-validate "${share}/applications/tremora.desktop"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  fail("desktop-file-validate: ${out}${err}")
endif()
file(STRINGS "${share}/applications/tremora.desktop" exec REGEX "^Exec=")
file(STRINGS "${share}/applications/tremora.desktop" icon REGEX "^Icon=")
file(STRINGS "${share}/applications/tremora.desktop" types REGEX "^MimeType=")
if(NOT exec MATCHES "^Exec=Tremora %F$" OR NOT icon STREQUAL "Icon=tremora")
  fail("launcher: ${exec} ${icon}")
endif()
execute_process(COMMAND update-mime-database "${share}/mime" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("update-mime-database: ${err}")
endif()
file(READ "${share}/mime/globs2" globs)
foreach(ext cd5 cd3)
  if(NOT globs MATCHES ":application/x-tremora-${ext}:\\*\\.${ext}")
    fail("*.${ext} has no type of its own:\n${globs}")
  endif()
  string(FIND "${types}" "application/x-tremora-${ext}" at)
  if(at LESS 0)
    fail("the launcher does not open .${ext} files: ${types}")
  endif()
endforeach()

# The installed program starts without a screen and opens the files it is given;
# a damaged file gives the same message as Open and a failure exit.
set(run ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen HOME=${PREFIX}/home
    XDG_CONFIG_HOME=${PREFIX}/home/.config XDG_DATA_HOME=${PREFIX}/home/.local/share
    LD_LIBRARY_PATH= "${PREFIX}/bin/Tremora" --check)
execute_process(COMMAND ${run} "${DATA_FILE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\t${DATA_FILE}\n")
  fail("the installed program did not open ${DATA_FILE} (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND ${run} "${DAMAGED_FILE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err MATCHES "damaged_cut_short.cd5")
  fail("a damaged file was not refused (${rc}):\n${out}\n${err}")
endif()
execute_process(COMMAND "${PREFIX}/bin/tremora-cli" dump "${DATA_FILE}" RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  fail("the installed tremora-cli does not run (${rc}): ${err}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
