        org     $1000
        fdb     1,2
        org     $1003
        fcb     3
        end
