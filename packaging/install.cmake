# Installs as `cmake --install` does (under DESTDIR when that is set) and writes down the
# folders the install made, those that were not there before, so that uninstall.cmake takes
# them away again once they are empty; folders that were there stay.
# DESTDIR=... cmake -DBUILD=build -DPREFIX=/usr/local -P packaging/install.cmake
if(NOT BUILD OR NOT PREFIX)
  message(FATAL_ERROR "usage: cmake -DBUILD=build -DPREFIX=/usr/local -P packaging/install.cmake")
endif()
# The files an install writes, as a trial install into a folder of its own lists them.
set(trial "${BUILD}/install_trial")
file(REMOVE_RECURSE "${trial}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${trial}"
                        ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${trial}")
file(STRINGS "${BUILD}/install_manifest.txt" files)
set(made "")
foreach(path IN LISTS files)
  get_filename_component(folder "${path}" DIRECTORY)
  while(NOT folder STREQUAL "/" AND NOT folder STREQUAL "" AND NOT EXISTS "$ENV{DESTDIR}${folder}")
    list(APPEND made "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${PREFIX}" --strip
                COMMAND_ERROR_IS_FATAL ANY)
list(JOIN made "\n" lines)
file(WRITE "${BUILD}/install_folders.txt" "${lines}\n")
