; Opens A:\FILE.TXT, on an empty drive A:. With "H" its own INT 24h handler is asked: it
; says which drive and error it was given and fails the call. Exits with the error code of
; the failed open (or 0 if it opened).
        org 0x100
        mov si, 0x81
.blank: lodsb
        cmp al, ' '
        je .blank
        cmp al, 'H'
        jne .open
        mov ax, 0x2524
        mov dx, handler
        int 0x21
.open:  mov ax, 0x3D00
        mov dx, name
        int 0x21
        jc .failed
        xor al, al
.failed:
        mov ah, 0x4C
        int 0x21
handler:
        push ds
        push dx
        push cs
        pop ds
        add al, 'A'
        mov [drive], al
        mov ax, di
        add al, '0'
        mov [error], al
        mov ah, 0x09
        mov dx, asked
        int 0x21
        pop dx
        pop ds
        mov al, 3               ; fail the call
        iret
name:   db "A:\FILE.TXT", 0
asked:  db "asked: drive "
drive:  db "?, error "
error:  db "?", 13, 10, "$"
