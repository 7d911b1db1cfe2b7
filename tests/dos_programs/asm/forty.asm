; Sets mode 1 (40x25 colour text), writes 'Z' at the start of the second row straight into
; video memory, and exits with the columns INT 10h 0Fh tells.
        org 0x100
        mov ax, 0x0001
        int 0x10
        mov ax, 0xB800
        mov es, ax
        mov word [es:80], 0x2F5A
        mov ah, 0x0F
        int 0x10
        mov al, ah
        mov ah, 0x4C
        int 0x21
