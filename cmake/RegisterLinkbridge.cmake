# Registers the installed Linkbridge for every user of the machine: the class registry
# <datadir>/Tremora/classes.reg, which the component layer reads after the user's own
# registry (one per entry of $XDG_DATA_DIRS). Run at install time (see bridge/CMakeLists.txt)
# or by hand after copying the files:
#   cmake -DREGSVR=<tremora-regsvr> -DSERVER=<installed libLinkbridge.so>
#         -DDATADIR=<datadir, e.g. /usr/share> [-DSTAGE=<DESTDIR>] -P cmake/RegisterLinkbridge.cmake
# With STAGE, the files are under STAGE but are named by their final paths.
foreach(v REGSVR SERVER DATADIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "RegisterLinkbridge: ${v} is not set")
  endif()
endforeach()
if(NOT DEFINED STAGE)
  set(STAGE "")
endif()
execute_process(
  COMMAND "${REGSVR}" --data-dir "${STAGE}${DATADIR}" --server-path "${SERVER}" "${STAGE}${SERVER}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Registering ${SERVER} in ${STAGE}${DATADIR}/Tremora/classes.reg failed")
endif()
message(STATUS "Registered Linkbridge for all users: ${STAGE}${DATADIR}/Tremora/classes.reg")
