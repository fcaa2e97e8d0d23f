rem byte arithmetic: counts a byte up to 100 and prints every tenth value
defint n;
goto start;
defchar b;
defchar tens;
defchar ten;
start:
let.b ten=010;
let.b b=0;
let n=0;
loop:
let n=n+01;
let.b tens=b;
if.b tens.=.ten gosub tick;
if n.<.0100 goto loop;
print "BYTES DONE";
end
tick:
print n;
let.b b=0;
return
