; Divides as its command tail says: "A" AAM 0, "W" IDIV of 8000h:0000h by -1, "D" the same
; with 32-bit registers, "B" IDIV of 8000h by -1 in bytes, "Z" DIV by 0. With "H" after the
; letter the program takes INT 0 itself and says where the fault was.
        org 0x100
        mov si, 0x81
.blank: lodsb                   ; the tail's first letter, past any blanks
        cmp al, ' '
        je .blank
        mov [which], al
        cmp byte [si], 'H'
        jne .divide
        xor ax, ax
        mov es, ax
        mov word [es:0], handler
        mov [es:2], cs
.divide:
        mov al, [which]
        cmp al, 'A'
        je .aam
        cmp al, 'W'
        je .word
        cmp al, 'D'
        je .dword
        cmp al, 'B'
        je .byte
        jmp .zero
.aam:   mov ax, 0x1234
        mov word [expected], .aamAt
.aamAt: aam 0
        jmp .survived
.word:  mov dx, 0x8000
        xor ax, ax
        mov bx, -1
        mov word [expected], .wordAt
.wordAt: idiv bx
        jmp .survived
.dword: mov edx, 0x80000000
        xor eax, eax
        mov ebx, -1
        mov word [expected], .dwordAt
.dwordAt: idiv ebx
        jmp .survived
.byte:  mov ax, 0x8000
        mov bl, -1
        mov word [expected], .byteAt
.byteAt: idiv bl
        jmp .survived
.zero:  xor ax, ax
        xor bl, bl
        mov word [expected], .zeroAt
.zeroAt: div bl
.survived:
        mov ah, 9
        mov dx, survived
        int 0x21
        mov ax, 0x4C00
        int 0x21

; INT 0: "caught at the divide" when the frame names the instruction that faulted.
handler:
        mov bp, sp
        mov ax, [bp]
        push cs
        pop ds
        mov dx, caughtThere
        cmp ax, [expected]
        je .say
        mov dx, caughtElsewhere
.say:   mov ah, 9
        int 0x21
        mov ax, 0x4C03
        int 0x21

expected: dw 0
which: db 0
survived: db "no fault", 13, 10, "$"
caughtThere: db "caught at the divide", 13, 10, "$"
caughtElsewhere: db "caught elsewhere", 13, 10, "$"
