rem the sum of 1 to 200, added up one by one
defint n;
defint sum;
let n=0;
let sum=0;
loop:
let n=n+01;
let sum=sum+n;
if n.<.0200 goto loop;
print sum;
end
