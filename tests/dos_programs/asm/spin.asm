; Never calls DOS again: with "C" interrupts off and a jump to itself, with "H" interrupts off
; and HLT for ever.
        org 0x100
        mov ah, 9
        mov dx, started
        int 0x21
        mov si, 0x81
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
