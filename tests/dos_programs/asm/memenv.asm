; Memory and the environment: shrinks its block (4Ah), asks for too much and is told the
; largest (48h), takes and frees blocks (48h, 49h), is refused a block grown past the free
; memory (4Ah), sets and reads the allocation strategy (58h); then prints its environment's
; strings, one a line, and "path: " the program's path after them. Exits with the number of
; the step that failed, or 0.
        org 0x100
%macro step 0
        inc byte [failed]
%endmacro
        mov sp, stack_top
        step                    ; 1: shrink to 8 KiB
        mov ah, 0x4A
        mov bx, 0x200
        int 0x21
        jc fail
        step                    ; 2: too much: the largest free block is told
        mov ah, 0x48
        mov bx, 0xFFFF
        int 0x21
        jnc fail
        cmp ax, 8
        jne fail
        mov [largest], bx
        cmp bx, 0x8000          ; most of 640 KiB
        jb fail
        step                    ; 3: the largest, then freed
        mov ah, 0x48
        int 0x21
        jc fail
        mov es, ax
        mov ah, 0x49
        int 0x21
        jc fail
        step                    ; 4: a small block grown past the free memory
        mov ah, 0x48
        mov bx, 0x100
        int 0x21
        jc fail
        mov es, ax
        mov ah, 0x4A
        mov bx, 0xFFFF
        int 0x21
        jnc fail
        cmp ax, 8
        jne fail
        mov ah, 0x49
        int 0x21
        jc fail
        step                    ; 5: the strategy
        mov ax, 0x5801
        mov bx, 1
        int 0x21
        jc fail
        mov ax, 0x5800
        int 0x21
        cmp ax, 1
        jne fail
        mov ax, 0x5801
        xor bx, bx
        int 0x21
        step                    ; 6: the environment
        mov es, [0x2C]
        xor di, di
.string:
        cmp byte [es:di], 0
        je .strings_end
.char:  mov dl, [es:di]
        inc di
        test dl, dl
        jz .line
        mov ah, 0x02
        int 0x21
        jmp .char
.line:  call newline
        jmp .string
.strings_end:
        cmp word [es:di + 1], 1
        jne fail
        add di, 3
        mov ah, 0x09
        mov dx, path
        int 0x21
.path:  mov dl, [es:di]
        inc di
        test dl, dl
        jz .done
        mov ah, 0x02
        int 0x21
        jmp .path
.done:  call newline
        mov ax, 0x4C00
        int 0x21
fail:   mov ah, 0x4C
        mov al, [failed]
        int 0x21
newline:
        mov ah, 0x02
        mov dl, 13
        int 0x21
        mov dl, 10
        int 0x21
        ret
failed: db 0
largest: dw 0
path:   db "path: $"
        times 256 db 0
stack_top:
