// MCB.COM: the DOS tests' look at the memory its grandparent holds
// while it runs: FWYMENU.EXE runs COMMAND.COM, which runs this program.
// Writes the size in bytes of the grandparent's memory block (its PSP,
// image, .bss and stack) and the size of its own block (a .COM program gets
// the largest free block), in decimal, then for the vectors 1Bh, 23h and
// 24h whether they point into the menu's block ("M") or not ("-"), to
// C:\R\MEM.TXT.
        .code16
        .text
        .globl  _start
_start:
        movw    %cs:0x16, %es           # the parent's PSP (COMMAND.COM)
        movw    %es:0x16, %ax           # its parent's: the menu's
        movw    %ax, menuStart
        decw    %ax
        movw    %ax, %es                # the memory control block before it
        movw    %es:3, %ax              # the block's size in paragraphs
        movw    %ax, %cx
        addw    menuStart, %cx
        movw    %cx, menuEnd
        movw    $text, %di
        pushw   %cs
        popw    %es
        call    decimal
        movb    $' ', %al
        stosb
        movw    %cs, %ax                # our own block: what a child gets
        decw    %ax
        pushw   %es
        movw    %ax, %es
        movw    %es:3, %ax
        popw    %es
        call    decimal
        // For each of the vectors 1Bh, 23h and 24h: "M" when it points into
        // the menu's block (its own handler, not swapped out), else "-".
        movw    $vectors, %si
5:      lodsb
        testb   %al, %al
        jz      6f
        pushw   %es
        movb    $0x35, %ah
        int     $0x21
        movw    %es, %dx
        popw    %es
        movb    $'-', %al
        cmpw    menuStart, %dx
        jb      7f
        cmpw    menuEnd, %dx
        jae     7f
        movb    $'M', %al
7:      movb    %al, %ah
        movb    $' ', %al
        stosw
        jmp     5b
6:      movw    $0x0A0D, %ax
        stosw
        movw    %di, %si                # the end of the text
        movw    $file, %dx
        movb    $0x3C, %ah
        xorw    %cx, %cx
        int     $0x21
        jc      9f
        movw    %ax, %bx
        movb    $0x40, %ah
        movw    %si, %cx
        subw    $text, %cx
        movw    $text, %dx
        int     $0x21
        movb    $0x3E, %ah
        int     $0x21
9:      movw    $0x4C00, %ax
        int     $0x21

// Writes AX paragraphs as bytes in decimal at ES:DI.
decimal:
        movzwl  %ax, %eax
        shll    $4, %eax
        movl    $10, %ecx
        xorw    %bx, %bx
1:      xorl    %edx, %edx
        divl    %ecx
        pushw   %dx
        incw    %bx
        testl   %eax, %eax
        jnz     1b
2:      popw    %ax
        addb    $'0', %al
        stosb
        decw    %bx
        jnz     2b
        ret

menuStart: .word 0
menuEnd: .word  0
vectors: .byte  0x1B, 0x23, 0x24, 0
file:   .asciz  "C:\\R\\MEM.TXT"
text:   .space  32
