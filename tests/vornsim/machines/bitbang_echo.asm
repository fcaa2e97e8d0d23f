; A bit-banged terminal on an MC6821 at $8010, 9600 baud on a 1 MHz clock (104 cycles a bit):
; PA0 is the line from the terminal, PB0 the line to it. Each byte received is sent back.
pra	equ	$8010
cra	equ	$8011
prb	equ	$8012
crb	equ	$8013
char	equ	$0080		; the byte being received
count	equ	$0081		; the bits left to send
	org	$F000
reset	lds	#$00FF
	clr	cra		; side A: all inputs
	clr	pra
	ldaa	#$04
	staa	cra
	clr	crb		; side B: PB0 an output
	ldaa	#$01
	staa	prb
	ldaa	#$04
	staa	crb
	ldaa	#$01
	staa	prb		; the line idles at 1
loop	bsr	getc
	bsr	putc
	bra	loop
; getc: waits for a start bit, samples each data bit in its middle, A = the byte. Each bit
; takes 105 cycles of the loop; the first sample comes 156 cycles after the start bit's.
getc	ldab	pra
	bitb	#$01
	bne	getc
	ldaa	#8
	ldab	#7		; half a bit, less the loop's own cycles
	bsr	delay
gbit	ldab	#12
	bsr	delay
	ldab	pra
	lsrb			; PA0 into C
	ror	char
	deca
	bne	gbit
	ldab	#16		; past the middle of the stop bit
	bsr	delay
	ldaa	char
	rts
; putc: sends A as a start bit, eight data bits, low first, and a stop bit, 104 cycles for
; the start bit and 102 for each data bit.
putc	clrb
	stab	prb		; the start bit
	ldab	#12
	bsr	delay
	ldab	#8
	stab	count
pbit	clrb
	lsra
	adcb	#0		; B = the bit
	stab	prb
	ldab	#11
	bsr	delay
	dec	count
	bne	pbit
	ldab	#$01
	stab	prb		; the stop bit
	ldab	#15
	bsr	delay
	rts
; delay: 6 cycles for each count in B, and 13 for the call.
delay	decb
	bne	delay
	rts
	org	$FFFE
	fdb	reset
	end
