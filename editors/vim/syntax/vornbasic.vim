" Vim syntax file
" Language:	VORN BASIC (the source language of vornc)
" Files:	*.vbas, and *.bas files that hold VORN BASIC (see ftdetect/vornbasic.vim)
"
" vornc reads a line by its first word, so this file does too: every item below is a step of
" the chain that vornc walks through a line, and each step only follows the one before it.
" A line whose first word is no statement word and no label is passed over by vornc and shown
" as a comment, and so is whatever a statement leaves unread (the rest of a label line, what
" follows the closing ";", everything after end, stop and return).
"
" Only the blank counts as a blank: a TAB is an ordinary character of a word, so the patterns
" use " " and never \s.

if exists('b:current_syntax')
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

syn case match
" No item spans lines, so each line is highlighted on its own.
syn sync maxlines=1

" What vornc passes over. The first item takes a whole line whose first word is neither a
" statement word nor a label; the second is the rest of a line that a statement leaves unread.
" Both are defined first, so that every other item that starts at the same place wins.
syn match vornbasicPassedOver /^\%( *\%(var\|defchar\|defint\|let\|let\.b\|print\|print\.b\|if\|if\.b\|goto\|gosub\|return\|end\|stop\)\%( \|$\)\| *[^ ]\{,79}:\%( \|$\)\| *[^ ]\{79}:\)\@!.*/
syn match vornbasicPassedOver /.\+/ contained

" A label: the first word ends with ":" (vornc judges the first 80 characters of a word, so a
" longer word is a label when its 80th character is the colon). The rest of the line is
" passed over.
syn match vornbasicLabel /^ *\zs\%([^ ]\{,79}:\ze\%( \|$\)\|[^ ]\{79}:\)/ nextgroup=vornbasicPassedOver

" A blank in front of the character that ends a piece belongs to the piece: `defint n ;`
" declares "n ", and `goto loop ;` jumps to "loop ". Shown as an error; each item names the
" character that follows it. (The one before the "=" of let.b is vornbasicByteTargetBlank,
" since the value of let.b is read otherwise than the operands of let.)
syn match vornbasicTrailingBlank / \+\ze;/ contained nextgroup=vornbasicTerminator
syn match vornbasicTrailingBlank / \+\ze=/ contained nextgroup=vornbasicAssign
syn match vornbasicTrailingBlank / \+\ze\./ contained nextgroup=vornbasicRelationUnknown,vornbasicRelation
syn match vornbasicTrailingBlank / \+$/ contained

" The ";" that closes a statement; nothing after it is read.
syn match vornbasicTerminator /;/ contained nextgroup=vornbasicPassedOver

" Each statement word must be followed by a blank or end the line. The blanks after it are
" part of the item, since the next piece is scanned from the first other character.

" Declarations: the word, the name up to ";".
syn match vornbasicDeclare /^ *\zs\%(var\|defchar\|defint\)\%( \+\|$\)/ nextgroup=vornbasicDeclName
syn match vornbasicDeclName /[^ ]\%([^;]*[^ ;]\)\=/ contained nextgroup=vornbasicTrailingBlank,vornbasicTerminator

" Names and literals that run up to ";": a use of a variable, and a literal by the 0 rule (an
" operand that begins with the digit 0 is a literal, whatever follows; anything else is a
" name). The literal is defined after the name, so that it wins where both start.
syn match vornbasicUseName /[^ ]\%([^;]*[^ ;]\)\=/ contained nextgroup=vornbasicTrailingBlank,vornbasicTerminator
syn match vornbasicValueNumber /0\%([^;]*[^ ;]\)\=/ contained nextgroup=vornbasicTrailingBlank,vornbasicTerminator

" let TARGET=OPERAND; and let TARGET=OPERAND+OPERAND; (or -). The first operand ends at ";" or
" at any character below "0"; that character is the operator, and any other than + and -
" calls no routine, so the target gets the second operand. The second operand runs to ";".
syn match vornbasicStatement /^ *\zslet\%( \+\|$\)/ nextgroup=vornbasicTarget
syn match vornbasicTarget /[^ ]\%([^=]*[^ =]\)\=/ contained nextgroup=vornbasicTrailingBlank,vornbasicAssign
syn match vornbasicAssign /= */ contained nextgroup=vornbasicFirstName,vornbasicFirstNumber
syn match vornbasicFirstName /[^ ][^\x01-\x2f;]*/ contained nextgroup=vornbasicTerminator,vornbasicOperatorUnknown,vornbasicOperator
syn match vornbasicFirstNumber /0[^\x01-\x2f;]*/ contained nextgroup=vornbasicTerminator,vornbasicOperatorUnknown,vornbasicOperator
syn match vornbasicOperatorUnknown /[\x01-\x2f] */ contained nextgroup=vornbasicUseName,vornbasicValueNumber
syn match vornbasicOperator /[+-] */ contained nextgroup=vornbasicUseName,vornbasicValueNumber

