; The tick count: INT 1Ah and 0040:006C agree, and it moves on while the program halts.
; Exits with the ticks that passed over ten HLTs (with "W": over INT 15h 86h's wait of a
; second), or 255 when the two disagreed.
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
        cmp byte [0x82], 'W'
        je .wait
        cmp byte [0x81], 'W'
        je .wait
        mov cx, 10
        sti
.halt:  hlt
        loop .halt
        jmp .done
.wait:  mov ah, 0x86
        mov cx, 0x000F          ; 1,000,000 microseconds
        mov dx, 0x4240
        int 0x15
.done:
        mov ax, [es:0x6C]
        sub ax, bx
        mov ah, 0x4C
        int 0x21
.disagree:
        mov ax, 0x4CFF
        int 0x21
