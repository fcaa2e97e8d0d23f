defint a;
defint b;
let a=05;
let b=05;
gosub show;
let a=03;
let b=07;
gosub show;
let a=07;
let b=03;
gosub show;
let a=0-02;
let b=03;
gosub show;
let a=03;
let b=0-02;
gosub show;
let a=0-05;
let b=0-02;
gosub show;
end
rem show prints a and b and each relation that holds between them;
rem <= is compiled like < and >= like >, so neither holds for equal values
show:
print a;
print b;
if a.=.b gosub eq;
if a.<>.b gosub ne;
if a.<.b gosub lt;
if a.>.b gosub gt;
if a.<=.b gosub le;
if a.>=.b gosub ge;
return
eq:
print "=";
return
ne:
print "<>";
return
lt:
print "<";
return
gt:
print ">";
return
le:
print "<=";
return
ge:
print ">=";
return
