; Starts the program its tail names (the first word, a full path), with the rest of the
; tail as the child's, through EXEC (4B00h); exits with the child's exit code (4Dh), after
; printing how the child ended ("ended 0" normally). A failed EXEC exits with 100 + its
; error code.
        org 0x100
        mov sp, stack_top
        mov ah, 0x4A            ; keep 4 KiB: the rest is the child's
        mov bx, 0x100
        int 0x21
        mov si, 0x81            ; the path: the first word of the tail
.blank: lodsb
        cmp al, ' '
        je .blank
        dec si
        mov di, path
.copy:  lodsb
        cmp al, ' '
        je .rest
        cmp al, 13
        je .rest
        stosb
        jmp .copy
.rest:  mov byte [di], 0
        dec si                  ; the child's tail: what follows, blank and all
        mov di, tail + 1
        xor cx, cx
.tail:  lodsb
        stosb
        cmp al, 13
        je .tailed
        inc cx
        jmp .tail
.tailed:
        mov [tail], cl
        mov [block + 4], cs
        mov [block + 8], cs
        mov [block + 12], cs
        mov ax, 0x4B00
        mov dx, path
        mov bx, block
        int 0x21
        jnc .ran
        add al, 100
        mov ah, 0x4C
        int 0x21
.ran:   mov ah, 0x4D
        int 0x21
        push ax
        add ah, '0'
        mov [how], ah
        mov ah, 0x09
        mov dx, ended
        int 0x21
        pop ax
        mov ah, 0x4C
        int 0x21
ended:  db "ended "
how:    db "0", 13, 10, "$"
block:  dw 0                    ; the parent's environment
        dw tail, 0
        dw 0x5C, 0
        dw 0x6C, 0
path:   times 80 db 0
tail:   times 130 db 0
        times 256 db 0
stack_top:
