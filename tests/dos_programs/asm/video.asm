; INT 10h and video memory: paints, moves the cursor, writes characters, a string, and reads
; back. Exits with a bit set for each answer of the BIOS that was wrong (0: all right).
        org 0x100
        mov ax, 0x0003          ; 80x25 colour text
        int 0x10
        mov ax, 0x0600          ; rows 2-4 blank, white on blue
        mov bh, 0x1F
        mov cx, 0x0200
        mov dx, 0x044F
        int 0x10
        mov ah, 0x02            ; cursor to row 5, column 10
        xor bh, bh
        mov dx, 0x050A
        int 0x10
        mov ax, 0x0941          ; three 'A', white on red
        mov bx, 0x004F
        mov cx, 3
        int 0x10
        mov ax, 0x0E42          ; teletype 'B': keeps the cell's colours, moves on
        int 0x10
        mov ah, 0x03
        xor bh, bh
        int 0x10
        cmp dx, 0x050B
        je .cursorRight
        or byte [wrong], 1
.cursorRight:
        mov ax, 0xB800          ; what the teletype wrote, read back from video memory
        mov es, ax
        cmp word [es:(5*80+10)*2], 0x4F42
        je .readBack
        or byte [wrong], 2
.readBack:
        push cs
        pop es
        mov ax, 0x1301          ; "hi", yellow on green, at row 7, the cursor after it
        mov bx, 0x002E
        mov cx, 2
        mov dx, 0x0700
        mov bp, hi
        int 0x10
        mov ah, 0x08            ; the cell after it is blank, light grey
        xor bh, bh
        int 0x10
        cmp ax, 0x0720
        je .blankAfter
        or byte [wrong], 4
.blankAfter:
        mov ah, 0x0F
        int 0x10
        cmp ax, 0x5003
        je .mode
        or byte [wrong], 8
.mode:  mov ax, 0x1A00
        int 0x10
        cmp al, 0x1A
        jne .noVga
        cmp bl, 0x08
        je .vga
.noVga: or byte [wrong], 16
.vga:   push ds                 ; the data area tells 80 columns and 25 rows
        mov ax, 0x40
        mov ds, ax
        cmp word [0x4A], 80
        jne .noArea
        cmp byte [0x84], 24
        pop ds
        je .area
        push ds
.noArea: pop ds
        or byte [wrong], 32
.area:  mov ah, 0x4C
        mov al, [wrong]
        int 0x21
wrong:  db 0
hi:     db "hi"
