	jmp	startup
	db	'Copyright (C) 2026 The vornc developers'
startup
	bra	S0
count	dw	0
S0
	jmp	S1
S2
	db	'HELLO, WORLD',0
S1
	ldx	#S2
	int	$23
	ldx	#0
	stx	count
Lloop 
	ldx	count
	stx	$80
	ldx	#01
	stx	$82
	jsr	lib_sum
	stx	count
	ldx	count
	int	$24
	ldx	count
	stx	$80
	ldx	#010
	stx	$82
	jsr	lib_cmpw
	cpx	#0
	bge	S3
	jmp	Lloop
S3
	jmp	S4
S5
	db	'DONE',0
S4
	ldx	#S5
	int	$23
	int	$38
	db	'VORN BASIC LIBRARY'
lib_sum
	ldaa	$81
	ldab	$80
	adda	$83
	adcb	$82
	staa	$81
	stab	$80
	ldx	$80
	rts
lib_chast
	ldaa	$81
	ldab	$80
	suba	$83
	sbcb	$82
	staa	$81
	stab	$80
	ldx	$80
	rts
lib_cmpw
	ldaa	$81
	suba	$83
	staa	$81
	ldaa	$80
	sbca	$82
	staa	$80
	ldx	$80
	rts
	end
