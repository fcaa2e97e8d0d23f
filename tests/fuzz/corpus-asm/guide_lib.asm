* puts: shows the text at X through the monitor.
puts    int     $23
        rts
greeting fcc    "hello"
        fcb     0
        end
