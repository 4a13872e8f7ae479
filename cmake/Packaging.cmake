# What an install directory holds, and the installer, uninstaller and ZIP
# that CPack makes of it: `cpack -G ZIP` in each Windows build directory
# makes its build's ZIP, `cpack -G NSIS` in the i686 one the installer of
# both programs, handed the x86_64 build's stripped program as
# CPACK_QUARVEL_X64_PROGRAM (scripts/package does all of it).

# Packaging builds what it ships (scripts/package builds the program) and
# no more: the Windows test programs are no part of an install.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The desk keeps all its state beside the program, so everything lies flat
# in the install directory.
install(TARGETS quarvel RUNTIME DESTINATION .)
file(GLOB QUARVEL_CLIPS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*.wav)
install(FILES ${QUARVEL_CLIPS}
  ${CMAKE_SOURCE_DIR}/resources/icone.ico ${CMAKE_SOURCE_DIR}/resources/icone2.ico
  ${CMAKE_SOURCE_DIR}/resources/softrcgn.txt
  ${CMAKE_BINARY_DIR}/quarvel.hlp ${CMAKE_BINARY_DIR}/quarvel.chm
  DESTINATION .)
# halibut writes a contents file only when the help source asks for one.
install(FILES ${CMAKE_BINARY_DIR}/quarvel.cnt DESTINATION . OPTIONAL)

# The data files a new install starts from: a first run ahead, normal mode
# on slot 1. Every line ends in CR LF, as the desk writes them.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/first-run/ecore.dat NEWLINE_STYLE CRLF
  CONTENT " 0 \nhttp://\nhttp://\n 1 \n 0 \n 1 \n 1 \n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/first-run/settings.dat NEWLINE_STYLE CRLF
  CONTENT " 1 \n 0 \n 0 \n 0 \n 0 \n 0 \n")
install(FILES ${CMAKE_BINARY_DIR}/first-run/ecore.dat ${CMAKE_BINARY_DIR}/first-run/settings.dat
  DESTINATION .)

set(CPACK_PACKAGE_NAME Quarvel)
set(CPACK_PACKAGE_VENDOR Ostrevan)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quarvel desktop launcher")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quarvel)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Quarvel)
# Each ZIP is named by the Windows it is for, as winget and Scoop name the
# architectures; the installer, one for both, by neither.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CPACK_SYSTEM_NAME x64)
else()
  set(CPACK_SYSTEM_NAME x86)
endif()
set(CPACK_QUARVEL_INSTALLER_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-setup")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CPackNames.cmake CONTENT [[
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_QUARVEL_INSTALLER_NAME}")
endif()
]] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackNames.cmake)
set(CPACK_GENERATOR NSIS ZIP)
# The build keeps its debug information; what users get does not need it.
set(CPACK_STRIP_FILES ON)

# Our own installer script, cmake/NSIS.template.in: the stock one asks for
# administrator rights, installs for all users, and offers to run the old
# uninstaller first, which would take the user's slots and settings with it.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_NSIS_PACKAGE_NAME Quarvel)
set(CPACK_NSIS_DISPLAY_NAME Quarvel)
set(CPACK_NSIS_UNINSTALL_NAME Uninstall)
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/resources/desk.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/resources/desk.ico)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_URL_INFO_ABOUT "http://${QUARVEL_MAKER_HOST}/quarvel/")

# The packages carry the release's time, not the build's (scripts/package
# names it), and the installer its files in a fixed order; the ZIP's entry
# order is mended after cpack, which keeps the folder's own.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStaging.cmake)

include(CPack)
