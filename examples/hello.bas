defint count;
print "HELLO, WORLD";
let count=0;
loop:
let count=count+01;
print count;
if count.<.010 goto loop;
print "DONE";
end
