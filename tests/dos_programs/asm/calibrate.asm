; A delay loop calibrated as the runtimes of the time do it: from one change of the tick count
; to the next it counts turns of a short loop in 32 bits, then divides by the 55 ms of a tick
; with a 16-bit DIV, which overflows on a CPU too fast. Exits with the turns a millisecond
; divided by 256 (the DIV's overflow ends the program otherwise).
        org 0x100
        xor ax, ax
        mov es, ax
        mov bx, [es:0x46C]
.edge:  cmp bx, [es:0x46C]
        je .edge
        mov bx, [es:0x46C]
        xor ax, ax
        xor dx, dx
.count: add ax, 1
        adc dx, 0
        cmp bx, [es:0x46C]
        je .count
        mov cx, 55
        div cx
        mov al, ah
        mov ah, 0x4C
        int 0x21
