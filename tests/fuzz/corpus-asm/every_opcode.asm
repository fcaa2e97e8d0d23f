* Every MC6800 instruction in every addressing mode, for the comparison with crasm.
* Written by hand once; the bytes are checked against crasm and the reference.

page	equ	$45		; a direct-page address, known before its use
table	equ	$1234

	org	$0200
start
; inherent, including the accumulator forms
	NOP
	tap
	tpa
	INX
	dex
	clv
	SEV
	clc
	sec
	CLI
	sei
	sba
	CBA
	tab
	tba
	DAA
	aba
	tsx
	INS
	pula
	pulb
	DES
	txs
	psha
	PSHB
	rts
	rti
	WAI
	swi
	nega
	negb
	coma
	comb
	lsra
	lsrb
	rora
	rorb
	asra
	asrb
	asla
	aslb
	rola
	rolb
	deca
	decb
	inca
	incb
	tsta
	tstb
	clra
	clrb
; relative: backward to start, forward to ahead
	bra	start
	bhi	ahead
	bls	start
	bcc	ahead
	bcs	start
	bne	ahead
	beq	start
	bvc	ahead
	bvs	start
	bpl	ahead
	bmi	start
	bge	ahead
	blt	start
	bgt	ahead
	ble	start
	bsr	ahead
ahead	nop
; memory: indexed and extended (no direct mode)
	neg	$10,x
	neg	table
	com	$10,x
	com	table
	lsr	$10,x
	lsr	table
	ror	$10,x
	ror	table
	asr	$10,x
	asr	table
	asl	$10,x
	asl	table
	rol	$10,x
	rol	table
	dec	$10,x
	dec	table
	inc	$10,x
	inc	table
	tst	$10,x
	tst	table
	jmp	$10,x
	jmp	table
	clr	$10,x
	clr	table
	jmp	,x
; accumulator A and B: immediate, direct, indexed, extended
	suba	#$12
	suba	page
	suba	$67,x
	suba	table+1
	cmpa	#$12
	cmpa	page
	cmpa	$67,x
	cmpa	table+1
	sbca	#$12
	sbca	page
	sbca	$67,x
	sbca	table+1
	anda	#$12
	anda	page
	anda	$67,x
	anda	table+1
	bita	#$12
	bita	page
	bita	$67,x
	bita	table+1
	ldaa	#$12
	ldaa	page
	ldaa	$67,x
	ldaa	table+1
	staa	page
	staa	$67,x
	staa	table+1
	eora	#$12
	eora	page
	eora	$67,x
	eora	table+1
	adca	#$12
	adca	page
	adca	$67,x
	adca	table+1
	oraa	#$12
	oraa	page
	oraa	$67,x
	oraa	table+1
	adda	#$12
	adda	page
	adda	$67,x
	adda	table+1
	subb	#$12
	subb	page
	subb	$67,x
	subb	table+1
	cmpb	#$12
	cmpb	page
	cmpb	$67,x
	cmpb	table+1
	sbcb	#$12
	sbcb	page
	sbcb	$67,x
	sbcb	table+1
	andb	#$12
	andb	page
	andb	$67,x
	andb	table+1
	bitb	#$12
	bitb	page
	bitb	$67,x
	bitb	table+1
	ldab	#$12
	ldab	page
	ldab	$67,x
	ldab	table+1
	stab	page
	stab	$67,x
	stab	table+1
	eorb	#$12
	eorb	page
	eorb	$67,x
	eorb	table+1
	adcb	#$12
	adcb	page
	adcb	$67,x
	adcb	table+1
	orab	#$12
	orab	page
	orab	$67,x
	orab	table+1
	addb	#$12
	addb	page
	addb	$67,x
	addb	table+1
; the 16-bit registers
	cpx	#$BEEF
	cpx	<page
	cpx	0,X
	cpx	>table
	lds	#$BEEF
	lds	<page
	lds	0,X
	lds	>table
	sts	<page
	sts	0,X
	sts	>table
	ldx	#$BEEF
	ldx	<page
	ldx	0,X
	ldx	>table
	stx	<page
	stx	0,X
	stx	>table
	jsr	$20,x
	jsr	table
	bsr	ahead2
ahead2	nop
; data and reservations
bytes	fcb	1,$FF,%1010,'A',-1,hi(table),lo(table)
words	fdb	table,*,-2,(3+4)*2/3
text	fcc	/MC6800/
gap	rmb	4
	fcb	gap-text
	int	$38
	end	start
