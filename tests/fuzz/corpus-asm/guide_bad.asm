        org     $0200
        ldaa    #$123
        jsr     print
        ldab    0,y
        end
