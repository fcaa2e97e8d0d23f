; A small ROM: its reset sets the stack in RAM below the program and jumps to the program
; at $0200; putc ($F100) sends A through the ACIA at $8004 and keeps B.
	org	$F000
reset	lds	#$00FF
	jmp	$0200
	org	$F100
putc	pshb
wait	ldab	$8004
	bitb	#$02
	beq	wait
	staa	$8005
	pulb
	rts
	org	$FFFE
	fdb	reset
	end
