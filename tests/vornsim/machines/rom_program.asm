; A program for rom_monitor: it prints its text through the ROM's putc and stops.
	org	$0200
start	ldx	#text
next	ldaa	0,x
	beq	done
	jsr	$F100
	inx
	bra	next
done	sei
	wai
text	fcc	'from ROM'
	fcb	13,10,0
	end
