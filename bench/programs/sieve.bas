rem a sieve of Eratosthenes for 2 to 31, one variable a number
defint p;
defint m;
goto start;
defchar f2;
defchar f3;
defchar f4;
defchar f5;
defchar f6;
defchar f7;
defchar f8;
defchar f9;
defchar f10;
defchar f11;
defchar f12;
defchar f13;
defchar f14;
defchar f15;
defchar f16;
defchar f17;
defchar f18;
defchar f19;
defchar f20;
defchar f21;
defchar f22;
defchar f23;
defchar f24;
defchar f25;
defchar f26;
defchar f27;
defchar f28;
defchar f29;
defchar f30;
defchar f31;
start:
let p=02;
sieve:
let m=p+p;
mark:
if m.>.031 goto marked;
gosub strike;
let m=m+p;
goto mark;
marked:
let p=p+01;
if p.<.06 goto sieve;
let p=02;
show:
gosub test;
let p=p+01;
if p.<.032 goto show;
end
rem strike m: one if for each number
strike:
if m.=.04 gosub s4;
if m.=.06 gosub s6;
if m.=.08 gosub s8;
if m.=.09 gosub s9;
if m.=.010 gosub s10;
if m.=.012 gosub s12;
if m.=.014 gosub s14;
if m.=.015 gosub s15;
if m.=.016 gosub s16;
if m.=.018 gosub s18;
if m.=.020 gosub s20;
if m.=.021 gosub s21;
if m.=.022 gosub s22;
if m.=.024 gosub s24;
if m.=.025 gosub s25;
if m.=.026 gosub s26;
if m.=.027 gosub s27;
if m.=.028 gosub s28;
if m.=.030 gosub s30;
return
s4:
let.b f4=01;
return
s6:
let.b f6=01;
return
s8:
let.b f8=01;
return
s9:
let.b f9=01;
return
s10:
let.b f10=01;
return
s12:
let.b f12=01;
return
s14:
let.b f14=01;
return
s15:
let.b f15=01;
return
s16:
let.b f16=01;
return
s18:
let.b f18=01;
return
s20:
let.b f20=01;
return
s21:
let.b f21=01;
return
s22:
let.b f22=01;
return
s24:
let.b f24=01;
return
s25:
let.b f25=01;
return
s26:
let.b f26=01;
return
s27:
let.b f27=01;
return
s28:
let.b f28=01;
return
s30:
let.b f30=01;
return
rem test p: prints it when its flag is clear
test:
if p.=.02 goto t2;
if p.=.03 goto t3;
if p.=.05 goto t5;
if p.=.07 goto t7;
if p.=.011 goto t11;
if p.=.013 goto t13;
if p.=.017 goto t17;
if p.=.019 goto t19;
if p.=.023 goto t23;
if p.=.029 goto t29;
if p.=.031 goto t31;
return
t2:
if.b f2.=.0 gosub shown;
return
t3:
if.b f3.=.0 gosub shown;
return
t5:
if.b f5.=.0 gosub shown;
return
t7:
if.b f7.=.0 gosub shown;
return
t11:
if.b f11.=.0 gosub shown;
return
t13:
if.b f13.=.0 gosub shown;
return
t17:
if.b f17.=.0 gosub shown;
return
t19:
if.b f19.=.0 gosub shown;
return
t23:
if.b f23.=.0 gosub shown;
return
t29:
if.b f29.=.0 gosub shown;
return
t31:
if.b f31.=.0 gosub shown;
return
shown:
print p;
return
