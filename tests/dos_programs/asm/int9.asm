; A keyboard handler of the program's own: it keeps every byte read at port 60h and chains to
; the BIOS's, which puts the keys in the buffer. Waits in HLT until q is let go, then checks
; the scan codes of a, B, Up and q, the shift flags, and the keys the BIOS kept. Exits with a
; bit set for each check that failed (0: all right).
        org 0x100
        xor ax, ax
        mov es, ax
        cli
        mov ax, [es:9*4]
        mov [old9], ax
        mov ax, [es:9*4+2]
        mov [old9+2], ax
        mov word [es:9*4], key
        mov [es:9*4+2], cs
        sti
.wait:
        hlt
        mov bx, [count]
        or bx, bx
        jz .wait
        cmp byte [codes+bx-1], 0x90     ; q let go
        jne .wait
        cli
        mov ax, [old9]
        mov [es:9*4], ax
        mov ax, [old9+2]
        mov [es:9*4+2], ax
        sti
        cmp word [count], expectedLength
        jne .codesWrong
        mov si, codes
        mov di, expected
        mov cx, expectedLength
        push ds
        pop es
        repe cmpsb
        je .codesRight
.codesWrong:
        or byte [wrong], 1
.codesRight:
        xor ax, ax
        mov es, ax
        test byte [es:0x417], 0x03      ; no shift held at the end
        jz .flagsRight
        or byte [wrong], 2
.flagsRight:
        mov si, keys                    ; what the BIOS's handler kept, through INT 16h
        mov cx, 4
.nextKey:
        mov ah, 0x01
        int 0x16
        jz .keysWrong
        xor ah, ah
        int 0x16
        cmp ax, [si]
        jne .keysWrong
        add si, 2
        loop .nextKey
        jmp .done
.keysWrong:
        or byte [wrong], 4
.done:
        mov ah, 0x4C
        mov al, [wrong]
        int 0x21

key:
        push ax
        push bx
        in al, 0x60
        mov bx, [cs:count]
        cmp bx, 32
        jae .full
        mov [cs:codes+bx], al
        inc word [cs:count]
.full:
        pop bx
        pop ax
        jmp far [cs:old9]

expected:
        db 0x1E, 0x9E, 0x2A, 0x30, 0xB0, 0xAA, 0x48, 0xC8, 0x10, 0x90
expectedLength equ $ - expected
keys:   dw 0x1E61, 0x3042, 0x4800, 0x1071
wrong:  db 0
old9:   dd 0
count:  dw 0
codes:  times 32 db 0
