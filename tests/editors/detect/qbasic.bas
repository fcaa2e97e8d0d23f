DIM total AS INTEGER
PRINT "HELLO";
print "hello";
IF a < b THEN GOTO 10
