defint a;
let a=01;
print "before";
let a=a+b;
print "never";
