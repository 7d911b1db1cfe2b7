; Copies its standard input to its standard output in upper case, through handles 0 and 1,
; until the end of the input (or a Ctrl+Z). First says on handle 2 whether its input is a
; device or a file (44h 00h).
        org 0x100
        mov ax, 0x4400
        xor bx, bx
        int 0x21
        test dl, 0x80
        mov dx, file
        jz .say
        mov dx, device
.say:   mov ah, 0x40
        mov bx, 2
        mov cx, 15
        int 0x21
.next:  mov ah, 0x3F
        xor bx, bx
        mov cx, 1
        mov dx, byte_
        int 0x21
        jc .done
        test ax, ax
        jz .done
        mov al, [byte_]
        cmp al, 26
        je .done
        cmp al, 'a'
        jb .put
        cmp al, 'z'
        ja .put
        sub byte [byte_], 0x20
.put:   mov ah, 0x40
        mov bx, 1
        mov cx, 1
        mov dx, byte_
        int 0x21
        jmp .next
.done:  mov ax, 0x4C00
        int 0x21
file:   db "input: file  ", 13, 10
device: db "input: device", 13, 10
byte_:  db 0
