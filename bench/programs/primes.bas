rem the primes below 400, by trial division with repeated subtraction
defint n;
defint d;
defint r;
defint found;
let n=02;
next:
let d=02;
trial:
if d.=.n goto prime;
let r=n;
divide:
let r=r-d;
if r.>.0 goto divide;
if r.=.0 goto composite;
let d=d+01;
goto trial;
prime:
print n;
let found=found+01;
composite:
let n=n+01;
if n.<.0400 goto next;
print "PRIMES:";
print found;
end
