# Run by CPack between staging the installed files and packing them: every folder of the
# package gets mode 755, whatever the umask of whoever packages (the files have theirs from
# the install rules already).
file(GLOB_RECURSE vornc_staged_folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER vornc_staged_folders EXCLUDE REGEX "/DEBIAN(/|$)")
foreach(folder IN LISTS vornc_staged_folders)
  if(IS_DIRECTORY ${folder})
    file(CHMOD ${folder} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