" let.b TARGET=VALUE; — one operand, which runs to ";" (a + or - in it is part of it).
syn match vornbasicStatement /^ *\zslet\.b\%( \+\|$\)/ nextgroup=vornbasicByteTarget
syn match vornbasicByteTarget /[^ ]\%([^=]*[^ =]\)\=/ contained nextgroup=vornbasicByteTargetBlank,vornbasicByteAssign
syn match vornbasicByteTargetBlank / \+\ze=/ contained nextgroup=vornbasicByteAssign
syn match vornbasicByteTargetBlank / \+$/ contained
syn match vornbasicByteAssign /= */ contained nextgroup=vornbasicUseName,vornbasicValueNumber

" print "TEXT"; and print NAME;. A text runs from its quote up to ";" (quotes protect nothing,
" so a ";" between them ends the text). print.b takes a name only.
syn match vornbasicStatement /^ *\zsprint\%( \+\|$\)/ nextgroup=vornbasicUseName,vornbasicText
syn match vornbasicText /"\%([^;]*[^ ;]\)\=/ contained nextgroup=vornbasicTrailingBlank,vornbasicTerminator
syn match vornbasicStatement /^ *\zsprint\.b\%( \+\|$\)/ nextgroup=vornbasicUseName

" goto LABEL; and gosub LABEL;; return, end and stop read nothing that matters.
syn match vornbasicJump /^ *\zs\%(goto\|gosub\)\%( \+\|$\)/ nextgroup=vornbasicLabelRef
syn match vornbasicLabelRef /[^ ]\%([^;]*[^ ;]\)\=/ contained nextgroup=vornbasicTrailingBlank,vornbasicTerminator
syn match vornbasicJump /^ *\zs\%(return\|end\|stop\)\%( \+\|$\)/ nextgroup=vornbasicPassedOver

" if LEFT.RELATION.RIGHT goto LABEL; (also if.b, and gosub). The left operand is a name even
" when it begins with 0; the relation is one of = < > <= >= <>, matched whole (any other text
" makes the jump unconditional); the right operand ends at a blank and follows the 0 rule;
" a jump word other than goto or gosub writes no jump, so it and the rest are passed over.
syn match vornbasicConditional /^ *\zsif\%(\.b\)\=\%( \+\|$\)/ nextgroup=vornbasicLeft
syn match vornbasicLeft /[^ ]\%([^.]*[^ .]\)\=/ contained nextgroup=vornbasicTrailingBlank,vornbasicRelationUnknown,vornbasicRelation
syn match vornbasicRelationUnknown /\. *[^ ][^.]*\%(\. *\)\=/ contained nextgroup=vornbasicRightName,vornbasicRightNumber
syn match vornbasicRelation /\. *\%(<>\|<=\|>=\|[=<>]\)\%(\. *\|$\)/ contained nextgroup=vornbasicRightName,vornbasicRightNumber
syn match vornbasicRightName /[^ ]\+ */ contained nextgroup=vornbasicPassedOver,vornbasicIfJump
syn match vornbasicRightNumber /0[^ ]* */ contained nextgroup=vornbasicPassedOver,vornbasicIfJump
syn match vornbasicIfJump /\%(goto\|gosub\)\%( \+\|$\)/ contained nextgroup=vornbasicLabelRef

" The groups a colour scheme sees; the items of each step link to them.
hi def link vornbasicTarget		vornbasicName
hi def link vornbasicByteTarget		vornbasicName
hi def link vornbasicUseName		vornbasicName
hi def link vornbasicFirstName		vornbasicName
hi def link vornbasicLeft		vornbasicName
hi def link vornbasicRightName		vornbasicName
hi def link vornbasicValueNumber	vornbasicNumber
hi def link vornbasicFirstNumber	vornbasicNumber
hi def link vornbasicRightNumber	vornbasicNumber
hi def link vornbasicByteAssign		vornbasicAssign
hi def link vornbasicByteTargetBlank	vornbasicTrailingBlank
hi def link vornbasicIfJump		vornbasicJump

hi def link vornbasicPassedOver		Comment
hi def link vornbasicLabel		Label
hi def link vornbasicLabelRef		Label
hi def link vornbasicDeclare		Type
hi def link vornbasicStatement		Statement
hi def link vornbasicConditional	Conditional
hi def link vornbasicJump		Statement
hi def link vornbasicDeclName		Identifier
hi def link vornbasicName		Identifier
hi def link vornbasicNumber		Number
hi def link vornbasicText		String
hi def link vornbasicAssign		Operator
hi def link vornbasicOperator		Operator
hi def link vornbasicRelation		Operator
hi def link vornbasicTerminator		Delimiter
hi def link vornbasicOperatorUnknown	Error
hi def link vornbasicRelationUnknown	Error
hi def link vornbasicTrailingBlank	Error

let b:current_syntax = 'vornbasic'

let &cpo = s:cpo_save
unlet s:cpo_save
