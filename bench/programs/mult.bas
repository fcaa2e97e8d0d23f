rem products by repeated addition, through a chain of gosubs
defint x;
defint y;
defint p;
defint k;
let x=0123;
let y=045;
gosub multiply;
let x=0250;
let y=0100;
gosub multiply;
let x=07;
let y=0999;
gosub multiply;
end
multiply:
gosub clear;
loop:
gosub add;
if k.<.y goto loop;
print p;
return
clear:
let p=0;
let k=0;
return
add:
let p=p+x;
let k=k+01;
return
