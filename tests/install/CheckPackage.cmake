# cmake -DBUILD_DIR=... -DOUT=... -DPRIVATE_LIBDIR=... -DICON_SIZES=... -P CheckPackage.cmake
# Builds the Debian package from the install rules and checks what it would put on a machine.
function(fail)
  message(FATAL_ERROR ${ARGV})
endfunction()

file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND cpack -G DEB -B "${OUT}" --config "${BUILD_DIR}/CPackConfig.cmake"
  WORKING_DIRECTORY "${BUILD_DIR}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB deb "${OUT}/*.deb")
if(NOT rc EQUAL 0 OR NOT deb)
  fail("cpack failed (${rc}):\n${out}\n${err}")
endif()

execute_process(COMMAND dpkg-deb -c "${deb}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("dpkg-deb -c ${deb} failed")
endif()
# Every file lies under /usr, none under /usr/local (the build's own prefix).
string(REGEX MATCHALL "\\./[^\n]*" paths "${listing}")
foreach(p ${paths})
  if(NOT p MATCHES "^\\./usr/" AND NOT p STREQUAL "./")
    fail("${p} lies outside /usr")
  endif()
  if(p MATCHES "^\\./usr/local")
    fail("${p} keeps the build's prefix")
  endif()
endforeach()
set(expect usr/bin/Tremora usr/bin/tremora-cli usr/${PRIVATE_LIBDIR}/libBurnkit.so
    usr/share/applications/tremora.desktop usr/share/mime/packages/tremora.xml
    usr/share/icons/hicolor/scalable/apps/tremora.svg usr/share/tremora/manuals/Tremora.pdf)
foreach(size ${ICON_SIZES})
  list(APPEND expect usr/share/icons/hicolor/${size}x${size}/apps/tremora.png)
endforeach()
foreach(f ${expect})
  string(FIND "${listing}" " ./${f}\n" at)
  if(at LESS 0)
    fail("the package lacks /${f}")
  endif()
endforeach()

# The class registry in the package names the installed Linkbridge, not the staging folder.
string(FIND "${listing}" " ./usr/${PRIVATE_LIBDIR}/libLinkbridge.so\n" bridge)
if(NOT bridge LESS 0)
  file(MAKE_DIRECTORY "${OUT}/root")
  execute_process(COMMAND dpkg-deb -x "${deb}" "${OUT}/root" RESULT_VARIABLE rc)
  file(READ "${OUT}/root/usr/share/Tremora/classes.reg" reg)
  string(FIND "${reg}" "@=\"/usr/${PRIVATE_LIBDIR}/libLinkbridge.so\"" at)
  if(rc OR at LESS 0 OR reg MATCHES "_CPack_Packages|${OUT}")
    fail("the package's registry does not name /usr/${PRIVATE_LIBDIR}/libLinkbridge.so:\n${reg}")
  endif()
endif()

execute_process(COMMAND dpkg-deb -f "${deb}" Package Depends OUTPUT_VARIABLE fields)
if(NOT fields MATCHES "Package: tremora" OR NOT fields MATCHES "libqt6widgets6")
  fail("package fields: ${fields}")
endif()
file(REMOVE_RECURSE "${OUT}")
