; Echoes one line from the ACIA, up to its CR, then stops in wai with interrupts masked.
acias	equ	$8004
aciad	equ	$8005
	org	$F000
reset	lds	#$00FF
	ldaa	#$03
	staa	acias
	ldaa	#$15
	staa	acias
loop	ldab	acias
	bitb	#$01
	beq	loop
	ldaa	aciad
	staa	aciad
	cmpa	#$0D
	bne	loop
	sei
	wai
	org	$FFFE
	fdb	reset
	end
