; With "8" sets the 8x8 font (43 rows), with "3" 80x25 colour text, with nothing neither;
; writes on the last row and exits with the last row the data area tells.
        org 0x100
        mov si, 0x81
.blank: lodsb
        cmp al, ' '
        je .blank
        cmp al, '3'
        je .text
        cmp al, '8'
        jne .write
        mov ax, 0x1112
        int 0x10
        jmp .write
.text:  mov ax, 0x0003
        int 0x10
.write: mov ax, 0x40
        mov es, ax
        mov al, [es:0x84]
        push ax
        mov ah, 0x02
        xor bh, bh
        mov dh, al
        xor dl, dl
        int 0x10
        mov ah, 0x09
        mov dx, last
        int 0x21
        pop ax
        mov ah, 0x4C
        int 0x21
last:   db "last row$"
