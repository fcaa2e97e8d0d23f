; A number guessing game over the ACIA at $8004. The number is 42; each guess is typed as
; decimal digits ended by Return (other keys are ignored), and the game says whether to go
; higher or lower until it is found, then how many guesses it took (fewer than ten) and stops.
acias	equ	$8004
aciad	equ	$8005
secret	equ	42
value	equ	$0080		; the guess being typed
tries	equ	$0081		; the guesses so far
	org	$F000
reset	lds	#$00FF
	ldaa	#$03
	staa	acias		; master reset
	ldaa	#$15
	staa	acias		; clock / 16, 8 bits, 1 stop bit
	clr	tries
	ldx	#title
	jsr	puts
ask	ldx	#prompt
	jsr	puts
	inc	tries
	clr	value
digit	jsr	getc
	cmpa	#13
	beq	judge
	cmpa	#'0'
	bcs	digit		; below '0': ignored
	cmpa	#'9'
	bhi	digit		; above '9': ignored
	jsr	putc		; the digit is echoed
	suba	#'0'
	tab			; B = the digit
	ldaa	value
	asla
	staa	value		; value * 2
	asla
	asla			; value * 8
	adda	value		; value * 10
	aba			; and the digit
	staa	value
	bra	digit
judge	ldx	#crlf
	jsr	puts
	ldaa	value
	cmpa	#secret
	beq	right
	bcs	up		; below the number
	ldx	#lower
	jsr	puts
	bra	ask
up	ldx	#higher
	jsr	puts
	bra	ask
right	ldx	#found
	jsr	puts
	ldaa	tries
	adda	#'0'
	jsr	putc
	ldx	#crlf
	jsr	puts
	sei
	wai			; the end: the run stops here
; getc: waits for a byte from the ACIA; A = the byte.
getc	ldaa	acias
	bita	#$01		; RDRF
	beq	getc
	ldaa	aciad
	rts
; putc: sends A when the transmitter is empty; keeps B.
putc	pshb
pwait	ldab	acias
	bitb	#$02		; TDRE
	beq	pwait
	staa	aciad
	pulb
	rts
; puts: sends the text at X up to its zero byte.
puts	ldaa	0,x
	beq	pdone
	bsr	putc
	inx
	bra	puts
pdone	rts
title	fcc	'GUESS MY NUMBER, 1 TO 99'
	fcb	13,10,0
prompt	fcc	'? '
	fcb	0
higher	fcc	'HIGHER'
	fcb	13,10,0
lower	fcc	'LOWER'
	fcb	13,10,0
found	fcc	'RIGHT IN '
	fcb	0
crlf	fcb	13,10,0
	org	$FFFE
	fdb	reset
	end
