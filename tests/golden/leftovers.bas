defint counter;var
loop:
    
goto
let counter=counter;
let counter=counter
print "tab	here" ;
print "été";goto nowhere;
