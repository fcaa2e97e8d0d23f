	jmp	startup
	db	'Copyright (C) 2026 The vornc developers'
startup
	bra	S0
counter	dw	0
S0
n	dw	0
Lloop 
L 
	jmp	Lt
	ldx	counter
	stx	counter
	ldx	counter
	stx	counter
	jmp	S1
S2
	db	'tab	here' ,0
S1
	ldx	#S2
	int	$23
	jmp	S3
S4
	db	'été',0
S3
	ldx	#S4
	int	$23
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
