; A parallel terminal on an MC6821 at $8010: keys arrive on side A (CA1 strobes each),
; the display takes side B. Each key goes back to the display.
pra	equ	$8010
cra	equ	$8011
prb	equ	$8012
crb	equ	$8013
	org	$F000
reset	lds	#$00FF
	clr	cra		; side A: the direction register
	clr	pra		; all eight lines inputs
	ldaa	#$04
	staa	cra		; then the peripheral register
	clr	crb
	ldaa	#$FF
	staa	prb		; side B: all eight lines outputs
	ldaa	#$04
	staa	crb
key	ldaa	cra
	bpl	key		; bit 7: CA1 has seen a key
	ldaa	pra		; the key; reading it clears the flag
	staa	prb
	bra	key
	org	$FFFE
	fdb	reset
	end
