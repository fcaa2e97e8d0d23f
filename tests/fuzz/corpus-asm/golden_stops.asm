	jmp	startup
	db	'Copyright (C) 2026 The vornc developers'
startup
	bra	S0
a	dw	0
S0
	ldx	#01
	stx	a
	jmp	S1
S2
	db	'before',0
S1
	ldx	#S2
	int	$23
	ldx	a
	stx	$80
