* vornc target monitor for an MC6800 machine with an MC6850 ACIA.
*
* A compiled VORN BASIC program asks for its output with swi followed by one
* service byte:
*   $23  the text from the address in X up to its zero byte, then a line end
*   $24  X as a signed decimal number, then a line end
*   $25  A as a signed decimal number, then a line end
*   $38  the end of the program
* This file supplies those services. Assemble it behind the program:
*   vornasm prog.asm monitor.asm -o prog.s19
* and start the image at its start address, the label monitor below. The
* program is entered at $0100 with the stack set. The services give every
* register back as the program had it, the condition codes included: rti
* pulls what swi pushed.
*
* The monitor has no variables of its own: its work is done in registers and
* on the stack, so it runs from ROM as well as from RAM. It needs 17 bytes of
* stack beyond the program's, and leaves the direct page alone (the program's
* word operations use $80 to $83).
*
* Every character goes out through putchar, at the end of this file: to use
* other hardware, replace that routine alone.

**********************************************************************
* Settings: change these to fit the machine.
**********************************************************************

* The MC6850 ACIA: control and status register at ACIA, transmit and
* receive data register at ACIA+1.
ACIA	equ	$8004
* 0 leaves the ACIA as the ROM monitor set it up. Anything else: the entry
* gives the ACIA a master reset, then this control byte (for instance $15:
* clock divided by 16, 8 data bits, no parity, 1 stop bit, no interrupts).
ACIACR	equ	0
* Where swi finds the address of the handler: $FFFA is the processor's own
* vector, right when the top of memory is RAM or this image goes into the
* EPROM there. A ROM monitor whose SWI vector points into its own code
* usually jumps through a cell in its RAM instead: give that cell's address.
* The entry stores the handler's address there, and the image holds it too.
SWIVEC	equ	$FFFA
* The stack top: the entry loads SP with it. The stack grows down from here,
* so it must be RAM, clear of the program and of the monitor.
STACK	equ	$7FFF
* The line end is this byte followed by LF. $0D gives CR LF, as a terminal
* needs; 0 gives LF alone.
EOLCR	equ	$0D
* What service $38 does: jump to this address (a ROM monitor's warm start),
* or, when it is 0, stop in a wai loop with interrupts masked.
WARM	equ	0
* Where the compiled program begins.
PROGRAM	equ	$0100
* The monitor follows the program in memory. To put it somewhere else (a ROM,
* a free block of RAM), give it an org here, for instance:
*	org	$E000

* The ACIA's status bit that is set while the transmit data register is
* empty and can take the next character.
TDRE	equ	%00000010

**********************************************************************
* Entry: the image's start address.
**********************************************************************

monitor	lds	#STACK
	ldx	#swihnd
	stx	SWIVEC		; swi now reaches the handler below
	ldaa	#ACIACR
	beq	monrun		; the ACIA is set up already
	ldab	#%00000011
	stab	ACIA		; master reset
	staa	ACIA		; then the control byte
monrun	jmp	PROGRAM

**********************************************************************
* The SWI handler. swi has pushed, from the top of the stack down:
* CC, B, A, X high, X low, PC high, PC low. The saved PC points at the
* service byte behind the swi.
**********************************************************************

swihnd	tsx			; 0,X CC  1,X B  2,X A  3,X X  5,X PC
	ldx	5,x
	ldab	0,x		; B = the service number
	tsx
	inc	6,x		; step the saved PC over the service byte,
	bne	swisel
	inc	5,x		; carrying into its high byte
swisel	cmpb	#$23
	beq	svtext
	cmpb	#$24
	beq	svword
	cmpb	#$25
	beq	svbyte
	cmpb	#$38
	beq	svend
	bra	svbad

* $23: the text at the program's X, then a line end.
svtext	ldx	3,x
	bsr	puts
	bra	svdone

* $24: the program's X in decimal, then a line end.
svword	ldaa	3,x
	ldab	4,x
	bra	svnum

* $25: the program's A in decimal, then a line end. A:B is A with its
* sign carried into a high byte.
svbyte	ldab	2,x
	clra
	tstb
	bpl	svnum
	coma
svnum	bsr	putnum
svdone	bsr	newline
	rti

* $38: the program has ended.
svend	ldx	#WARM
	beq	stop
	jmp	0,x		; to the ROM monitor's warm start
stop	sei
	wai			; masked, only NMI or reset ends the wait,
	bra	stop		; and an NMI's rti comes back to wait again

* Any other number: "run-time fault at $AAAA: unknown service $NN", where
* AAAA is the address of the swi, then the end as for $38.
svbad	pshb			; the service number, for the end of the line
	ldx	#msgat
	bsr	puts
	tsx			; 0,X service  1,X CC ... 6,X PC
	ldaa	6,x
	ldab	7,x
	subb	#2
	sbca	#0		; A:B = the saved PC less 2, the swi's address
	bsr	puthex
	tba
	bsr	puthex
	ldx	#msgsvc
	bsr	puts
	pula
	bsr	puthex
	bsr	newline
	bra	svend

**********************************************************************
* Output routines. Each keeps B and X unless it says otherwise.
**********************************************************************

* puts: writes the bytes from X up to the zero byte; X is left on it.
puts	ldaa	0,x
	beq	putsx
	jsr	putchar
	inx
	bra	puts
putsx	rts

* newline: writes the line end.
newline	ldaa	#EOLCR
	beq	newlf
	jsr	putchar
newlf	ldaa	#$0A
	jmp	putchar

* puthex: writes A as two hexadecimal digits, upper case.
puthex	psha
	lsra
	lsra
	lsra
	lsra
	bsr	hexdig		; the high four bits
	pula
hexdig	anda	#%00001111
	adda	#'0
	cmpa	#'9
	bls	hexput
	adda	#'A-'9-1	; 10 to 15 become A to F
hexput	jmp	putchar

* putnum: writes A:B (A the high byte) as a signed decimal number, with a
* minus sign when it is negative and no leading zeros; changes X.
* There is no divide instruction: each digit counts how often its power of
* ten can be subtracted.
putnum	tsta
	bpl	pnpos
	nega
	negb
	sbca	#0		; A:B = its magnitude: -32768 gives $8000, 32768
	psha
	ldaa	#'-
	jsr	putchar
	pula
pnpos	pshb
	psha			; the number, the rest of it after each digit
	clra
	psha			; becomes nonzero once a digit has been written
	ldaa	#$27
	ldab	#$10
	bsr	digit		; 10000 = $2710
	ldaa	#$03
	ldab	#$E8
	bsr	digit		; 1000 = $03E8
	clra
	ldab	#100
	bsr	digit
	clra
	ldab	#10
	bsr	digit
	ins			; drop the written flag
	ins			; and the high byte of the rest, 0 by now
	pula			; the last digit is written even when it is 0
	adda	#'0
	jmp	putchar

* digit: A:B is a power of ten, putnum's number and flag are behind the
* return address. Takes the digit off the number and writes it, unless it
* is a zero before any other digit; changes X.
digit	pshb
	psha			; the power
	ldaa	#'0
	psha			; the digit, counted up from '0'
	tsx			; 0,X digit  1,X power  3,X return  5,X flag  6,X number
	ldaa	6,x
	ldab	7,x		; A:B = the number
digsub	subb	2,x
	sbca	1,x		; take the power away once more,
	bcs	digend		; until it no longer goes
	inc	0,x
	bra	digsub
digend	addb	2,x
	adca	1,x		; undo the subtraction that went below 0
	staa	6,x
	stab	7,x		; what is left, for the next digit
	pula			; A = the digit
	ins
	ins			; drop the power
	cmpa	#'0
	bne	digput
	tst	5,x
	beq	digx		; a leading zero is not written
digput	staa	5,x		; any digit makes the flag nonzero
	jmp	putchar
digx	rts

**********************************************************************
* putchar: sends the character in A to the terminal. Keeps B and X; may
* change A and the flags. This one waits until the ACIA can take the
* character and writes it to the data register. For other hardware
* replace this routine, keeping that promise.
**********************************************************************

putchar	pshb
putwait	ldab	ACIA		; the status register
	bitb	#TDRE
	beq	putwait
	staa	ACIA+1		; the data register
	pulb
	rts

**********************************************************************
* The texts of the unknown-service message.
**********************************************************************

msgat	fcc	"run-time fault at $"
	fcb	0
msgsvc	fcc	": unknown service $"
	fcb	0

**********************************************************************
* The SWI vector: the handler's address, loaded with the image.
**********************************************************************

	org	SWIVEC
	fdb	swihnd

	end	monitor
