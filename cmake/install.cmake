# Installing (cmake --install) and packaging (cpack, `make package`): the program, its data
# under share/vellicor/, a desktop entry, an icon and a manual page.
install(TARGETS vellicor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/scenes/
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vellicor/scenes)
# Models, sounds and shaders for the window, when the tree has them.
if(EXISTS ${PROJECT_SOURCE_DIR}/assets)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/vellicor/assets)
endif()
# The UI font the build found, with its licence, so an installed copy draws its menus and HUD
# on a machine without the font package too (the program looks here first).
install(FILES ${VELLICOR_UI_FONT} DESTINATION ${CMAKE_INSTALL_DATADIR}/vellicor/fonts)
get_filename_component(VELLICOR_UI_FONT_DIR ${VELLICOR_UI_FONT} DIRECTORY)
find_file(VELLICOR_UI_FONT_LICENSE copyright
  PATHS /usr/share/doc/fonts-dejavu-core ${VELLICOR_UI_FONT_DIR} NO_DEFAULT_PATH)
if(VELLICOR_UI_FONT_LICENSE)
  install(FILES ${VELLICOR_UI_FONT_LICENSE} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellicor
    RENAME font-copyright)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/dist/vellicor.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/vellicor.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/dist/vellicor.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellicor)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellicor)
set(CPACK_PACKAGE_VENDOR "The White Vellicor developers")
set(CPACK_PACKAGE_CONTACT "The White Vellicor developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "White Vellicor: ${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries the program links come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program without its symbols and debug information, as `cmake --install --strip` gives.
set(CPACK_STRIP_FILES ON)
include(CPack)
