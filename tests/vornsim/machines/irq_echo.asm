; An interrupt-driven echo: the ACIA raises IRQ for each byte received; the main loop
; waits in wai, the handler sends the byte back.
acias	equ	$8004
aciad	equ	$8005
	org	$E000
reset	lds	#$00FF
	ldaa	#$03
	staa	acias		; master reset
	ldaa	#$95
	staa	acias		; receive interrupts on, clock / 16, 8 bits, 1 stop bit
	cli
idle	wai
	bra	idle
irq	ldaa	aciad		; the byte; reading it drops IRQ
	staa	aciad
	rti
	org	$FFF8
	fdb	irq
	fdb	0
	fdb	0
	fdb	reset
	end
