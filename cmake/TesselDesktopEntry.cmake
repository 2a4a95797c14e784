# Run by `cmake --install`: writes Tessel's desktop entry for the prefix being installed to, so that
# the entry starts the installed program by its full path. Expects TESSEL_ENTRY_TEMPLATE,
# TESSEL_ENTRY_OUTPUT and TESSEL_BINDIR.
set(program "${CMAKE_INSTALL_PREFIX}/${TESSEL_BINDIR}/tessel")

# Exec takes the path as one quoted argument (a prefix may hold spaces): inside the quotes a
# backslash, ", ` and $ are escaped with a backslash, and every backslash is then doubled, as the
# file's own string escaping asks. TryExec is a plain string.
string(REPLACE "\\" "\\\\" quoted "${program}")
foreach(special IN ITEMS "\"" "`" "$")
  string(REPLACE "${special}" "\\${special}" quoted "${quoted}")
endforeach()
string(REPLACE "\\" "\\\\" quoted "${quoted}")
set(TESSEL_EXEC "\"${quoted}\"")
string(REPLACE "\\" "\\\\" TESSEL_TRY_EXEC "${program}")

configure_file("${TESSEL_ENTRY_TEMPLATE}" "${TESSEL_ENTRY_OUTPUT}" @ONLY)
