        org     $1000
        ldx     #greeting
        jsr     puts
        int     $38
        end
