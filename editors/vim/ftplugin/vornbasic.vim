" Filetype settings for VORN BASIC, the source language of vornc.

if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

" A TAB is no blank to vornc: a line that begins with one is passed over, and one inside a
" statement becomes part of a name. So Tab inserts blanks.
setlocal expandtab
" vornc reads at most 255 characters of a line and drops the rest, the closing ";" with it;
" Vim's text formatting would not break a statement anyway, so it is left off.
setlocal formatoptions-=t formatoptions-=c textwidth=0
" There is no comment statement: a line whose first word is no statement word is passed over.
" Commenting out a line puts "rem " in front of it (mind that "rem:" would be a label).
setlocal commentstring=rem\ %s comments=b:rem

let b:undo_ftplugin = 'setlocal expandtab< formatoptions< textwidth< commentstring< comments<'
