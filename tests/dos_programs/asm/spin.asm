; Never calls DOS: it says so through the BIOS, then with "C" spins with interrupts off and a
; jump to itself, with "H" interrupts off and HLT for ever.
        org 0x100
        mov si, started
.say:   lodsb
        cmp al, '$'
        je .said
        mov ah, 0x0E
        mov bx, 7
        int 0x10
        jmp .say
.said:  mov si, 0x81
.blank: lodsb
        cmp al, ' '
        je .blank
        cmp al, 'H'
        je .halt
        cli
.spin:  jmp .spin
.halt:  cli
        hlt
        jmp .halt
started: db "spinning", 13, 10, "$"
