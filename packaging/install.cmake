# What `cmake --install` (and `make install PREFIX=...`) puts where: the programs in bin/,
# their manual pages in share/man/man1/, the README, the language guide, the simulator's guide,
# the editors' guide and the examples in share/doc/vornc/, and the editor support (below).
include(GNUInstallDirs)

# vornsim, the simulator, is built only where its sources are present.
set(vornc_programs vornc)
set(vornc_man_pages vornc.1)
set(vornc_docs ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/LANGUAGE.md
    ${PROJECT_SOURCE_DIR}/docs/EDITORS.md)
if(TARGET vornsim)
  list(APPEND vornc_programs vornsim)
  list(APPEND vornc_man_pages vornsim.1)
  list(APPEND vornc_docs ${PROJECT_SOURCE_DIR}/docs/VORNSIM.md)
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

# Editor support. The Vim files go where Vim and Neovim look for system-wide additions without
# being told: share/vim/vimfiles/, which Debian's vim has in its 'runtimepath' (as cmake-data's
# syntax file does), and share/nvim/site/, Neovim's place in XDG_DATA_DIRS. Both get the same
# three files. The TextMate grammar goes to share/vornc/, and the VS Code extension, ready to
# be copied into an editor's extensions folder, to share/vornc/vscode/.
set(vornc_editors ${PROJECT_SOURCE_DIR}/editors)
foreach(vim_dir vim/vimfiles nvim/site)
  foreach(kind syntax ftdetect ftplugin)
    install(FILES ${vornc_editors}/vim/${kind}/vornbasic.vim
      DESTINATION ${CMAKE_INSTALL_DATADIR}/${vim_dir}/${kind})
  endforeach()
endforeach()
install(FILES ${vornc_editors}/textmate/vornbasic.tmLanguage.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vornc)
install(FILES ${vornc_editors}/vscode/package.json ${vornc_editors}/vscode/package-lock.json
    ${vornc_editors}/vscode/extension.js ${vornc_editors}/vscode/language-configuration.json
    ${vornc_editors}/vscode/README.md
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vornc/vscode)
install(FILES ${vornc_editors}/vscode/syntaxes/vornbasic.tmLanguage.json
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vornc/vscode/syntaxes)
