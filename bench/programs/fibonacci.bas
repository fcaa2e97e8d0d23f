rem the Fibonacci numbers below 30000
defint a;
defint b;
defint next;
let a=0;
let b=01;
loop:
print b;
let next=a+b;
let a=b;
let b=next;
if b.<.030000 goto loop;
print "DONE";
end
