defint a;
defint b;
defint c;
let a=01000;
let b=0234;
let c=a+b;
print c;
let c=a-b;
print c;
let c=b-a;
print c;
rem a literal may be a sum or a difference: 0-0100 is minus one hundred
let c=a+0-0100;
print c;
rem words wrap around at 16 bits
let a=032767;
let c=a+01;
print c;
let c=c-01;
print c;
let a=065535;
print a;
let c=a+a;
print c;
end
