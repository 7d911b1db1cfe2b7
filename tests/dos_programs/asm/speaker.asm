; The speaker through the timer: channel 2 at about 1000 Hz, gated on through port 61h for
; five ticks, then 440 Hz for five more, then off for three.
        org 0x100
        mov al, 0xB6            ; channel 2, both bytes, square wave
        out 0x43, al
        mov ax, 1193
        out 0x42, al
        mov al, ah
        out 0x42, al
        in al, 0x61
        or al, 3
        out 0x61, al
        mov cx, 5
.high:  hlt
        loop .high
        mov ax, 2712
        out 0x42, al
        mov al, ah
        out 0x42, al
        mov cx, 5
.low:   hlt
        loop .low
        in al, 0x61
        and al, 0xFC
        out 0x61, al
        mov cx, 3
.off:   hlt
        loop .off
        mov ax, 0x4C00
        int 0x21
