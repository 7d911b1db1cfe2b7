; Exits with the major DOS version INT 21h 30h reports.
        org 0x100
        mov ax, 0x3000
        int 0x21
        mov ah, 0x4C
        int 0x21
