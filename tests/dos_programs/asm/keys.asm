; INT 16h with keys queued: 'a', Enter and F1, also seen in the BIOS's own buffer. Exits with
; a bit for each wrong answer.
        org 0x100
        mov ah, 0x01            ; a key waits: 'a', left in the buffer
        int 0x16
        jz .none
        cmp ax, 0x1E61
        je .peeked
.none:  or byte [wrong], 1
.peeked:
        push ds                 ; the three keys in the data area's buffer, 'a' first
        mov bx, 0x40
        mov ds, bx
        mov bx, [0x1A]
        mov cx, [0x1C]
        sub cx, bx
        cmp cx, 6
        jne .notThere
        cmp word [bx], 0x1E61
        jne .notThere
        pop ds
        jmp .there
.notThere:
        pop ds
        or byte [wrong], 64
.there: mov ah, 0x00
        int 0x16
        cmp ax, 0x1E61
        je .a
        or byte [wrong], 2
.a:     mov ah, 0x10
        int 0x16
        cmp ax, 0x1C0D
        je .enter
        or byte [wrong], 4
.enter: mov ah, 0x00
        int 0x16
        cmp ax, 0x3B00
        je .f1
        or byte [wrong], 8
.f1:    mov ah, 0x01            ; none left
        int 0x16
        jz .empty
        or byte [wrong], 16
.empty: mov ah, 0x02
        int 0x16
        push ds
        mov bx, 0x40
        mov ds, bx
        cmp al, [0x17]
        pop ds
        je .flags
        or byte [wrong], 32
.flags: mov ah, 0x4C
        mov al, [wrong]
        int 0x21
wrong:  db 0
