; Prints through DOS and the BIOS, writes a cell straight into video memory, and exits with
; code 7.
        org 0x100
        mov ah, 0x09
        mov dx, greeting
        int 0x21
        mov ax, 0x0E54          ; teletype 'T'
        int 0x10
        mov ax, 0xB800
        mov es, ax
        mov word [es:320], 0x1E58   ; row 3, column 1: 'X', yellow on blue
        mov ax, 0x4C07
        int 0x21
greeting: db "Hello from DOS", 13, 10, "$"
