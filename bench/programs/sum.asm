* sum.bas by hand: the sum of 1 to 200, added up one by one, n in X and the sum in A:B.
	clra
	clrb
	ldx	#0
loop	inx
	stx	n
	addb	n+1
	adca	n
	cpx	#200
	bne	loop
	staa	sum
	stab	sum+1
	ldx	sum
	int	$24
	int	$38
n	dw	0
sum	dw	0
	end
