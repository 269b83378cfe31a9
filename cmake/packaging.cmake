# The Debian package (cpack -G DEB, or the `package` target): the executable in /usr/bin, the
# assets in /usr/share/farebox/assets (found from the executable's own place, so no --assets is
# needed), a desktop entry, an icon and a man page made from --help.
include(GNUInstallDirs)
install(TARGETS farebox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/farebox/assets)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/farebox.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/farebox.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The man page shows the installed defaults, not the build machine's folders.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/farebox.6.gz
    COMMAND env FAREBOX_ASSETS=/usr/share/farebox/assets XDG_DATA_HOME=/home/PLAYER/.local/share
            ${HELP2MAN} --no-info --section=6 --source=Farebox
            "--name=drive a city bus, pick up passengers, earn coins"
            --output=${CMAKE_BINARY_DIR}/farebox.6 $<TARGET_FILE:farebox>
    COMMAND sed -i "s|/home/PLAYER|~|g" ${CMAKE_BINARY_DIR}/farebox.6
    COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/farebox.6
    DEPENDS farebox
    VERBATIM)
  add_custom_target(farebox_man ALL DEPENDS ${CMAKE_BINARY_DIR}/farebox.6.gz)
  install(FILES ${CMAKE_BINARY_DIR}/farebox.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME farebox)
set(CPACK_PACKAGE_VENDOR "Farebox Games")
set(CPACK_PACKAGE_CONTACT "Farebox Games <games@farebox-games.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "single-player 3D city bus driving game")
set(CPACK_PACKAGE_DESCRIPTION
    "Pick a bus in the garage, choose a level and drive through the city: to the stop where the passengers board, past toll gates and fuel points, to the stop where they get off.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The widgets' font, and Mesa's drivers for a machine without a GPU driver of its own.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
