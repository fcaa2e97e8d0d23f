" Filetype detection for VORN BASIC, the source language of vornc.
"
" *.vbas is always VORN BASIC. *.bas is shared with many BASICs, so a .bas file is taken for
" VORN BASIC only when one of its first 20 lines that are not blank holds a statement in a
" form that no other BASIC writes: a lower-case declaration, let, let.b, print.b, goto or
" gosub closed by ";", or an if with its dotted relation (if a.<.b goto x;). Any other .bas
" file keeps the filetype that Vim gives it. The check runs after Vim's own one for .bas and
" overrides it.

" A filetype already set is not set again: with a second copy of these files in 'runtimepath'
" (the package's and a personal one) it would raise FileType twice, and a language-server
" client started on FileType would be started twice.
autocmd BufNewFile,BufRead *.vbas if &filetype !=# 'vornbasic' | setlocal filetype=vornbasic | endif
autocmd BufRead *.bas if &filetype !=# 'vornbasic' && s:IsVornBasic() | setlocal filetype=vornbasic | endif

" One of the statement forms that only VORN BASIC writes.
let s:vorn_line = '^ *\%('
      \ . '\%(var\|defchar\|defint\) [^;]*;'
      \ . '\|let\%(\.b\)\= [^=;]*=[^;]*;'
      \ . '\|print\.b [^;]*;'
      \ . '\|\%(goto\|gosub\) [^;]*;'
      \ . '\|if\%(\.b\)\= [^.]*\.\%(=\|<\|>\|<=\|>=\|<>\)\.[^ ]* \+\%(goto\|gosub\) '
      \ . '\)'

" Whether one of the first 20 lines that are not blank is such a statement.
function! s:IsVornBasic() abort
  let seen = 0
  for lnum in range(1, line('$'))
    let text = getline(lnum)
    if text =~# '^ *$'
      continue
    endif
    if text =~# s:vorn_line
      return 1
    endif
    let seen += 1
    if seen >= 20
      break
    endif
  endfor
  return 0
endfunction
