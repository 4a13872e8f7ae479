# Run by CPack once it has laid out the files of a package, before it packs
# them, so that two builds of a commit give the same package.
set(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

# Every file and folder gets the one time of the release: the installer and
# the ZIP carry no time of the checkout or of the build.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${staging}/*")
  list(APPEND staged "${staging}")
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${staged} COMMAND_ERROR_IS_FATAL ANY)
endif()

# The installer takes the program's files one by one in the order of their
# names (cmake/NSIS.template.in includes the list): a wildcard would take them
# in the order the folder lists them, which differs from one file system to
# the next. The user's data files it takes on their own terms.
# The uninstaller's list of what to delete likewise.
file(GLOB shipped LIST_DIRECTORIES false RELATIVE "${staging}" "${staging}/*")
list(SORT shipped)
set(deletes "")
foreach(name IN LISTS shipped)
  string(APPEND deletes "  Delete \"$INSTDIR\\${name}\"\n")
endforeach()
file(WRITE "${staging}-delete.nsh" "${deletes}")
list(REMOVE_ITEM shipped ecore.dat settings.dat softrcgn.txt)
set(files "")
foreach(name IN LISTS shipped)
  string(APPEND files "  File \"\${INST_DIR}\\${name}\"\n")
endforeach()
file(WRITE "${staging}-files.nsh" "${files}")
