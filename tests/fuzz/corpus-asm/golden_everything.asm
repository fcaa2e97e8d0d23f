	jmp	startup
	db	'Copyright (C) 2026 The vornc developers'
startup
	bra	S0
total	dw	0
S0
	bra	S1
count	dw	0
S1
	bra	S2
step	dw	0
S2
flag	db	0
key	db	0
buffer	dw	0
	ldx	#01
	stx	step
	ldx	#0
	stx	total
	ldx	#0
	stx	count
Lloop 
	ldx	count
	stx	$80
	ldx	step
	stx	$82
	jsr	lib_sum
	stx	count
	ldx	total
	stx	$80
	ldx	count
	stx	$82
	jsr	lib_sum
	stx	total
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
	db	'TOTAL:',0
S4
	ldx	#S5
	int	$23
	ldx	total
	int	$24
	ldx	total
	stx	$80
	ldx	#0100
	stx	$82
	jsr	lib_chast
	stx	total
	ldaa	#01
	staa	flag
	ldaa	flag
	staa	key
	ldaa	key
	int	$25
	ldaa	key
	cmpa	#01
	bne	S6
	jsr	Lshow
S6
	ldaa	key
	cmpa	#065
	beq	S7
	jmp	Ldone
S7
	ldx	total
	stx	$80
	ldx	#0
	stx	$82
	jsr	lib_cmpw
	cpx	#0
	ble	S8
	jmp	Ldone
S8
	ldx	total
	stx	$80
	ldx	#0
	stx	$82
	jsr	lib_cmpw
	cpx	#0
	bge	S9
	jmp	Ldone
S9
	ldx	total
	stx	$80
	ldx	count
	stx	$82
	jsr	lib_cmpw
	cpx	#0
	ble	S10
	jsr	Lshow
S10
	ldx	total
	stx	$80
	ldx	count
	stx	$82
	jsr	lib_cmpw
	cpx	#0
	beq	S11
	jmp	Ldone
S11
	jmp	S12
S13
	db	'say ''hi''',0
S12
	ldx	#S13
	int	$23
Ldone 
	int	$38
Lshow 
	jmp	S14
S15
	db	'shown',0
S14
	ldx	#S15
	int	$23
	ldaa	flag
	int	$25
	rts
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
