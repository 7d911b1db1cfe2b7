; What a program's start-up checks of the CPU find: a 386 (FLAGS bits 12-14 stay set after
; POPF, bit 15 does not), no coprocessor (FNSTSW leaves its word as it was), real mode (the
; machine status word's PE bit clear); and the BIOS's equipment (80x25 colour, no
; coprocessor) and 640 KiB of memory. Exits with a bit for each wrong answer.
        org 0x100
        pushf                   ; 8086: bits 12-15 stay set; 286: they stay clear
        pop ax
        or ax, 0xF000
        push ax
        popf
        pushf
        pop ax
        and ax, 0xF000
        cmp ax, 0x7000
        je .is386
        or byte [wrong], 1
.is386: fninit
        mov word [status], 0x5A5A
        fnstsw [status]
        cmp word [status], 0x5A5A
        je .noFpu
        or byte [wrong], 2
.noFpu: smsw ax
        test al, 1
        jz .real
        or byte [wrong], 4
.real:  int 0x11
        and ax, 0x0032          ; the initial video mode bits and the coprocessor's
        cmp ax, 0x0020
        je .equipment
        or byte [wrong], 8
.equipment:
        int 0x12
        cmp ax, 640
        je .memory
        or byte [wrong], 16
.memory:
        mov ah, 0x4C
        mov al, [wrong]
        int 0x21
wrong:  db 0
status: dw 0
