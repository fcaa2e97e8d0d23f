rem greatest common divisors by subtraction, through nested gosubs
defint x;
defint y;
defint count;
let x=01071;
let y=0462;
gosub show;
let x=030030;
let y=0770;
gosub show;
let x=012345;
let y=054;
gosub show;
let x=01000;
let y=01;
gosub show;
end
show:
gosub gcd;
print x;
let count=count+01;
return
gcd:
if x.=.y goto found;
gosub step;
goto gcd;
found:
return
step:
if x.>.y goto xbig;
let y=y-x;
return
xbig:
let x=x-y;
return
