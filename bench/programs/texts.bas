rem text output in a loop, with a counter
defint line;
let line=0;
again:
print "THE QUICK BROWN FOX";
print "JUMPS OVER THE LAZY DOG";
let line=line+01;
print line;
if line.<.020 goto again;
print "END OF TEXT";
end
