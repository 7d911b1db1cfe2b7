; The tick count: INT 1Ah and 0040:006C agree, and it moves on while the program halts.
; Exits with the ticks that passed over ten HLTs, or 255 when the two disagreed.
        org 0x100
        mov ax, 0x40
        mov es, ax
        xor ah, ah
        int 0x1A
        cmp dx, [es:0x6C]
        jne .disagree
        cmp cx, [es:0x6E]
        jne .disagree
        mov bx, dx
        mov cx, 10
        sti
.halt:  hlt
        loop .halt
        mov ax, [es:0x6C]
        sub ax, bx
        mov ah, 0x4C
        int 0x21
.disagree:
        mov ax, 0x4CFF
        int 0x21
