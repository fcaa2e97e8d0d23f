rem counts from 1000 down to 0, and says how far it got
defint count;
defint steps;
print "COUNTING";
let count=01000;
down:
let count=count-01;
let steps=steps+01;
if count.>.0 goto down;
print steps;
print "LIFTOFF";
end
