# Removes what the last install wrote, as its manifest lists it (under DESTDIR when that is set,
# as for the install), and the folders of Quorvex's own (share/doc/quorvex) once they are empty;
# folders others share stay.
# DESTDIR=... cmake -DMANIFEST=build/install_manifest.txt -P packaging/uninstall.cmake
if(NOT MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: no install manifest at '${MANIFEST}' (run make install first)")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(installedPath IN LISTS installed)
  set(path "$ENV{DESTDIR}${installedPath}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(folderName "${folder}" NAME)
  if(folderName STREQUAL "quorvex" AND IS_DIRECTORY "${folder}")
    file(GLOB left "${folder}/*")
    if(NOT left)
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()
