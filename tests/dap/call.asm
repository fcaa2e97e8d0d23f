* calls a routine that sets A, then ends
start	jsr	sub
	int	$38
sub	ldaa	#$2A
	rts
	end
