rem sorts eight numbers held in variables, by bubble sort with compare-and-swap gosubs
defint a1;
defint a2;
defint a3;
defint a4;
defint a5;
defint a6;
defint a7;
defint a8;
defint t;
defint pass;
defint swaps;
let a1=0500;
let a2=0-017;
let a3=03200;
let a4=04;
let a5=0250;
let a6=0-01000;
let a7=0250;
let a8=07;
let pass=0;
again:
let swaps=0;
if a1.>.a2 gosub x12;
if a2.>.a3 gosub x23;
if a3.>.a4 gosub x34;
if a4.>.a5 gosub x45;
if a5.>.a6 gosub x56;
if a6.>.a7 gosub x67;
if a7.>.a8 gosub x78;
let pass=pass+01;
if swaps.<>.0 goto again;
print a1;
print a2;
print a3;
print a4;
print a5;
print a6;
print a7;
print a8;
print "PASSES";
print pass;
end
x12:
let t=a1;
let a1=a2;
let a2=t;
let swaps=swaps+01;
return
x23:
let t=a2;
let a2=a3;
let a3=t;
let swaps=swaps+01;
return
x34:
let t=a3;
let a3=a4;
let a4=t;
let swaps=swaps+01;
return
x45:
let t=a4;
let a4=a5;
let a5=t;
let swaps=swaps+01;
return
x56:
let t=a5;
let a5=a6;
let a6=t;
let swaps=swaps+01;
return
x67:
let t=a6;
let a6=a7;
let a7=t;
let swaps=swaps+01;
return
x78:
let t=a7;
let a7=a8;
let a8=t;
let swaps=swaps+01;
return
