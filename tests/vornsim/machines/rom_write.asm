; A program in ROM that writes over its own data byte.
	org	$F000
reset	lds	#$00FF
	ldaa	#1
	staa	flag
	sei
	wai
flag	fcb	0
	org	$FFFE
	fdb	reset
	end
