; Writes over all of memory, the vector table and the BIOS data area included, then calls
; DOS through the table it has wrecked.
        org 0x100
        mov ah, 9
        mov dx, going
        int 0x21
        cli
        cld
        mov ax, 0x1000          ; from segment 1000h up, over the program's own code last
        mov es, ax
        mov bx, 15              ; 1000h-FFFFh: 15 x 64 KiB
.next:  xor di, di
        mov cx, 0x8000
        mov ax, 0xFEEB          ; "jmp $" everywhere
        rep stosw
        mov ax, es
        add ax, 0x1000
        mov es, ax
        dec bx
        jnz .next
        xor ax, ax              ; and 0000:0000 to 1000:0000 but this code, at 0800h
        mov es, ax
        xor di, di
        mov cx, 0x4000          ; 0000-7FFF: the table, the data area, DOS's memory
        mov ax, 0xFEEB
        rep stosw
        int 0x21
going:  db "scribbling", 13, 10, "$"
