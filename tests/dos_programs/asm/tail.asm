; Shows what DOS gave it: "[" the command tail at PSP:81h "]", then the names of the two
; FCBs at 5Ch and 6Ch; exits with the tail's length from PSP:80h.
        org 0x100
        mov dl, '['
        call putc
        mov si, 0x81
        mov cl, [0x80]
        xor ch, ch
        jcxz .shut
.tail:  lodsb
        mov dl, al
        call putc
        loop .tail
.shut:  mov dl, ']'
        call putc
        call newline
        mov si, 0x5D
        call name
        mov dl, ' '
        call putc
        mov si, 0x6D
        call name
        call newline
        mov ah, 0x4C
        mov al, [0x80]
        int 0x21
name:   mov cx, 11
.char:  lodsb
        mov dl, al
        call putc
        loop .char
        ret
newline:
        mov dl, 13
        call putc
        mov dl, 10
putc:   mov ah, 0x02
        int 0x21
        ret
