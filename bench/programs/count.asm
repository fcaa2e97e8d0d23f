* count.bas by hand: counts from 1000 down to 0 and says how far it got; count in X,
* the steps counted on the stack's side in a word of their own.
	ldx	#text
	int	$23
	ldx	#1000
down	inc	steps+1
	bne	same
	inc	steps
same	dex
	bne	down
	ldx	steps
	int	$24
	ldx	#liftoff
	int	$23
	int	$38
text	db	'COUNTING',0
liftoff	db	'LIFTOFF',0
steps	dw	0
	end
