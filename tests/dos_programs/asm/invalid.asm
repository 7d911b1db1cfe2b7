; Runs an instruction no x86 has, after passing over a coprocessor instruction.
        org 0x100
        fninit
        fadd dword [bx+si+0x1234]
        mov ah, 9
        mov dx, passed
        int 0x21
        db 0x0F, 0xFF
passed: db "past the coprocessor", 13, 10, "$"
