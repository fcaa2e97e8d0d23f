defint n;
print "spinning";
let n=0;
spin:
let n=n+01;
goto spin;
