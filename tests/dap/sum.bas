defint count;
defint total;
let count=0;
let total=0;
loop:
let count=count+01;
gosub add;
if count.<.03 goto loop;
print total;
end
add:
let total=total+count;
return
