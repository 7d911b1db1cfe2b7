; Ctrl+C as a program meets it. With "H" it hooks INT 23h first. It polls the BIOS keyboard
; a while without calling DOS (Ctrl+C comes then), prints "x" through DOS, where the break is met, and exits
; with code 3. Its handler says "caught" and returns, so DOS makes the call again.
        org 0x100
        mov si, 0x81
.blank: lodsb
        cmp al, ' '
        je .blank
        cmp al, 'H'
        jne .work
        mov ax, 0x2523
        mov dx, handler
        int 0x21
.work:  mov cx, 20
.poll:  mov ah, 0x01
        int 0x16
        loop .poll
        mov ah, 0x02
        mov dl, 'x'
        int 0x21
        mov ax, 0x4C03
        int 0x21
handler:
        push ax
        push dx
        mov ah, 0x09
        mov dx, caught
        int 0x21
        pop dx
        pop ax
        iret
caught: db "caught", 13, 10, "$"
