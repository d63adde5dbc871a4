# `cmake --install build --prefix P` and the DEB package: the program, tremora-cli, the
# libraries, the simulators and what the desktop needs (launcher, icon, file types).
include(GNUInstallDirs)
set(TREMORA_INSTALL_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/tremora" CACHE STRING
    "Where Linkbridge and the component layer are installed, relative to the prefix")
file(RELATIVE_PATH _bin_to_private "/${CMAKE_INSTALL_BINDIR}" "/${TREMORA_INSTALL_PRIVATE_LIBDIR}")

# Programs find our shared libraries next to each other in the private folder.
foreach(t tremora tremora-cli tremora-sim-meter tremora-sim-firmware-server ondrix-scenario)
  if(TARGET ${t})
    set_target_properties(${t} PROPERTIES INSTALL_RPATH "$ORIGIN/${_bin_to_private}")
    install(TARGETS ${t} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

# The program and tremora-cli load libBurnkit.so from their own folder first (a build
# tree), then from the private folder.
if(TARGET burnkit)
  install(TARGETS burnkit LIBRARY DESTINATION ${TREMORA_INSTALL_PRIVATE_LIBDIR})
endif()
if(TARGET burnkit AND TARGET tremora_logic)
  set_property(SOURCE app/firmware/BurnkitFlasher.cpp DIRECTORY app APPEND PROPERTY
               COMPILE_DEFINITIONS "TREMORA_PRIVATE_LIBDIR_FROM_BIN=\"${_bin_to_private}\"")
endif()
# The hardware build of the converter library sits beside Linkbridge, which finds it by its
# run path; the simulated build goes to its own folder (put it on LD_LIBRARY_PATH to use it).
if(TARGET ftcspi_hw)
  install(TARGETS ftcspi_hw LIBRARY DESTINATION ${TREMORA_INSTALL_PRIVATE_LIBDIR})
endif()
if(TARGET ftcspi_sim)
  install(TARGETS ftcspi_sim LIBRARY DESTINATION ${TREMORA_INSTALL_PRIVATE_LIBDIR}/sim)
  install(DIRECTORY sim/ondrix/scenarios/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tremora/sim/ondrix)
endif()
if(TARGET tremora-sim-meter)
  install(FILES sim/meter/download-demo.scenario DESTINATION ${CMAKE_INSTALL_DATADIR}/tremora/sim/meter)
endif()

# Desktop integration: launcher, icon, and file types for .cd5/.cd3 opened by the program.
install(FILES resources/linux/tremora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/linux/tremora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(TARGET tremora_icons)
  foreach(size ${TREMORA_ICON_SIZES})
    install(FILES ${TREMORA_ICON_DIR}/${size}x${size}/tremora.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
install(FILES resources/linux/tremora-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME tremora.xml)

# Help pages and the manual printed from them, found by the program beside its data folder.
if(TARGET tremora_help)
  install(DIRECTORY resources/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tremora/help)
  install(FILES $<TARGET_FILE_DIR:tremora>/manuals/Tremora.pdf DESTINATION ${CMAKE_INSTALL_DATADIR}/tremora/manuals)
endif()

# DEB package from the same rules: `cpack -G DEB --config build/CPackConfig.cmake`.
# The desktop's launcher, icon and MIME caches are refreshed by Debian's own triggers.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tremora)
set(CPACK_PACKAGE_VENDOR "Tremora")
set(CPACK_PACKAGE_CONTACT "Tremora maintainers <support@tremora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Occupational and machine vibration analysis")
set(CPACK_PACKAGE_DESCRIPTION "Downloads logs from hand-held vibration meters, judges hand-arm and whole-body exposure and machine alarm classes, charts and prints the results and updates meter firmware. Instrument simulators are included.")
# Install steps that write files named by their final paths (the class registry) need DESTDIR;
# with DESTDIR staging the package's prefix is CPACK_INSTALL_PREFIX, not the build's own.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
include(CPack)
