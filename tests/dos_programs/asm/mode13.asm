; Mode 13h: sets it, colours 1 and 2 through the DAC's ports and through INT 10h, waits for
; the retrace, fills row 0 with colour 1 and writes one pixel through the BIOS. Exits with a
; bit set for each answer that was wrong (0: all right), the picture left on the screen.
        org 0x100
        mov ax, 0x0013
        int 0x10
        mov dx, 0x3C8           ; colour 1: red 63, green 0, blue 32, through the ports
        mov al, 1
        out dx, al
        inc dx
        mov al, 63
        out dx, al
        xor al, al
        out dx, al
        mov al, 32
        out dx, al
        mov ax, 0x1010          ; colour 2: green 63 through the BIOS
        mov bx, 2
        mov dh, 0
        mov ch, 63
        mov cl, 0
        int 0x10
        mov dx, 0x3DA           ; the end of a retrace, then the start of the next
.inRetrace:
        in al, dx
        test al, 8
        jnz .inRetrace
.notYet:
        in al, dx
        test al, 8
        jz .notYet
        mov ax, 0xA000          ; row 0 in colour 1
        mov es, ax
        xor di, di
        mov cx, 320
        mov al, 1
        rep stosb
        mov ah, 0x0C            ; the pixel at (10, 20) in colour 2
        mov al, 2
        xor bh, bh
        mov cx, 10
        mov dx, 20
        int 0x10
        mov ah, 0x0D
        int 0x10
        cmp al, 2
        je .pixelRead
        or byte [wrong], 1
.pixelRead:
        cmp byte [es:20*320+10], 2
        je .memoryRead
        or byte [wrong], 2
.memoryRead:
        mov dx, 0x3C7           ; colour 1 read back through the ports
        mov al, 1
        out dx, al
        mov dx, 0x3C9
        in al, dx
        mov ah, al
        in al, dx
        in al, dx
        cmp ax, 0x3F20
        je .portsRead
        or byte [wrong], 4
.portsRead:
        mov ax, 0x1015          ; colour 2 through the BIOS
        mov bx, 2
        int 0x10
        cmp dh, 0
        jne .biosWrong
        cmp cx, 0x3F00
        je .biosRead
.biosWrong:
        or byte [wrong], 8
.biosRead:
        mov ah, 0x0F
        int 0x10
        cmp al, 0x13
        je .modeRead
        or byte [wrong], 16
.modeRead:
        mov ah, 0x4C
        mov al, [wrong]
        int 0x21
wrong:  db 0
