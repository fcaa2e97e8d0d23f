rem a multiplication table by repeated addition, 1 to 8
defint i;
defint j;
defint k;
defint product;
let i=0;
rows:
let i=i+01;
let j=0;
columns:
let j=j+01;
let product=0;
let k=0;
times:
let product=product+i;
let k=k+01;
if k.<.j goto times;
print product;
if j.<.08 goto columns;
if i.<.08 goto rows;
end
