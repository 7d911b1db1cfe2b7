; INT 33h: resets the driver, shows the pointer and waits for a button; exits with the
; pointer's cell as column + 16 * row (from 0), or 255 without a driver. With "K" it shows
; the pointer and waits for a key instead, and exits with its scan code.
        org 0x100
        mov si, 0x81
.blank: lodsb
        cmp al, ' '
        je .blank
        cmp al, 'K'
        jne .driver
        xor ax, ax
        int 0x33
        mov ax, 1
        int 0x33
        xor ah, ah
        int 0x16
        mov al, ah
        mov ah, 0x4C
        int 0x21
.driver:
        xor ax, ax
        int 0x33
        cmp ax, 0xFFFF
        jne .none
        cmp bx, 2
        jne .none
        mov ax, 1
        int 0x33
.wait:  mov ax, 3
        int 0x33
        test bx, 1
        jz .wait
        mov ax, 2
        int 0x33
        mov ax, cx
        shr ax, 3
        shr dx, 3
        shl dx, 4
        add ax, dx
        mov ah, 0x4C
        int 0x21
.none:  mov ax, 0x4CFF
        int 0x21
