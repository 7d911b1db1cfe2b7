# Run by CPack on the package's tree before it is packed: what Debian asks of a package beyond
# what `make install` puts in place.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/quorvex")

# The copyright file in Debian's machine-readable form: the head, then the licence's own
# words, each line indented and an empty line as " .".
file(READ "${CPACK_QUORVEX_PACKAGING_SOURCE}/copyright.head" copyright)
file(STRINGS "${doc}/LICENSE" licence)
set(inText OFF)
foreach(line IN LISTS licence)
  if(line MATCHES "^Permission is hereby granted")
    set(inText ON)
  endif()
  if(NOT inText)
    continue()
  endif()
  if(line STREQUAL "")
    string(APPEND copyright " .\n")
  else()
    string(APPEND copyright " ${line}\n")
  endif()
endforeach()
file(WRITE "${doc}/copyright" "${copyright}")
file(REMOVE "${doc}/LICENSE")  # held by the copyright file now

# A native package's changelog, and the manual page, compressed as Debian keeps them.
file(COPY_FILE "${CPACK_QUORVEX_PACKAGING_BINARY}/changelog" "${doc}/changelog")
execute_process(COMMAND gzip -9n "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND gzip -9n "${root}/share/man/man1/quorvex.1" COMMAND_ERROR_IS_FATAL ANY)
