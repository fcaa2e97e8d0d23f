" Writes the highlighting class of every character of the current buffer to the file named by
" g:classes_out, one "LINE COL CLASS" line per character (COL counts bytes from 1). CLASS is
" the syntax group without its "vornbasic" prefix, after the links from one vornbasic group to
" another (vornbasicFirstNumber links to vornbasicNumber: the class is Number); a character
" outside every item is "none".

function! s:Class(id) abort
  let name = synIDattr(a:id, 'name')
  if name ==# ''
    return 'none'
  endif
  while 1
    " What :highlight says, as both Vim and Neovim have it (Neovim 0.7 lacks hlget()).
    let next = matchstr(execute('highlight ' . name), 'links to \zs\S\+')
    if next !~# '^vornbasic'
      break
    endif
    let name = next
  endwhile
  return substitute(name, '^vornbasic', '', '')
endfunction

function! s:WriteClasses() abort
  let out = []
  for lnum in range(1, line('$'))
    for col in range(1, len(getline(lnum)))
      call add(out, lnum . ' ' . col . ' ' . s:Class(synID(lnum, col, 1)))
    endfor
  endfor
  call writefile(out, g:classes_out)
endfunction

call s:WriteClasses()
