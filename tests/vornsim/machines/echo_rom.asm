; An echo monitor in ROM: prints a prompt, then sends back each byte it receives, in upper case.
acias	equ	$8004
aciad	equ	$8005
	org	$F000
reset	lds	#$00FF
	ldaa	#$03
	staa	acias
	ldaa	#$15
	staa	acias
	ldx	#hello
greet	ldaa	0,x
	beq	loop
	bsr	putc
	inx
	bra	greet
loop	ldab	acias
	bitb	#$01
	beq	loop
	ldaa	aciad
	cmpa	#'a'
	bcs	send
	cmpa	#'z'
	bhi	send
	suba	#$20
send	bsr	putc
	bra	loop
putc	ldab	acias
	bitb	#$02
	beq	putc
	staa	aciad
	rts
hello	fcc	'ECHO>'
	fcb	0
	org	$FFFE
	fdb	reset
	end
