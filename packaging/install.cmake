# What `cmake --install` (and `make install PREFIX=...`) puts where: the programs in bin/,
# their manual pages in share/man/man1/, the README, the language guide, the simulator's, the
# assembler's, the optimizer's, the target and the editors' guides, the examples and the copyright file (the
# licence) in share/doc/vornc/, the target monitor and the editor support in share/vornc/.
include(GNUInstallDirs)

# Every program P comes with its manual page man/P.1; a new program needs only its name here.
# vornsim, the simulator, is built only where its sources are present.
set(vornc_programs vornc vorncheck)
set(vornc_docs ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/LANGUAGE.md
    ${PROJECT_SOURCE_DIR}/docs/EDITORS.md)
if(TARGET vornsim)
  list(APPEND vornc_programs vornsim)
  list(APPEND vornc_docs ${PROJECT_SOURCE_DIR}/docs/VORNSIM.md ${PROJECT_SOURCE_DIR}/docs/DEBUGGER.md)
endif()
# vornls, the language server, where its JSON library is installed.
if(TARGET vornls)
  list(APPEND vornc_programs vornls)
endif()
# vornasm, the assembler, likewise.
if(TARGET vornasm)
  list(APPEND vornc_programs vornasm)
  list(APPEND vornc_docs ${PROJECT_SOURCE_DIR}/docs/ASSEMBLER.md)
endif()

# vornopt, the optimizer after vornc, likewise.
if(TARGET vornopt)
  list(APPEND vornc_programs vornopt)
  list(APPEND vornc_docs ${PROJECT_SOURCE_DIR}/docs/OPTIMIZER.md)
endif()

install(TARGETS ${vornc_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (`cmake --install --strip`, and the package) also drops the sections that
# only name the compilers and linkers that built the program, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${vornc_programs})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
# The package check reads which programs the package must hold.
list(JOIN vornc_programs "\n" vornc_program_lines)
file(WRITE ${PROJECT_BINARY_DIR}/installed-programs "${vornc_program_lines}\n")

# The target monitor, which `vornasm --monitor` finds in share/vornc/ beside bin/, and its guide.
if(TARGET vornasm)
  install(FILES ${PROJECT_SOURCE_DIR}/target/monitor.asm DESTINATION ${CMAKE_INSTALL_DATADIR}/vornc)
  list(APPEND vornc_docs ${PROJECT_SOURCE_DIR}/docs/TARGET.md)
endif()

# Manual pages (and the package's changelog) are installed compressed, as Debian keeps them;
# -n leaves the name and the time out of the file, so the same text always gives the same bytes.
find_program(VORNC_GZIP gzip REQUIRED)
# Adds to the build the rule that writes SOURCE compressed as COMPRESSED.
function(vornc_compress source compressed)
  get_filename_component(directory ${compressed} DIRECTORY)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${directory}
    COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${VORNC_GZIP} ${source} ${compressed}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
endfunction()

set(vornc_compressed_pages)
foreach(program IN LISTS vornc_programs)
  set(compressed ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
  vornc_compress(${PROJECT_SOURCE_DIR}/man/${program}.1 ${compressed})
  list(APPEND vornc_compressed_pages ${compressed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${vornc_compressed_pages})
install(FILES ${vornc_compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The copyright file, in Debian's machine-readable form, carries the licence text of LICENSE,
# so the two cannot drift apart: LICENSE's copyright line and the paragraphs after it.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE vornc_license)
if(NOT vornc_license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE lacks its copyright line followed by the licence text")
endif()
set(vornc_copyright ${CMAKE_MATCH_1})
# One leading blank on every line of the text, and " ." for its empty lines.
string(REPLACE "\n\n" "\n.\n" vornc_license_text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " vornc_license_text " ${vornc_license_text}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)

install(FILES ${vornc_docs} ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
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
