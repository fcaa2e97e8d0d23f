* Counts down from 3 with the monitor's services, then says so.
        org     $0200
start   ldaa    #3
loop    int     $25             ; shows A
        deca
        bne     loop
        ldx     #done
        int     $23             ; shows the text at X
        int     $38             ; ends the program
done    fcc     /liftoff/
        fcb     0
        end     start
