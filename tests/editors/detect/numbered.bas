10 print "x";
20 let a=1
30 goto 10
