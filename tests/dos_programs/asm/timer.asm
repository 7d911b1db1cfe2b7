; The timer below the BIOS: INT 1Ch at the default rate, channel 0 set to about 1000 Hz under
; a handler of the program's own that chains to the BIOS's every 55th tick, the controller's
; mask, and a latched count. Waits in HLT but while the timer's line is masked. Exits with a bit set for each check
; that failed (0: all right).
        org 0x100
        xor ax, ax
        mov es, ax
        cli
        mov ax, [es:0x1C*4]     ; INT 1Ch counts its calls
        mov [old1c], ax
        mov ax, [es:0x1C*4+2]
        mov [old1c+2], ax
        mov word [es:0x1C*4], hook1c
        mov [es:0x1C*4+2], cs
        sti
        mov bx, [es:0x46C]
.waitHook:
        hlt
        cmp word [calls1c], 5
        jb .waitHook
        mov ax, [es:0x46C]
        sub ax, bx
        cmp ax, 4
        jb .hookWrong
        cmp ax, 7
        jbe .hookRight
.hookWrong:
        or byte [wrong], 1
.hookRight:
        cli                     ; about 1000 Hz, and a handler of our own
        mov al, 0x36
        out 0x43, al
        mov ax, 1193
        out 0x40, al
        mov al, ah
        out 0x40, al
        mov ax, [es:8*4]
        mov [old8], ax
        mov ax, [es:8*4+2]
        mov [old8+2], ax
        mov word [es:8*4], tick
        mov [es:8*4+2], cs
        mov word [calls1c], 0
        mov bx, [es:0x46C]
        sti
.waitFast:
        hlt
        cmp word [ticks], 1000
        jb .waitFast
        mov ax, [es:0x46C]      ; a second went by, give or take
        sub ax, bx
        cmp ax, 15
        jb .rateWrong
        cmp ax, 22
        ja .rateWrong
        cmp word [calls1c], 15  ; and the BIOS's handler was reached 1000/55 times
        jb .rateWrong
        cmp word [calls1c], 20
        jbe .rateRight
.rateWrong:
        or byte [wrong], 2
.rateRight:
        in al, 0x21             ; masked: no tick comes
        or al, 1
        out 0x21, al
        mov word [ticks], 0
        mov bx, [es:0x46C]      ; three ticks of the clock go by
.masked:
        mov ah, 0x01            ; (a key looked for: the wait of a program that polls)
        int 0x16
        mov ax, [es:0x46C]
        sub ax, bx
        cmp ax, 3
        jb .masked
        cmp word [ticks], 0
        je .maskRight
        or byte [wrong], 4
.maskRight:
        in al, 0x21
        and al, 0xFE
        out 0x21, al
        mov cx, 20
.unmasked:
        hlt
        loop .unmasked
        cmp word [ticks], 10
        jae .unmaskRight
        or byte [wrong], 8
.unmaskRight:
        mov al, 0x00            ; the count latched, within the period set
        out 0x43, al
        in al, 0x40
        mov ah, al
        in al, 0x40
        xchg al, ah
        cmp ax, 1193
        jbe .latchRight
        or byte [wrong], 16
.latchRight:
        cli                     ; the default rate and vectors back
        mov al, 0x36
        out 0x43, al
        xor al, al
        out 0x40, al
        out 0x40, al
        mov ax, [old8]
        mov [es:8*4], ax
        mov ax, [old8+2]
        mov [es:8*4+2], ax
        mov ax, [old1c]
        mov [es:0x1C*4], ax
        mov ax, [old1c+2]
        mov [es:0x1C*4+2], ax
        sti
        mov ah, 0x4C
        mov al, [wrong]
        int 0x21

hook1c:
        inc word [cs:calls1c]
        iret

tick:
        inc word [cs:ticks]
        dec byte [cs:chain]
        jz .chain
        push ax
        mov al, 0x20
        out 0x20, al
        pop ax
        iret
.chain:
        mov byte [cs:chain], 55
        jmp far [cs:old8]

wrong:  db 0
chain:  db 55
calls1c: dw 0
ticks:  dw 0
old8:   dd 0
old1c:  dd 0
