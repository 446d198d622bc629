// ROUND.COM: the DOS tests' stand-in for a game that records a round:
// appends the line "round" to every *.HOF file of the current directory.
        .code16
        .text
        .globl  _start
_start:
        movw    $0x4E00, %ax
        movw    $0x20, %cx
        movw    $pattern, %dx
        int     $0x21
1:      jc      9f
        movw    $0x3D01, %ax
        movw    $0x9E, %dx              # the name in the default DTA, PSP:80h + 1Eh
        int     $0x21
        jc      8f
        movw    %ax, %bx
        movw    $0x4202, %ax
        xorw    %cx, %cx
        xorw    %dx, %dx
        int     $0x21
        movb    $0x40, %ah
        movw    $7, %cx
        movw    $line, %dx
        int     $0x21
        movb    $0x3E, %ah
        int     $0x21
8:      movb    $0x4F, %ah
        int     $0x21
        jmp     1b
9:      movw    $0x4C00, %ax
        int     $0x21
pattern: .asciz "*.HOF"
line:   .ascii  "round\r\n"
