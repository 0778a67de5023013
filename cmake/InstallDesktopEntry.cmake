# Installs the desktop entry with Exec= naming the program where this install puts it, so that
# an install with --prefix names its own path. Runs at install time (install(SCRIPT)).
set(program "${CMAKE_INSTALL_PREFIX}/${TAVIO_INSTALL_BINDIR}/tavio")
if(IS_ABSOLUTE "${TAVIO_INSTALL_BINDIR}")
  set(program "${TAVIO_INSTALL_BINDIR}/tavio")
endif()
# The desktop entry's Exec rules: an argument with a reserved character is quoted whole, with
# " ` $ \ escaped inside; then % is doubled and, as for any string value, \ is escaped.
set(exec "${program}")
string(REGEX MATCH "[] \t\"'\\\\<>~|&;$*?#()`[]" reserved "${program}")
if(reserved)
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" TAVIO_DESKTOP_EXEC "${exec}")
configure_file("${TAVIO_DESKTOP_TEMPLATE}" "${TAVIO_DESKTOP_STAGE}/fr.vun.tavio.desktop" @ONLY)
file(INSTALL "${TAVIO_DESKTOP_STAGE}/fr.vun.tavio.desktop"
  DESTINATION "${CMAKE_INSTALL_PREFIX}/${TAVIO_INSTALL_DATADIR}/applications")
