defint n;
print "counting down";
let n=05;
next:
print n;
let n=n-01;
if n.>.0 goto next;
print "liftoff";
end
