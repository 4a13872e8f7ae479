# Run by CPack once it has laid out the files of a package, before it packs
# them, so that two builds of a commit give the same package.
set(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")

# The machine a Windows program is built for, from its PE header: 014c for
# i686, 8664 for x86_64.
function(program_machine file out)
  file(READ "${file}" dos OFFSET 60 LIMIT 4 HEX)
  string(SUBSTRING "${dos}" 6 2 b3)
  string(SUBSTRING "${dos}" 4 2 b2)
  string(SUBSTRING "${dos}" 2 2 b1)
  string(SUBSTRING "${dos}" 0 2 b0)
  math(EXPR at "0x${b3}${b2}${b1}${b0} + 4")
  file(READ "${file}" machine OFFSET ${at} LIMIT 2 HEX)
  string(SUBSTRING "${machine}" 2 2 high)
  string(SUBSTRING "${machine}" 0 2 low)
  set(${out} "${high}${low}" PARENT_SCOPE)
endfunction()

# The installer carries both programs and picks one as it installs: the
# i686 one as quarvel.exe among the rest, the x86_64 one beside the folder,
# where neither CPack's lists nor the ZIP see it. Each is checked for the
# machine it is for, so that a mixed-up build never ships as the other.
set(x64_folder "${staging}-x64")
file(REMOVE_RECURSE "${x64_folder}")
if(CPACK_GENERATOR STREQUAL "NSIS")
  program_machine("${staging}/quarvel.exe" machine)
  if(NOT machine STREQUAL "014c")
    message(FATAL_ERROR "The installer is made in the i686 build: ${staging}/quarvel.exe is for machine ${machine}")
  endif()
  if(NOT CPACK_QUARVEL_X64_PROGRAM OR NOT EXISTS "${CPACK_QUARVEL_X64_PROGRAM}")
    message(FATAL_ERROR "The installer needs the x86_64 build's program: "
                        "cpack -D CPACK_QUARVEL_X64_PROGRAM=<its stripped quarvel.exe>")
  endif()
  program_machine("${CPACK_QUARVEL_X64_PROGRAM}" machine)
  if(NOT machine STREQUAL "8664")
    message(FATAL_ERROR "${CPACK_QUARVEL_X64_PROGRAM} is for machine ${machine}, not x86_64")
  endif()
  file(MAKE_DIRECTORY "${x64_folder}")
  file(COPY_FILE "${CPACK_QUARVEL_X64_PROGRAM}" "${x64_folder}/quarvel.exe")
endif()

# Every file and folder gets the one time of the release: the installer and
# the ZIP carry no time of the checkout or of the build.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  file(GLOB_RECURSE staged LIST_DIRECTORIES true "${staging}/*")
  list(APPEND staged "${staging}")
  if(EXISTS "${x64_folder}")
    list(APPEND staged "${x64_folder}" "${x64_folder}/quarvel.exe")
  endif()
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
# The program is the one of the two builds the installer picks.
list(REMOVE_ITEM shipped quarvel.exe ecore.dat settings.dat softrcgn.txt)
set(files "")
foreach(name IN LISTS shipped)
  string(APPEND files "  File \"\${INST_DIR}\\${name}\"\n")
endforeach()
file(WRITE "${staging}-files.nsh" "${files}")
