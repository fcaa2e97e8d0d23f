defint total;
defint count;
defint step;
defchar flag;
defchar key;
var buffer;
let step=01;
let total=0;
let count=0;
   loop:
let count=count+step;
let total=total+count;
print count;
if count.<.010 goto loop;
print "TOTAL:";
print total;
let total=total-0100;
let.b flag=01;
let.b key=flag;
print.b key;
if.b key.=.01 gosub show;
if.b key.<>.065 goto done;
if total.>=.0 goto done;
if total.<=.0 goto done;
if total.>.count gosub show;
if total.<>.count goto done;
print "say ""hi""";
done:
stop
show:
print "shown";
print.b flag;
return
LET total=01;
rem this line writes nothing
end
