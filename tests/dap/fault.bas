defint n;
let n=05;
print n;
