; Files by name on the current drive: creates OLD.TXT and dates it, renames it NEW.TXT, makes
; it read-only (deleting and writing it are then refused), finds it with 4Eh/4Fh through its
; own DTA, clears the attribute; then writes, reads and deletes FCB.DAT through FCBs. Prints
; "names ok", or exits with the number of the step that failed.
        org 0x100
%define TIME (12 << 11) | (34 << 5) | (56 / 2)
%define DATE ((1995 - 1980) << 9) | (6 << 5) | 15
%macro step 0
        inc byte [failed]
%endmacro
        step                    ; 1: create, write, date, close
        mov ah, 0x3C
        xor cx, cx
        mov dx, old
        int 0x21
        jc fail
        mov bx, ax
        mov ah, 0x40
        mov cx, 4
        mov dx, abcd
        int 0x21
        jc fail
        mov ax, 0x5701
        mov cx, TIME
        mov dx, DATE
        int 0x21
        jc fail
        mov ah, 0x3E
        int 0x21
        jc fail
        step                    ; 2: rename
        mov ah, 0x56
        mov dx, old
        mov di, new
        int 0x21
        jc fail
        step                    ; 3: read-only, read back
        mov ax, 0x4301
        mov cx, 1
        mov dx, new
        int 0x21
        jc fail
        mov ax, 0x4300
        int 0x21
        jc fail
        test cl, 1
        jz fail
        step                    ; 4: deleting it is refused
        mov ah, 0x41
        int 0x21
        jnc fail
        cmp ax, 5
        jne fail
        step                    ; 5: so is opening it to write
        mov ax, 0x3D01
        int 0x21
        jnc fail
        cmp ax, 5
        jne fail
        step                    ; 6: find first, in our own DTA
        mov ah, 0x1A
        mov dx, dta
        int 0x21
        mov ah, 0x4E
        mov cx, 0x27
        mov dx, pattern
        int 0x21
        jc fail
        test byte [dta + 0x15], 1
        jz fail
        cmp word [dta + 0x16], TIME
        jne fail
        cmp word [dta + 0x18], DATE
        jne fail
        cmp word [dta + 0x1A], 4
        jne fail
        mov si, dta + 0x1E
        mov di, new
        mov cx, 8
        repe cmpsb
        jne fail
        step                    ; 7: and no other
        mov ah, 0x4F
        int 0x21
        jnc fail
        cmp ax, 0x12
        jne fail
        step                    ; 8: the attribute cleared
        mov ax, 0x4301
        xor cx, cx
        mov dx, new
        int 0x21
        jc fail
        step                    ; 9: FCB create, sequential write, close
        mov ah, 0x1A
        mov dx, record
        int 0x21
        mov ah, 0x16
        mov dx, fcb
        int 0x21
        test al, al
        jnz fail
        mov ah, 0x15
        int 0x21
        test al, al
        jnz fail
        mov ah, 0x10
        int 0x21
        test al, al
        jnz fail
        step                    ; 10: FCB open: its size; a random read of record 0
        mov di, fcb + 12
        mov cx, 25
        xor al, al
        rep stosb
        mov ah, 0x0F
        mov dx, fcb
        int 0x21
        test al, al
        jnz fail
        cmp word [fcb + 0x10], 128
        jne fail
        mov byte [record], 0
        mov word [fcb + 0x21], 0
        mov word [fcb + 0x23], 0
        mov ah, 0x21
        int 0x21
        test al, al
        jnz fail
        cmp byte [record], 'F'
        jne fail
        mov ah, 0x10
        int 0x21
        step                    ; 11: FCB delete
        mov ah, 0x13
        mov dx, fcb
        int 0x21
        test al, al
        jnz fail
        mov ah, 0x09
        mov dx, ok
        int 0x21
        mov ax, 0x4C00
        int 0x21
fail:   mov ah, 0x4C
        mov al, [failed]
        int 0x21
failed: db 0
old:    db "OLD.TXT", 0
new:    db "NEW.TXT", 0
pattern: db "*.TXT", 0
abcd:   db "abcd"
ok:     db "names ok", 13, 10, "$"
fcb:    db 0, "FCB     DAT"
        times 25 db 0
dta:    times 43 db 0
record: times 128 db 'F'
