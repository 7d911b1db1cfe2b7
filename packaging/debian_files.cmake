# Run by CPack on the package's tree before it is packed: what Debian asks of a package beyond
# what `make install` puts in place.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(COPY_FILE "${root}/share/doc/quorvex/LICENSE" "${root}/share/doc/quorvex/copyright")
execute_process(COMMAND gzip -9n "${root}/share/man/man1/quorvex.1" COMMAND_ERROR_IS_FATAL ANY)
