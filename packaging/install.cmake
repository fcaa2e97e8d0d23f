# What `cmake --install` (and `make install PREFIX=...`) puts where: the programs in bin/,
# their manual pages in share/man/man1/, the README, the language guide, the simulator's and
# the assembler's guides and the examples in share/doc/vornc/.
include(GNUInstallDirs)

# vornsim, the simulator, is built only where its sources are present.
set(vornc_programs vornc vorncheck)
set(vornc_man_pages vornc.1 vorncheck.1)
set(vornc_docs ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/LANGUAGE.md)
if(TARGET vornsim)
  list(APPEND vornc_programs vornsim)
  list(APPEND vornc_man_pages vornsim.1)
  list(APPEND vornc_docs ${PROJECT_SOURCE_DIR}/docs/VORNSIM.md)
endif()
# vornasm, the assembler, likewise.
if(TARGET vornasm)
  list(APPEND vornc_programs vornasm)
  list(APPEND vornc_man_pages vornasm.1)
  list(APPEND vornc_docs ${PROJECT_SOURCE_DIR}/docs/ASSEMBLER.md)
endif()

install(TARGETS ${vornc_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are installed compressed, as Debian keeps them; -n leaves the name and the
# time out of the file, so the same page always gives the same bytes.
find_program(VORNC_GZIP gzip REQUIRED)
set(vornc_compressed_pages)
foreach(page IN LISTS vornc_man_pages)
  set(source ${PROJECT_SOURCE_DIR}/man/${page})
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${VORNC_GZIP} ${source} ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing the manual page ${page}"
    VERBATIM)
  list(APPEND vornc_compressed_pages ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${vornc_compressed_pages})
install(FILES ${vornc_compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${vornc_docs} DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
